#pragma once

#include "core/networking/api_result.h"
#include "features/sale_history/data/models/sale_model.h"

#include <QFuture>
#include <QList>

#include <memory>

class DatabaseService;

// Reads every stored sale with its lines in one joined query. Only reads.
class SaleHistoryDatasource {
public:
    explicit SaleHistoryDatasource(std::shared_ptr<DatabaseService> database);

    // Newest first by the stored created_at text; each sale's lines in the order read.
    // A sale without lines is not listed. One unreadable row fails the whole load with
    // its error's text.
    QFuture<ApiResult<QList<SaleModel>>> getSales();

private:
    std::shared_ptr<DatabaseService> database_;
};
