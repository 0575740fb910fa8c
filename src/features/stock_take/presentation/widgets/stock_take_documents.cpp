#include "features/stock_take/presentation/widgets/stock_take_documents.h"

#include "core/localization/localization.h"

#include <cmath>

namespace stock_take::StockTakeDocuments {

namespace {

QString t(const char* key) { return trKey(QString::fromLatin1(key)); }

QString title(const char* key, const StockTake& take) { return t(key) + QStringLiteral(" — ") + scopeText(take.scope); }

QString period(const StockTake& take) {
    QString text = t("stockTake.startedAt") + QStringLiteral(": ") + ReportPrintService::formatDateTime(take.startedAt);
    if (take.postedAt)
        text += QStringLiteral("   ") + t("stockTake.postedAt") + QStringLiteral(": ") +
                ReportPrintService::formatDateTime(*take.postedAt);
    return text;
}

struct Table {
    QStringList headers;
    std::vector<ColumnKind> kinds;
    std::vector<QStringList> rows;
};

Table countTable(const StockTake& take) {
    Table table;
    table.headers = {t("stockTake.columns.product"), t("stockTake.columns.sku"), t("stockTake.columns.barcode"),
                     t("stockTake.columns.unit")};
    table.kinds = {ColumnKind::text, ColumnKind::id, ColumnKind::id, ColumnKind::text};
    if (!take.hidesExpected()) {
        table.headers << t("stockTake.columns.expected");
        table.kinds.push_back(ColumnKind::number);
    }
    table.headers << t("stockTake.columns.counted");
    table.kinds.push_back(ColumnKind::number);
    for (const StockTakeLine& line : take.lines) {
        QStringList row{line.name, line.sku, line.barcode.value_or(QString()), line.unitName};
        if (!take.hidesExpected()) row << units(line.expected());
        row << QString();
        table.rows.push_back(std::move(row));
    }
    return table;
}

// The product and its SKU, and the stock expected unless the count hides it.
Table productAndExpected(const StockTake& take) {
    Table table;
    table.headers = {t("stockTake.columns.product"), t("stockTake.columns.sku")};
    table.kinds = {ColumnKind::text, ColumnKind::id};
    if (!take.hidesExpected()) {
        table.headers << t("stockTake.columns.expected");
        table.kinds.push_back(ColumnKind::number);
    }
    return table;
}

Table variances(const StockTake& take) {
    Table table = productAndExpected(take);
    table.headers << t("stockTake.columns.counted") << t("stockTake.columns.variance") << t("stockTake.columns.cost")
                  << t("stockTake.columns.value");
    for (int i = 0; i < 4; ++i) table.kinds.push_back(ColumnKind::number);
    for (const StockTakeLine& line : take.lines) {
        if (!line.isCounted()) continue;
        QStringList row{line.name, line.sku};
        if (!take.hidesExpected()) row << units(line.expectedAtCount());
        row << units(*line.counted) << units(line.variance()) << ReportExportService::money(line.costPrice)
            << ReportExportService::money(line.varianceValue());
        table.rows.push_back(std::move(row));
    }
    return table;
}

Table uncounted(const StockTake& take) {
    Table table = productAndExpected(take);
    for (const StockTakeLine& line : take.lines) {
        if (line.isCounted()) continue;
        QStringList row{line.name, line.sku};
        if (!take.hidesExpected()) row << units(line.expected());
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::shared_ptr<PrintableTable> printable(Table table, const QString& name) {
    auto printed = std::make_shared<PrintableTable>();
    printed->title = name;
    printed->headers = std::move(table.headers);
    printed->kinds = std::move(table.kinds);
    printed->rows = std::move(table.rows);
    return printed;
}

}  // namespace

QString units(double value) {
    if (std::fabs(value - std::round(value)) < 1e-9) return QString::number(static_cast<qint64>(std::round(value)));
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    return text;
}

QString scopeText(const ScopeChoice& scope) {
    switch (scope.scope) {
    case Scope::all: return t("stockTake.scopes.all");
    case Scope::category:
        return trKey(QStringLiteral("stockTake.scopes.category"), {{QStringLiteral("name"), scope.name}});
    case Scope::supplier:
        return trKey(QStringLiteral("stockTake.scopes.supplier"), {{QStringLiteral("name"), scope.name}});
    }
    return {};
}

QString fileName(const QString& base, const StockTake& take) {
    return ReportExportService::recordName(base, take.id.left(8), take.startedAt.date());
}

PrintableReport countSheet(const StockTake& take) {
    PrintableReport report;
    report.title = title("stockTake.countSheet", take);
    report.period = period(take);
    report.sections.push_back(printable(countTable(take), QString()));
    auto signatures = std::make_shared<PrintableSignatures>();
    signatures->labels = {t("stockTake.countedBy"), t("stockTake.checkedBy")};
    report.sections.push_back(signatures);
    return report;
}

ExportSheet countSheetTable(const StockTake& take) {
    Table table = countTable(take);
    return {t("stockTake.countSheet"), std::move(table.headers), std::move(table.kinds), std::move(table.rows)};
}

PrintableReport varianceReport(const StockTake& take) {
    const StockTakeTotals totals = take.totals();
    PrintableReport report;
    report.title = title("stockTake.varianceReport", take);
    report.period = period(take);
    auto cards = std::make_shared<PrintableSummaryCards>();
    cards->cards = {
        {t("stockTake.totals.counted"), QStringLiteral("%1 / %2").arg(totals.counted).arg(totals.lines)},
        {t("stockTake.totals.withVariance"), QString::number(totals.withVariance)},
        {t("stockTake.totals.shortage"),
         units(totals.shortageUnits) + QStringLiteral(" · ") + ReportExportService::money(totals.shortageValue)},
        {t("stockTake.totals.surplus"),
         units(totals.surplusUnits) + QStringLiteral(" · ") + ReportExportService::money(totals.surplusValue)},
        {t("stockTake.totals.net"), ReportExportService::money(totals.netValue())},
    };
    report.sections.push_back(cards);
    report.sections.push_back(printable(variances(take), t("stockTake.counted")));
    report.sections.push_back(printable(
        uncounted(take), t("stockTake.uncountedTitle") + QStringLiteral(" · ") + t("stockTake.uncountedHint")));
    return report;
}

std::vector<ExportSheet> varianceTables(const StockTake& take) {
    Table counted = variances(take);
    Table left = uncounted(take);
    std::vector<ExportSheet> sheets;
    sheets.push_back(
        {t("stockTake.varianceReport"), std::move(counted.headers), std::move(counted.kinds), std::move(counted.rows)});
    sheets.push_back(
        {t("stockTake.uncountedTitle"), std::move(left.headers), std::move(left.kinds), std::move(left.rows)});
    return sheets;
}

}  // namespace stock_take::StockTakeDocuments
