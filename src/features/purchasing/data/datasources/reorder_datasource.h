#pragma once

#include "core/utils/api_result.h"
#include "features/purchasing/data/models/reorder_suggestion.h"

#include <QDateTime>
#include <QFuture>
#include <QList>

#include <memory>

class DatabaseService;

namespace purchasing {

// What to order, read on the database worker.
class ReorderDatasource {
public:
    explicit ReorderDatasource(std::shared_ptr<DatabaseService> database);

    // The products at or below their minimum with their completed sales of the periodDays
    // days before now, grouped by supplier (by name, those never received last), each
    // group's products by name.
    QFuture<ApiResult<QList<ReorderSuggestion>>> suggestions(int periodDays, int targetDays, QDateTime now);

private:
    std::shared_ptr<DatabaseService> database_;
};

}  // namespace purchasing
