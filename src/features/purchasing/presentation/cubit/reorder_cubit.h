#pragma once

#include "core/state/cubit.h"
#include "features/purchasing/data/datasources/reorder_datasource.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>

#include <functional>
#include <memory>

namespace purchasing {

enum class ReorderStatus { loading, ready, failure };

struct ReorderState {
    ReorderStatus status = ReorderStatus::loading;
    int periodDays = 30;
    int targetDays = 14;
    QList<ReorderSuggestion> suggestions;
    QString error;
};

// The reorder suggestions for the chosen period and days of stock.
class ReorderCubit : public Cubit<ReorderState> {
public:
    using Clock = std::function<QDateTime()>;
    explicit ReorderCubit(std::shared_ptr<ReorderDatasource> datasource, Clock clock = {}, QObject* parent = nullptr);

    QCoro::Task<> load(int periodDays, int targetDays);

private:
    std::shared_ptr<ReorderDatasource> datasource_;
    Clock clock_;
    int loads_ = 0;
};

}  // namespace purchasing
