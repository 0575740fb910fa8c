#pragma once

#include "core/utils/api_result.h"
#include "features/purchasing/data/models/purchase_order.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>

class DatabaseService;

namespace purchasing {

// Purchase orders in SQLite. Each write is one transaction that numbers a new order on this
// till and appends the order's event. An order is changed only while it is a draft; what
// has been received of it is read from the receipts that name it, so changing or deleting
// one of them changes the order's open quantities with it.
class PurchaseOrderDatasource {
public:
    // What an order write was refused for; each comes with its text below.
    enum class Refusal { noLines, badLine, noSupplier, noSuchOrder, notDraft, cancelled };
    static constexpr const char* kNoLines = "An order needs at least one line.";
    static constexpr const char* kBadLine = "An order line needs a product and a quantity above zero.";
    static constexpr const char* kNoSupplier = "An order needs its supplier.";
    static constexpr const char* kNoSuchOrder = "No such purchase order.";
    static constexpr const char* kNotDraft = "Only a draft order can be changed or sent.";
    static constexpr const char* kCancelled = "The order is cancelled.";

    explicit PurchaseOrderDatasource(std::shared_ptr<DatabaseService> database);

    // The orders the filter accepts with their lines and what was received of each line,
    // newest first.
    QFuture<ApiResult<QList<PurchaseOrder>>> orders(OrderFilter filter);
    QFuture<ApiResult<PurchaseOrder>> order(QString id);
    // New drafts, one per input, in one transaction; their ids in the inputs' order. A
    // product given twice in an input is one line with both quantities.
    QFuture<ApiResult<QStringList>> createDrafts(QList<OrderInput> inputs);
    // A draft's supplier, note and lines replaced.
    QFuture<ApiResult<bool>> updateDraft(QString id, OrderInput input);
    QFuture<ApiResult<bool>> markSent(QString id);
    // A draft or sent order is cancelled; what was received of it stays received.
    QFuture<ApiResult<bool>> cancel(QString id);
    // Each product's cost on its latest receipt, else its cost price.
    QFuture<ApiResult<QHash<QString, double>>> lastCosts(QStringList productIds);

private:
    std::shared_ptr<DatabaseService> database_;
};

}  // namespace purchasing
