#pragma once

#include "core/state/cubit.h"
#include "features/stock_take/data/datasources/stock_take_datasource.h"
#include "features/stock_take/presentation/cubit/stock_take_state.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace stock_take {

// The counts: starting one, counting by scans and typed figures, reviewing and posting.
class StockTakeCubit : public Cubit<StockTakeState> {
public:
    explicit StockTakeCubit(std::shared_ptr<StockTakeDatasource> datasource, QObject* parent = nullptr);

    // The scopes and the counts.
    QCoro::Task<> load();
    QCoro::Task<> start(ScopeChoice scope, bool blind);
    QCoro::Task<> open(QString id);
    // Back to the list of counts.
    QCoro::Task<> leave();
    // "code" or "N*code" from the scanner or the field.
    QCoro::Task<> scan(QString text);
    QCoro::Task<> setCount(QString productId, std::optional<double> counted);
    void setReviewing(bool reviewing);
    QCoro::Task<> post(bool allowNegativeStock);

    // The translation key of a data source's refusal; empty for other failures.
    static QString keyOf(const ApiErrorModel& error);

private:
    QCoro::Task<bool> reload(QString id);
    // After a write to the take: its failure shown, or the take read again. True once read.
    QCoro::Task<bool> readAfterWrite(std::optional<ApiErrorModel> failure, QString id);
    void fail(const ApiErrorModel& error, StockTakeAction action);
    // The count of productId changed and the take was read again.
    void markCounted(QString productId);

    std::shared_ptr<StockTakeDatasource> datasource_;
};

}  // namespace stock_take
