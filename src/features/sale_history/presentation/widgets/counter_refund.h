#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class QWidget;
class SaleHistoryDatasource;

namespace sale_history {

// The refund of a sale the counter names (its last sale): the sale read with its lines, then
// the refund dialog, the administrator password and the write, as from the sales history.
// Answers whether something was refunded; a sale that cannot be read is said on parent.
QCoro::Task<bool> refundFromCounter(QWidget* parent, std::shared_ptr<SaleHistoryDatasource> datasource, QString saleId);

}  // namespace sale_history
