#include "features/reports/presentation/screens/profit_report_screen.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/documents/report_export_service.h"
#include "core/documents/report_print_service.h"
#include "core/format/currency_formatter.h"
#include "core/format/record_number.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/widgets/app_button.h"
#include "features/reports/presentation/cubit/profit_report_cubit.h"
#include "features/reports/presentation/screens/report_page_parts.h"
#include "features/reports/presentation/widgets/report_filter_bar.h"
#include "features/reports/presentation/widgets/report_pagination_bar.h"
#include "features/reports/presentation/widgets/report_screen_support.h"
#include "features/reports/presentation/widgets/report_summary_cards.h"
#include "features/reports/presentation/widgets/report_workspace.h"

#include <QMenu>

namespace reports {

namespace {

std::vector<ReportTableColumn<ProfitReportRow>> profitColumns() {
    using Column = ReportTableColumn<ProfitReportRow>;
    std::vector<Column> columns;
    const auto add = [&columns](const char* key, ReportColumnAlign align,
                                std::function<QWidget*(const ProfitReportRow&)> builder) {
        const int index = static_cast<int>(columns.size());
        columns.push_back(
            Column{trKey(key), align, ProfitReportScreen::sortKeyAt(index).has_value(), std::move(builder)});
    };
    add("reports.profit.colInvoice", ReportColumnAlign::left, [](const ProfitReportRow& r) {
        return reportTextCell(RecordNumber::shown(r.invoiceId, r.invoiceNumber), &AppThemeColors::primary);
    });
    add("reports.common.revenueExclVatLabel", ReportColumnAlign::right, [](const ProfitReportRow& r) {
        return reportProtectedCell(reportTextCell(CurrencyFormatter::format(r.revenue)));
    });
    // Cost, profit and margin tell the profit as much as the cards do: masked alike.
    add("reports.common.costLabel", ReportColumnAlign::right, [](const ProfitReportRow& r) {
        return reportProtectedCell(reportTextCell(CurrencyFormatter::format(r.cost)));
    });
    add("reports.common.profitExclVatLabel", ReportColumnAlign::right, [](const ProfitReportRow& r) {
        const ThemeColor color =
            r.profit >= 0 ? ThemeColor(&AppThemeColors::success) : ThemeColor(&AppThemeColors::error);
        return reportProtectedCell(reportTextCell(CurrencyFormatter::format(r.profit), color, true));
    });
    add("reports.profit.colMarginExclVat", ReportColumnAlign::right, [](const ProfitReportRow& r) {
        return reportProtectedCell(reportTextCell(reportPercentText(r.marginPercent)));
    });
    return columns;
}

std::vector<ReportSummaryCardData> profitCards(const ProfitReportSummary& s) {
    return {
        {trKey("reports.common.revenueExclVatLabel"), CurrencyFormatter::format(s.revenue), {}, std::nullopt, true},
        {trKey("reports.common.costLabel"), CurrencyFormatter::format(s.cost), {}, std::nullopt, true},
        {trKey("reports.common.profitExclVatLabel"),
         CurrencyFormatter::format(s.profit),
         {},
         ThemeColor(&AppThemeColors::success),
         true},
        {trKey("reports.profit.profitMarginExclVatLabel"), reportPercentText(s.marginPercent), {}, std::nullopt, true},
    };
}

}  // namespace

ProfitReportScreen::ProfitReportScreen(std::shared_ptr<ProfitReportCubit> cubit, QWidget* parent)
    : RebuiltReportScreen(std::move(cubit), parent) {
    start();
}

std::optional<int> ProfitReportScreen::sortIndex(const std::optional<QString>& sortKey) {
    return reportSortColumn(sortKey, &sortKeyAt, 5);
}

std::optional<QString> ProfitReportScreen::sortKeyAt(int column) {
    switch (column) {
    case 1: return QStringLiteral("revenue");
    case 2: return QStringLiteral("cost");
    case 3: return QStringLiteral("profit");
    default: return std::nullopt;
    }
}

QStringList ProfitReportScreen::exportHeaders() {
    return {trKey("reports.profit.colInvoice"), trKey("reports.common.revenueExclVatLabel"),
            trKey("reports.common.costLabel"), trKey("reports.common.profitExclVatLabel"),
            trKey("reports.profit.colMarginExclVat")};
}

QStringList ProfitReportScreen::rowToExport(const ProfitReportRow& row) {
    return {RecordNumber::shown(row.invoiceId, row.invoiceNumber), ReportExportService::money(row.revenue),
            ReportExportService::money(row.cost), ReportExportService::money(row.profit),
            ReportExportService::fixed(row.marginPercent, 1) + QLatin1Char('%')};
}

std::vector<ColumnKind> ProfitReportScreen::exportKinds() {
    return {ColumnKind::id, ColumnKind::number, ColumnKind::number, ColumnKind::number, ColumnKind::number};
}

PrintableReport ProfitReportScreen::printable(const ProfitReportData& data, const ReportDateRange& range) {
    PrintableReport report;
    report.title = trKey("reports.profit.title");
    report.subtitle = trKey("reports.profit.subtitle");
    report.period = ReportPrintService::formatPeriod(range.start.date(), range.end.date());
    auto cards = std::make_shared<PrintableSummaryCards>();
    const ProfitReportSummary& s = data.summary;
    cards->cards = {{trKey("reports.common.revenueExclVatLabel"), CurrencyFormatter::format(s.revenue)},
                    {trKey("reports.common.costLabel"), CurrencyFormatter::format(s.cost)},
                    {trKey("reports.common.profitExclVatLabel"), CurrencyFormatter::format(s.profit)},
                    {trKey("reports.profit.profitMarginExclVatLabel"), reportPercentText(s.marginPercent)}};
    auto table = std::make_shared<PrintableTable>();
    table->title = trKey("reports.profit.profitByInvoiceTitle");
    table->headers = exportHeaders();
    table->kinds = exportKinds();
    for (const ProfitReportRow& row : data.rows) table->rows.push_back(rowToExport(row));
    report.sections = {cards, table};
    return report;
}

void ProfitReportScreen::build() {
    retireWorkspace();
    buildRefreshAndExport();
    const auto entry = [this](const char* key, ProfitExportFormat format) {
        addExportEntry(key, [this, format] { authorizeAndExport(format); });
    };
    entry("documents.asCsv", ProfitExportFormat::csv);
    entry("documents.asExcel", ProfitExportFormat::excel);
    entry("documents.asPdf", ProfitExportFormat::pdf);
    origin_ = reportOriginFilters(cubit_.get(), this);
    filterBar_ = reportPeriodFilterBar(cubit_.get(), {origin_->tillDropdown(), origin_->shiftDropdown()});
    cards_ = new ReportSummaryCards();
    buildTable(trKey("reports.profit.profitByInvoiceTitle"), trKey("reports.profit.searchInvoiceHint"));

    ReportWorkspace::Options options;
    options.title = trKey("reports.profit.title");
    options.subtitle = trKey("reports.profit.subtitle");
    options.breadcrumb = new ReportBreadcrumb(trKey("reports.profit.breadcrumbLabel"));
    options.actions = {refresh_, export_};
    mountWorkspace(std::move(options));
}

void ProfitReportScreen::updateActions() { showRefreshAndExport(); }

void ProfitReportScreen::render() {
    if (!workspace_) return;
    const auto& state = cubit_->state();
    const ProfitReportData empty;
    const ProfitReportData& data = state.data ? *state.data : empty;
    updateActions();
    filterBar_->setDateRange(state.filters.dateRange);
    origin_->setOrigin(state.filters.origin());
    cards_->setCards(profitCards(data.summary));

    Table::Options options;
    options.title = trKey("reports.profit.profitByInvoiceTitle");
    options.columns = profitColumns();
    sortReportTable(options, cubit_.get(), &sortKeyAt, 5);
    showReportPage(cubit_.get(), table_, std::move(options), pagination_);
}

QCoro::Task<> ProfitReportScreen::authorizeAndExport(ProfitExportFormat format) {
    QPointer<ProfitReportScreen> self(this);
    if (exporting_ || !cubit_->state().data) co_return;
    auto asking = showAdminPasswordDialog(this);
    const bool allowed = co_await std::move(asking);
    if (!self || !allowed || !cubit_->state().data) co_return;
    // Every sale of the range as filtered, not only the page on screen; the figures and the
    // period are those of the same moment.
    ProfitReportData data = *cubit_->state().data;
    const ReportDateRange range = cubit_->state().filters.dateRange;
    auto rows = std::make_shared<QList<ProfitReportRow>>();
    auto reading = cubit_->everyRow()([rows](const ProfitReportRow& row) { rows->append(row); });
    exporting_ = true;
    updateActions();
    QString failure;
    try {
        co_await reading;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self) co_return;
    if (!failure.isEmpty()) {
        DebugLogger::log(QStringLiteral("Profit report export failed: ") + failure);
        endExport(failure);
        co_return;
    }
    data.rows = std::move(*rows);
    auto exporting = exportRows(std::move(data), range, format);
    co_await exporting;
}

QCoro::Task<> ProfitReportScreen::exportRows(ProfitReportData data, ReportDateRange range, ProfitExportFormat format) {
    QPointer<ProfitReportScreen> self(this);
    exporting_ = true;
    updateActions();
    const QString baseName =
        ReportExportService::rangeName(QStringLiteral("profit_report"), range.start.date(), range.end.date());
    QString failure;
    try {
        if (format == ProfitExportFormat::pdf) {
            auto writing = ReportPrintService::exportPdf(this, baseName, withOrigin(printable(data, range), origin_));
            co_await writing;
        } else {
            ReportExportService::Rows rows;
            for (const ProfitReportRow& row : data.rows) rows.push_back(rowToExport(row));
            if (format == ProfitExportFormat::excel) {
                auto writing = ReportExportService::exportExcel(this, baseName, exportHeaders(), std::move(rows),
                                                                trKey("reports.profit.title"), exportKinds());
                co_await writing;
            } else {
                auto writing = ReportExportService::exportCsv(this, baseName, exportHeaders(), std::move(rows));
                co_await writing;
            }
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) DebugLogger::log(QStringLiteral("Profit report export failed: ") + failure);
    if (self) endExport(failure);
}

}  // namespace reports
