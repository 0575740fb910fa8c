#include "features/purchasing/presentation/widgets/purchase_order_documents.h"

#include "core/localization/localization.h"

#include <cmath>

namespace purchasing::PurchaseOrderDocuments {

namespace {

QString t(const char* key) { return trKey(QString::fromLatin1(key)); }

// Whole numbers without decimals, others with up to three.
QString units(double value) {
    if (std::fabs(value - std::round(value)) < 1e-9) return QString::number(static_cast<qint64>(std::round(value)));
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    return text;
}

bool showsReceipts(const PurchaseOrder& order) {
    const OrderStage stage = order.stage();
    return stage == OrderStage::partlyReceived || stage == OrderStage::received || order.receipts > 0;
}

struct Table {
    QStringList headers;
    std::vector<ColumnKind> kinds;
    std::vector<QStringList> rows;
};

Table linesOf(const PurchaseOrder& order) {
    Table table;
    const bool received = showsReceipts(order);
    table.headers = {t("purchaseOrders.columns.product"), t("purchaseOrders.columns.sku"),
                     t("purchaseOrders.columns.ordered"), t("purchaseOrders.columns.expectedCost"),
                     t("purchaseOrders.columns.expectedValue")};
    table.kinds = {ColumnKind::text, ColumnKind::id, ColumnKind::number, ColumnKind::number, ColumnKind::number};
    if (received) {
        table.headers << t("purchaseOrders.columns.received") << t("purchaseOrders.columns.open");
        table.kinds.push_back(ColumnKind::number);
        table.kinds.push_back(ColumnKind::number);
    }
    for (const PurchaseOrderLine& line : order.lines) {
        QStringList row{line.productName, line.sku, units(static_cast<double>(line.quantity)),
                        ReportExportService::money(line.expectedCost),
                        ReportExportService::money(line.expectedValue())};
        if (received) row << units(line.received) << units(line.open());
        table.rows.push_back(std::move(row));
    }
    return table;
}

}  // namespace

PrintableReport report(const PurchaseOrder& order) {
    PrintableReport document;
    document.title = trKey(QStringLiteral("purchaseOrders.orderTitle"), {{QStringLiteral("number"), order.number}});
    document.period = ReportPrintService::formatDateTime(order.createdAt);
    auto details = std::make_shared<PrintableDetails>();
    details->fields = {{t("purchaseOrders.supplier"), order.supplierName},
                       {t("purchaseOrders.columns.status"), trKey(stageKey(order.stage()))}};
    if (order.sentAt)
        details->fields.emplace_back(t("purchaseOrders.sentAt"), ReportPrintService::formatDateTime(*order.sentAt));
    if (!order.note.isEmpty()) details->fields.emplace_back(t("purchaseOrders.note"), order.note);
    document.sections.push_back(details);
    Table lines = linesOf(order);
    auto printed = std::make_shared<PrintableTable>();
    printed->headers = std::move(lines.headers);
    printed->kinds = std::move(lines.kinds);
    printed->rows = std::move(lines.rows);
    document.sections.push_back(printed);
    auto totals = std::make_shared<PrintableSummaryCards>();
    totals->cards = {{t("purchaseOrders.columns.lines"), QString::number(order.lines.size())},
                     {t("purchaseOrders.columns.expectedTotal"), ReportExportService::money(order.expectedTotal())}};
    if (showsReceipts(order)) totals->cards.emplace_back(t("purchaseOrders.columns.open"), units(order.openUnits()));
    document.sections.push_back(totals);
    return document;
}

ExportSheet table(const PurchaseOrder& order) {
    Table lines = linesOf(order);
    return {order.number, std::move(lines.headers), std::move(lines.kinds), std::move(lines.rows)};
}

QString fileName(const PurchaseOrder& order) {
    return ReportExportService::recordName(QStringLiteral("purchase_order"), order.number, order.createdAt.date());
}

}  // namespace purchasing::PurchaseOrderDocuments
