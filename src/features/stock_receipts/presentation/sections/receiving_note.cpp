#include "features/stock_receipts/presentation/sections/receiving_note.h"

#include "core/documents/document_texts.h"
#include "core/documents/report_export_service.h"
#include "core/format/currency_formatter.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"

namespace StockReceiptDocuments {

namespace {

QString statusName(const std::optional<StockEntryStatus>& status) {
    switch (status.value_or(StockEntryStatus::verified)) {
    case StockEntryStatus::pending: return QStringLiteral("pending");
    case StockEntryStatus::cancelled: return QStringLiteral("cancelled");
    case StockEntryStatus::verified: break;
    }
    return QStringLiteral("verified");
}

}  // namespace

PrintableReport receivingNote(const StockEntryModel& entry) {
    PrintableReport note;
    note.title = trKey("documents.receivingNote.title");
    note.period = DateTimeFormat::dateTime(entry.receiptDate);
    auto details = std::make_shared<PrintableDetails>();
    details->fields = {
        {trKey("documents.receivingNote.receipt"), entry.shownNumber()},
        {trKey("documents.receivingNote.supplier"), entry.supplier.companyName.value_or(QStringLiteral("-"))},
        {trKey("documents.receivingNote.date"), DateTimeFormat::dateTime(entry.receiptDate)},
        {trKey("documents.receivingNote.status"), Documents::valueText(statusName(entry.status))},
    };
    if (entry.note && !entry.note->trimmed().isEmpty()) {
        details->fields.emplace_back(trKey("documents.receivingNote.note"), entry.note->trimmed());
    }
    auto table = std::make_shared<PrintableTable>();
    table->headers = {trKey("documents.receivingNote.product"),  trKey("documents.receivingNote.sku"),
                      trKey("documents.receivingNote.quantity"), trKey("documents.receivingNote.unit"),
                      trKey("documents.receivingNote.cost"),     trKey("documents.receivingNote.lineTotal")};
    table->kinds = {ColumnKind::text, ColumnKind::id,     ColumnKind::number,
                    ColumnKind::text, ColumnKind::number, ColumnKind::number};
    for (const StockEntryLineModel& line : entry.lines) {
        table->rows.push_back({line.product.productName, line.product.sku.value_or(QString()),
                               QString::number(line.quantity), line.unitName.value_or(QString()),
                               ReportExportService::money(line.costPrice),
                               ReportExportService::money(line.costPrice * static_cast<double>(line.quantity))});
    }
    auto totals = std::make_shared<PrintableSummaryCards>();
    totals->cards = {{trKey("documents.receivingNote.totalQuantity"), QString::number(entry.totalQuantity())},
                     {trKey("documents.receivingNote.grandTotal"), CurrencyFormatter::format(entry.totalCost())}};
    auto signatures = std::make_shared<PrintableSignatures>();
    signatures->labels = {trKey("documents.receivingNote.receivedBy"), trKey("documents.receivingNote.deliveredBy")};
    note.sections = {details, table, totals, signatures};
    return note;
}

QString fileName(const StockEntryModel& entry) {
    return ReportExportService::recordName(QStringLiteral("receiving_note"), entry.id, entry.receiptDate.date());
}

}  // namespace StockReceiptDocuments
