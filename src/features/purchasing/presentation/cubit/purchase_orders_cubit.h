#pragma once

#include "core/state/cubit.h"
#include "features/purchasing/data/datasources/purchase_order_datasource.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace purchasing {

enum class OrdersStatus { loading, ready, failure };

struct PurchaseOrdersState {
    OrdersStatus status = OrdersStatus::loading;
    OrderFilter filter;
    QList<PurchaseOrder> orders;
    std::optional<PurchaseOrder> current;  // the order opened, as last read
    QString error;                         // the last failure, translated
    int failures = 0;                      // counts them, so a screen tells each once
};

// The purchase orders list with its filter, the order opened and the orders' writes. Each
// write reads the list and the opened order again.
class PurchaseOrdersCubit : public Cubit<PurchaseOrdersState> {
public:
    explicit PurchaseOrdersCubit(std::shared_ptr<PurchaseOrderDatasource> datasource, QObject* parent = nullptr);

    QCoro::Task<> load(OrderFilter filter);
    QCoro::Task<> reload();
    QCoro::Task<> open(QString id);
    void closeOrder();
    // Each answers whether it was written; a refusal leaves its text in error.
    QCoro::Task<std::optional<QStringList>> createDrafts(QList<OrderInput> inputs);
    QCoro::Task<bool> updateDraft(QString id, OrderInput input);
    QCoro::Task<bool> markSent(QString id);
    QCoro::Task<bool> cancel(QString id);

    std::shared_ptr<PurchaseOrderDatasource> datasource() const { return datasource_; }
    // The translated text of a data failure.
    static QString failureText(const ApiErrorModel& error);

private:
    // Awaits a write, then reloads, or keeps its failure's text in error.
    QCoro::Task<bool> written(QFuture<ApiResult<bool>> writing);

    std::shared_ptr<PurchaseOrderDatasource> datasource_;
    int loads_ = 0;
};

}  // namespace purchasing
