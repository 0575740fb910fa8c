#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QWidget;

// A refund asked for by the counter, below the feature that refunds: the application sets
// the opener, so the counter need not include the sales history.
namespace SaleRefundRequests {

// Asks what of the sale to give back and refunds it; answers whether something was.
using Opener = std::function<QCoro::Task<bool>(QWidget* parent, QString saleId)>;
void setOpener(Opener opener);
// Whether an opener is set.
bool available();
// False at once without an opener.
QCoro::Task<bool> open(QWidget* parent, QString saleId);

}  // namespace SaleRefundRequests
