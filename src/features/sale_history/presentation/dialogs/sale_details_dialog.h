#pragma once

#include "core/components/desktop_detail_dialog.h"
#include "features/sale_history/data/models/sale_model.h"
#include "features/sale_history/presentation/widgets/sale_refund_action.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QAbstractButton;

namespace sale_history {

// A sale's details above the page, with its print and refund actions; a refund closes it.
class SaleDetailsDialog : public DesktopDetailDialog {
    Q_OBJECT
public:
    SaleDetailsDialog(const SaleModel& sale, RefundSale refund = {}, QWidget* parent = nullptr);

    // Completes once the dialog has closed, however it was closed.
    static QCoro::Task<> show(QWidget* context, SaleModel sale, RefundSale refund = {});

    const QString& saleId() const { return saleId_; }
    QAbstractButton* printButton() const { return print_; }
    QAbstractButton* refundButton() const { return refund_; }
    // Null when the sale's refunds issued no credit note.
    QAbstractButton* creditNoteButton() const { return creditNote_; }
    QAbstractButton* closeButton() const { return close_; }

    QCoro::Task<> refundSale();

private:
    SaleModel sale_;
    QString saleId_;
    RefundSale refundSale_;
    QPointer<QWidget> messageContext_;
    QAbstractButton* print_;
    QAbstractButton* refund_;
    QAbstractButton* creditNote_ = nullptr;
    QAbstractButton* close_;
};

}  // namespace sale_history
