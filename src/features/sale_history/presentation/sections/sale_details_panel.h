#pragma once

#include "core/components/desktop_detail_dialog.h"
#include "features/sale_history/data/models/sale_model.h"
#include "features/sale_history/presentation/widgets/sale_refund_action.h"

#include <QCoro/QCoroTask>

#include <functional>

class QAbstractButton;

namespace sale_history {

// A sale's details beside the table, with its print and refund actions.
class SaleDetailsPanel : public DesktopDetailPanel {
    Q_OBJECT
public:
    SaleDetailsPanel(const SaleModel& sale, std::function<void()> onClose, RefundSale refund = {},
                     QWidget* parent = nullptr);

    const QString& saleId() const { return saleId_; }
    QAbstractButton* printButton() const { return print_; }
    QAbstractButton* refundButton() const { return refund_; }
    // Null when the sale's refunds issued no credit note.
    QAbstractButton* creditNoteButton() const { return creditNote_; }

    QCoro::Task<> refundSale();

private:
    SaleModel sale_;
    QString saleId_;
    RefundSale refundSale_;
    QAbstractButton* print_;
    QAbstractButton* refund_;
    QAbstractButton* creditNote_ = nullptr;
};

// Prints the sale's receipt through the print dialog; a failure says so on context.
QCoro::Task<> printSaleReceipt(QWidget* context, SaleModel sale);

}  // namespace sale_history
