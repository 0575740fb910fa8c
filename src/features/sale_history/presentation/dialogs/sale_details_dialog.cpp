#include "features/sale_history/presentation/dialogs/sale_details_dialog.h"

#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_snack_bar.h"
#include "features/sale_history/presentation/sections/sale_details_panel.h"
#include "features/sale_history/presentation/widgets/sale_detail_content.h"
#include "features/sale_history/presentation/widgets/sale_refund_action.h"
#include "features/sale_history/presentation/widgets/sale_view_helpers.h"

namespace sale_history {

namespace {

DetailContent dialogContent(const SaleModel& sale) {
    DetailContent content = SaleDetailContent::content(sale);
    auto* print = new TextActionButton(QStringLiteral("print"), trKey("sales.printReceipt"),
                                       ThemeColor(&AppThemeColors::primary));
    print->setObjectName(QStringLiteral("print"));
    auto* remove =
        new TextActionButton(QStringLiteral("undo"), trKey("sales.refund.action"), ThemeColor(&AppThemeColors::error));
    remove->setObjectName(QStringLiteral("refund"));
    content.footerActions << print;
    if (QAbstractButton* creditNote = makeCreditNoteButton(sale)) content.footerActions << creditNote;
    content.footerActions << remove
                          << new PrimaryButton(
                                 trKey("common.close"), [] {}, QString());
    return content;
}

}  // namespace

SaleDetailsDialog::SaleDetailsDialog(const SaleModel& sale, RefundSale refund, QWidget* parent)
    : DesktopDetailDialog(dialogContent(sale), QStringLiteral("Sale details for ") + sale.saleId, parent),
      sale_(sale),
      saleId_(sale.saleId),
      refundSale_(std::move(refund)),
      messageContext_(parent) {
    print_ = findChild<QAbstractButton*>(QStringLiteral("print"));
    refund_ = findChild<QAbstractButton*>(QStringLiteral("refund"));
    creditNote_ = findChild<QAbstractButton*>(QStringLiteral("creditNote"));
    if (creditNote_)
        connect(creditNote_, &QAbstractButton::clicked, this,
                [this] { printCreditNotes(creditNote_, messageContext_ ? messageContext_.data() : this, sale_); });
    configureRefundButton(refund_, sale_);
    auto* close = findChild<PrimaryButton*>();
    close_ = close;
    close->setOnPressed([this] { reject(); });
    connect(print_, &QAbstractButton::clicked, this,
            [this] { printSaleReceipt(messageContext_ ? messageContext_.data() : this, sale_); });
    connect(refund_, &QAbstractButton::clicked, this, [this] { refundSale(); });
}

QCoro::Task<> SaleDetailsDialog::show(QWidget* context, SaleModel sale, RefundSale refund) {
    auto* dialog = new SaleDetailsDialog(sale, std::move(refund), context ? context->window() : nullptr);
    auto done = awaitDialog(dialog);
    co_await done;
}

QCoro::Task<> SaleDetailsDialog::refundSale() {
    QPointer<SaleDetailsDialog> self(this);
    QWidget* context = messageContext_ ? messageContext_.data() : this;
    // The dialog closes before the write: the page then shows the sale as it is stored.
    auto refunding = confirmAndRefund(this, context, sale_, refundSale_, [self] {
        if (self && self->isVisible()) self->reject();
    });
    co_await refunding;
}

}  // namespace sale_history
