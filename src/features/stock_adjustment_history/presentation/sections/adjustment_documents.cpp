#include "features/stock_adjustment_history/presentation/sections/adjustment_documents.h"

#include "core/documents/document_texts.h"
#include "core/format/currency_formatter.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/localization/user_names.h"

namespace stock_adjustment_history::AdjustmentDocuments {

namespace {

QString signedWhole(qint64 value) { return value > 0 ? QStringLiteral("+%1").arg(value) : QString::number(value); }

}  // namespace

PrintableReport printable(const AdjustmentModel& a) {
    PrintableReport report;
    report.title = trKey("documents.adjustment.title");
    report.period = DateTimeFormat::dateTime(a.createdAt);
    auto details = std::make_shared<PrintableDetails>();
    details->fields = {{trKey("documents.adjustment.id"), a.shownNumber()},
                       {trKey("documents.adjustment.date"), DateTimeFormat::dateTime(a.createdAt)},
                       {trKey("documents.adjustment.reason"), Documents::valueText(reasonName(a))},
                       {trKey("documents.adjustment.status"), Documents::valueText(name(a.status))},
                       {trKey("documents.adjustment.createdBy"), UserNames::shown(a.createdBy)}};
    auto table = std::make_shared<PrintableTable>();
    table->headers = {trKey("documents.adjustment.product"), trKey("documents.adjustment.sku"),
                      trKey("documents.adjustment.before"), trKey("documents.adjustment.change"),
                      trKey("documents.adjustment.after")};
    table->kinds = {ColumnKind::text, ColumnKind::id, ColumnKind::number, ColumnKind::number, ColumnKind::number};
    for (const ProductAdjustmentModel& line : a.products) {
        table->rows.push_back({line.name, line.sku, QString::number(line.currentStock),
                               signedWhole(line.adjustmentQuantity), QString::number(line.newStock())});
    }
    auto totals = std::make_shared<PrintableSummaryCards>();
    totals->cards = {
        {trKey("documents.adjustment.products"), QString::number(a.productCount())},
        {trKey("documents.adjustment.quantityChange"), signedWhole(a.qtyChange())},
        {trKey("documents.adjustment.valueChange"), CurrencyFormatter::format(a.totalInventoryValueChange)}};
    auto signatures = std::make_shared<PrintableSignatures>();
    signatures->labels = {trKey("documents.adjustment.approvedBy")};
    report.sections = {details, table, totals, signatures};
    return report;
}

QString fileName(const AdjustmentModel& a) {
    return ReportExportService::recordName(QStringLiteral("stock_adjustment"), a.id, a.createdAt.date());
}

ExportSheet historySheet(const std::vector<const AdjustmentModel*>& adjustments) {
    ExportSheet sheet;
    sheet.name = trKey("documents.adjustment.sheet");
    sheet.headers = {trKey("documents.adjustment.id"),      trKey("documents.adjustment.date"),
                     trKey("documents.adjustment.reason"),  trKey("documents.adjustment.status"),
                     trKey("documents.adjustment.product"), trKey("documents.adjustment.sku"),
                     trKey("documents.adjustment.change"),  trKey("documents.adjustment.valueChange")};
    sheet.kinds = {ColumnKind::id,   ColumnKind::date, ColumnKind::value,  ColumnKind::value,
                   ColumnKind::text, ColumnKind::id,   ColumnKind::number, ColumnKind::number};
    for (const AdjustmentModel* a : adjustments) {
        bool first = true;
        for (const ProductAdjustmentModel& line : a->products) {
            sheet.rows.push_back({a->shownNumber(), ReportPrintService::formatDateTime(a->createdAt), reasonName(*a),
                                  name(a->status), line.name, line.sku, signedWhole(line.adjustmentQuantity),
                                  first ? ReportExportService::money(a->totalInventoryValueChange) : QString()});
            first = false;
        }
    }
    return sheet;
}

}  // namespace stock_adjustment_history::AdjustmentDocuments
