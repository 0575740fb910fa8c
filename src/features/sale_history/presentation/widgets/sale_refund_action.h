#pragma once

#include "core/utils/api_result.h"
#include "features/sale_history/data/models/sale_model.h"

#include <QCoro/QCoroTask>

#include <QStringList>

#include <functional>

class QAbstractButton;
class QWidget;

namespace sale_history {

// Gives back those units of the sale's lines for that reason and answers the refund's
// result: whether nothing stays sold (the page's state holder in the app).
using RefundSale =
    std::function<QCoro::Task<ApiResult<bool>>(QString saleId, QList<SaleRefundPart> parts, QString reason)>;

// Asks what to refund (nothing chosen at first; the dialog names the sale by its number and
// its total), then the administrator password, then refunds through `refund` and says how it
// went in a snack bar on `messageContext`. Answers whether something was refunded.
// beforeWrite runs once both answers are yes, before the write (a dialog closes itself
// there).
QCoro::Task<bool> confirmAndRefund(QWidget* dialogParent, QWidget* messageContext, SaleModel sale, RefundSale refund,
                                   std::function<void()> beforeWrite = {});

// Why the sale cannot be refunded, translated; empty when it can.
QString refundRefusal(const SaleModel& sale);
// Only a completed sale can be refunded: otherwise the button is off and says why.
void configureRefundButton(QAbstractButton* button, const SaleModel& sale);
// The reason beside a refund button that is off, in the footer's muted text; null when the
// sale can be refunded.
QWidget* refundRefusalLabel(const SaleModel& sale);

// The credit notes the sale's refunds issued, oldest first.
QStringList creditNotesOf(const SaleModel& sale);
// "Print credit note" for a sale whose refunds issued any; null otherwise.
QAbstractButton* makeCreditNoteButton(const SaleModel& sale);
// Prints the sale's credit note; with several, the one chosen from a menu under anchor.
// How it went shows on context.
void printCreditNotes(QWidget* anchor, QWidget* context, const SaleModel& sale);

}  // namespace sale_history
