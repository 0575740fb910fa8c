#pragma once

#include "core/networking/api_result.h"
#include "features/sale_history/data/models/sale_model.h"

#include <QCoro/QCoroTask>

#include <functional>

class QAbstractButton;
class QWidget;

namespace SalesHistory {

// Writes the refund and answers its result (the page's state holder in the app).
using RefundSale = std::function<QCoro::Task<ApiResult<bool>>(QString saleId)>;

// Asks for a confirmation that names the sale and its total, then the administrator
// password, then refunds through `refund` and says how it went in a snack bar on
// `messageContext`. Answers whether the sale is now refunded. beforeWrite runs once both
// answers are yes, before the write (a dialog closes itself there).
QCoro::Task<bool> confirmAndRefund(QWidget* dialogParent, QWidget* messageContext, SaleModel sale, RefundSale refund,
                                   std::function<void()> beforeWrite = {});

// Only a completed sale can be refunded: otherwise the button is off and says why.
void configureRefundButton(QAbstractButton* button, const SaleModel& sale);

}  // namespace SalesHistory
