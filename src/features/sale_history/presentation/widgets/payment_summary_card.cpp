#include "features/sale_history/presentation/widgets/payment_summary_card.h"

#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/widgets/app_label.h"
#include "features/sale_history/presentation/widgets/sale_view_helpers.h"

#include <cmath>

namespace sale_history {

namespace {

QList<QWidget*> summaryRows(const SaleModel& sale) {
    // The amounts as sold; what refunds gave back follows the total. The amounts are masked
    // while the administrator lock is on, the counts are not.
    QList<QWidget*> rows{
        new DesktopDetailFieldRow(trKey("sales.totalItems"), countText(sale.items.size())),
        new DesktopDetailFieldRow(trKey("sales.totalQuantity"), quantityText(sale.totalQuantity())),
        protectedAmountRow(
            new DesktopDetailFieldRow(trKey("sales.subtotal"), CurrencyFormatter::format(sale.soldSubtotal()))),
        // A discount reads as money taken off, a zero one as -0.
        protectedAmountRow(
            new DesktopDetailFieldRow(trKey("sales.discount"), CurrencyFormatter::format(-sale.soldDiscount()))),
    };
    if (sale.taxEnabled) {
        rows << protectedAmountRow(
            new DesktopDetailFieldRow(trKey("sales.tax", {{"percent", qint64(std::llround(sale.taxPercentage))}}),
                                      CurrencyFormatter::format(sale.soldTax())));
    }
    DesktopDetailFieldRow::Options total;
    total.monospace = true;
    total.emphasized = true;
    total.valueColor = ThemeColor(&AppThemeColors::primary);
    rows << protectedAmountRow(
        new DesktopDetailFieldRow(trKey("sales.grandTotal"), CurrencyFormatter::format(sale.soldTotal()), total));
    if (sale.status == SaleStatus::refunded || sale.hasPartRefunds()) {
        DesktopDetailFieldRow::Options given;
        given.monospace = true;
        given.valueColor = ThemeColor(&AppThemeColors::warning);
        rows << protectedAmountRow(new DesktopDetailFieldRow(trKey("sales.refundedAmount"),
                                                             CurrencyFormatter::format(-sale.refundedTotal()), given));
        rows << protectedAmountRow(new DesktopDetailFieldRow(
            trKey("sales.netTotal"), CurrencyFormatter::format(sale.soldTotal() - sale.refundedTotal()), total));
    }
    return rows;
}

}  // namespace

PaymentSummaryCard::PaymentSummaryCard(const SaleModel& sale, QWidget* parent)
    : DesktopDetailCard(QStringLiteral("payments"), trKey("sales.summaryTitle"), summaryRows(sale), parent) {}

QList<std::pair<QString, QString>> PaymentSummaryCard::rows() const {
    QList<std::pair<QString, QString>> out;
    for (const DesktopDetailFieldRow* row : findChildren<DesktopDetailFieldRow*>()) {
        const auto labels = row->findChildren<AppLabel*>();
        out.append({labels.isEmpty() ? QString() : labels.first()->text(), row->valueLabel()->text()});
    }
    return out;
}

}  // namespace sale_history
