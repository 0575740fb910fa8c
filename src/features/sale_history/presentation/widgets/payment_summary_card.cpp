#include "features/sale_history/presentation/widgets/payment_summary_card.h"

#include "core/localization/localization.h"
#include "core/utils/currency_formatter.h"
#include "core/widgets/app_label.h"

#include <cmath>

namespace SalesHistory {

namespace {

QList<QWidget*> summaryRows(const SaleModel& sale) {
    QList<QWidget*> rows{
        new DesktopDetailFieldRow(trKey("sales.totalItems"), QString::number(sale.items.size())),
        new DesktopDetailFieldRow(trKey("sales.totalQuantity"), QString::number(sale.totalQuantity())),
        new DesktopDetailFieldRow(trKey("sales.subtotal"), CurrencyFormatter::format(sale.subtotal)),
        // A discount reads as money taken off, a zero one as -0.
        new DesktopDetailFieldRow(trKey("sales.discount"), CurrencyFormatter::format(-sale.discountAmount)),
    };
    if (sale.taxEnabled) {
        rows << new DesktopDetailFieldRow(trKey("sales.tax", {{"percent", qint64(std::llround(sale.taxPercentage))}}),
                                          CurrencyFormatter::format(sale.taxAmount));
    }
    DesktopDetailFieldRow::Options total;
    total.monospace = true;
    total.emphasized = true;
    total.valueColor = ThemeColor(&AppThemeColors::primary);
    rows << new DesktopDetailFieldRow(trKey("sales.grandTotal"), CurrencyFormatter::format(sale.totalAmount), total);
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

}  // namespace SalesHistory
