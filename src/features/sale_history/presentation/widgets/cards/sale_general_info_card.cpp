#include "features/sale_history/presentation/widgets/cards/sale_general_info_card.h"

#include "features/sale_history/presentation/widgets/sale_view_helpers.h"

namespace SalesHistory {

namespace {

QList<QWidget*> rows(const SaleModel& sale) {
    DesktopDetailFieldRow::Options idOptions;
    idOptions.monospace = true;
    idOptions.copyable = true;
    QList<QWidget*> list{new DesktopDetailFieldRow(QStringLiteral("Sale ID"), sale.saleId, idOptions),
                         new DesktopDetailFieldRow(QStringLiteral("Date & Time"), formatSaleDate(sale.createdAt)),
                         new DesktopDetailFieldRow(QStringLiteral("Cashier"), sale.cashierName),
                         new DesktopDetailFieldRow(QStringLiteral("Payment Method"), paymentLabel(sale.paymentMethod))};
    if (sale.note && !sale.note->isEmpty()) list << new DesktopDetailFieldRow(QStringLiteral("Notes"), *sale.note);
    return list;
}

}  // namespace

SaleGeneralInfoCard::SaleGeneralInfoCard(const SaleModel& sale, QWidget* parent)
    : DesktopDetailCard(QStringLiteral("info_outline"), QStringLiteral("Sale Information"), rows(sale), parent) {}

}  // namespace SalesHistory
