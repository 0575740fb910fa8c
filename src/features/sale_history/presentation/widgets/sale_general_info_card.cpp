#include "features/sale_history/presentation/widgets/sale_general_info_card.h"

#include "core/localization/localization.h"
#include "core/services/cashier/cashier.h"
#include "features/sale_history/presentation/widgets/sale_view_helpers.h"

namespace sale_history {

namespace {

QList<QWidget*> rows(const SaleModel& sale) {
    DesktopDetailFieldRow::Options idOptions;
    idOptions.monospace = true;
    idOptions.copyable = true;
    QList<QWidget*> list{new DesktopDetailFieldRow(trKey("sales.details.saleId"), sale.saleId, idOptions)};
    // The till's code leads the number it gave ("T2-000123").
    if (!sale.number.isEmpty())
        list << new DesktopDetailFieldRow(trKey("sales.details.till"), sale.number.section(QLatin1Char('-'), 0, 0));
    list << QList<QWidget*>{
        new DesktopDetailFieldRow(trKey("sales.details.dateTime"), formatSaleDate(sale.createdAt)),
        new DesktopDetailFieldRow(trKey("sales.details.cashier"), Cashier::shown(sale.cashierName)),
        new DesktopDetailFieldRow(trKey("sales.details.paymentMethod"), paymentLabel(sale.paymentMethod))};
    if (sale.note && !sale.note->isEmpty()) list << new DesktopDetailFieldRow(trKey("sales.details.notes"), *sale.note);
    for (const SaleRefundNote& note : sale.refundNotes) {
        if (!note.reason.isEmpty()) list << new DesktopDetailFieldRow(trKey("sales.details.refundReason"), note.reason);
        if (!note.creditNote.isEmpty())
            list << new DesktopDetailFieldRow(trKey("sales.details.creditNote"), note.creditNote, idOptions);
    }
    return list;
}

}  // namespace

SaleGeneralInfoCard::SaleGeneralInfoCard(const SaleModel& sale, QWidget* parent)
    : DesktopDetailCard(QStringLiteral("info_outline"), trKey("sales.details.title"), rows(sale), parent) {}

}  // namespace sale_history
