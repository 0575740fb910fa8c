#include "features/sale_history/presentation/sections/sale_details_panel.h"

#include "core/localization/localization.h"
#include "core/services/cashier/cashier.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_snack_bar.h"
#include "features/pos/presentation/documents/sale_receipt.h"
#include "features/sale_history/presentation/widgets/sale_detail_content.h"
#include "features/sale_history/presentation/widgets/sale_refund_action.h"
#include "features/sale_history/presentation/widgets/sale_view_helpers.h"

#include <QPointer>

namespace sale_history {

namespace {

DetailContent panelContent(const SaleModel& sale, QAbstractButton* print, QAbstractButton* remove) {
    DetailContent content = SaleDetailContent::content(sale);
    print->setObjectName(QStringLiteral("print"));
    remove->setObjectName(QStringLiteral("refund"));
    content.footerActions << print;
    if (QAbstractButton* creditNote = makeCreditNoteButton(sale)) content.footerActions << creditNote;
    content.footerActions << remove;
    return content;
}

}  // namespace

QCoro::Task<> printSaleReceipt(QWidget* context, SaleModel sale) {
    QPointer<QWidget> guard(context);
    pos::ReceiptSale receipt;
    receipt.id = sale.saleId;
    receipt.number = sale.number;
    receipt.time = sale.createdAt;
    receipt.cashier = Cashier::shown(sale.cashierName);
    const auto lineOf = [](const SaleItemModel& item) {
        return ReceiptData::Line{item.product.name, item.quantity, item.sellingPrice,
                                 item.sellingPrice * item.quantity};
    };
    // The sale as it was sold and paid, then what was given back.
    for (const SaleItemModel& item : sale.soldItems()) receipt.lines.push_back(lineOf(item));
    receipt.totals = SaleTotals{sale.soldSubtotal(), sale.soldDiscount(), sale.taxEnabled,
                                sale.taxPercentage,  sale.soldTax(),      sale.soldTotal()};
    receipt.payment.method = sale.paymentMethod;
    receipt.refunded = sale.status == SaleStatus::refunded;
    for (const SaleItemModel& item : sale.givenBackItems()) receipt.refundedLines.push_back(lineOf(item));
    receipt.refundedTotal = sale.refundedTotal();
    auto printing = pos::printStoredSaleReceipt(context ? context->window() : nullptr, std::move(receipt));
    const ReceiptPrinter::Result printed = co_await printing;
    if (!guard) co_return;
    ReceiptPrinter::announce(guard, printed);
}

SaleDetailsPanel::SaleDetailsPanel(const SaleModel& sale, std::function<void()> onClose, RefundSale refund,
                                   QWidget* parent)
    : DesktopDetailPanel(
          panelContent(sale, new SecondaryButton(trKey("sales.printReceipt"), {}, QStringLiteral("print")),
                       new TextActionButton(QStringLiteral("undo"), trKey("sales.refund.action"),
                                            ThemeColor(&AppThemeColors::error))),
          std::move(onClose), QStringLiteral("Sale details for ") + sale.saleId, parent),
      sale_(sale),
      saleId_(sale.saleId),
      refundSale_(std::move(refund)) {
    print_ = findChild<SecondaryButton*>(QStringLiteral("print"));
    refund_ = findChild<TextActionButton*>(QStringLiteral("refund"));
    creditNote_ = findChild<QAbstractButton*>(QStringLiteral("creditNote"));
    if (creditNote_)
        connect(creditNote_, &QAbstractButton::clicked, this,
                [this] { printCreditNotes(creditNote_, window(), sale_); });
    static_cast<TextActionButton*>(refund_)->setBorderColor(ThemeColor(&AppThemeColors::errorContainer));
    configureRefundButton(refund_, sale_);
    static_cast<SecondaryButton*>(print_)->setOnPressed([this] { printSaleReceipt(window(), sale_); });
    connect(refund_, &QAbstractButton::clicked, this, [this] { refundSale(); });
}

QCoro::Task<> SaleDetailsPanel::refundSale() {
    // The page reads the sales again after a refund, which replaces this panel.
    auto refunding = confirmAndRefund(window(), window(), sale_, refundSale_);
    co_await refunding;
}

}  // namespace sale_history
