#include "features/reports/presentation/screens/profit_report_screen.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/utils/currency_formatter.h"
#include "core/widgets/app_button.h"
#include "core/documents/report_export_service.h"
#include "features/reports/presentation/cubit/profit_report_cubit.h"
#include "features/reports/presentation/screens/report_page_parts.h"
#include "features/reports/presentation/widgets/report_filter_bar.h"
#include "features/reports/presentation/widgets/report_pagination_bar.h"
#include "features/reports/presentation/widgets/report_screen_support.h"
#include "features/reports/presentation/widgets/report_summary_cards.h"
#include "features/reports/presentation/widgets/report_workspace.h"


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
    add("reports.profit.colInvoice", ReportColumnAlign::left,
        [](const ProfitReportRow& r) { return reportTextCell(r.invoiceId, &AppThemeColors::primary); });
    add("reports.common.revenueLabel", ReportColumnAlign::right, [](const ProfitReportRow& r) {
        return reportProtectedCell(reportTextCell(CurrencyFormatter::format(r.revenue)));
    });
    add("reports.common.costLabel", ReportColumnAlign::right,
        [](const ProfitReportRow& r) { return reportTextCell(CurrencyFormatter::format(r.cost)); });
    add("reports.common.profitLabel", ReportColumnAlign::right, [](const ProfitReportRow& r) {
        const ThemeColor color = r.profit >= 0 ? ThemeColor(&AppThemeColors::success) : ThemeColor(&AppThemeColors::error);
        return reportTextCell(CurrencyFormatter::format(r.profit), color, true);
    });
    add("reports.profit.colMargin", ReportColumnAlign::right,
        [](const ProfitReportRow& r) { return reportTextCell(reportPercentText(r.marginPercent)); });
    return columns;
}

std::vector<ReportSummaryCardData> profitCards(const ProfitReportSummary& s) {
    return {
        {trKey("reports.common.revenueLabel"), CurrencyFormatter::format(s.revenue), {}, std::nullopt, true},
        {trKey("reports.common.costLabel"), CurrencyFormatter::format(s.cost), {}, std::nullopt, true},
        {trKey("reports.common.profitLabel"), CurrencyFormatter::format(s.profit), {},
         ThemeColor(&AppThemeColors::success), true},
        {trKey("reports.profit.profitMarginLabel"), reportPercentText(s.marginPercent), {}, std::nullopt, true},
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
    return {trKey("reports.profit.colInvoice"), trKey("reports.common.revenueLabel"),
            trKey("reports.common.costLabel"), trKey("reports.common.profitLabel"), trKey("reports.profit.colMargin")};
}

QStringList ProfitReportScreen::rowToExport(const ProfitReportRow& row) {
    return {row.invoiceId, ReportExportService::fixed(row.revenue, 2), ReportExportService::fixed(row.cost, 2),
            ReportExportService::fixed(row.profit, 2),
            ReportExportService::fixed(row.marginPercent, 1) + QLatin1Char('%')};
}

void ProfitReportScreen::build() {
    retireWorkspace();
    refresh_ = new SecondaryButton(
        trKey("reports.workspace.refresh"), [this] { cubit_->refresh(); }, QStringLiteral("refresh"));
    export_ = new SecondaryButton(
        trKey("reports.workspace.exportCsv"), [this] { authorizeAndExport(); }, QStringLiteral("download"));
    filterBar_ = reportPeriodFilterBar(cubit_.get());
    cards_ = new ReportSummaryCards();
    buildTable(trKey("reports.profit.profitByInvoiceTitle"), trKey("reports.profit.searchInvoiceHint"));

    ReportWorkspace::Options options;
    options.title = trKey("reports.profit.title");
    options.subtitle = trKey("reports.profit.subtitle");
    options.breadcrumb = new ReportBreadcrumb(trKey("reports.profit.breadcrumbLabel"));
    options.actions = {refresh_, export_};
    mountWorkspace(std::move(options));
}

void ProfitReportScreen::updateActions() {
    const auto& state = cubit_->state();
    refresh_->setEnabled(state.status != ReportStatus::loading);
    export_->setLabel(exporting_ ? trKey("reports.workspace.exporting") : trKey("reports.workspace.exportCsv"));
    export_->setEnabled(state.data.has_value() && !exporting_);
}

void ProfitReportScreen::render() {
    if (!workspace_) return;
    const auto& state = cubit_->state();
    const ProfitReportData empty;
    const ProfitReportData& data = state.data ? *state.data : empty;
    updateActions();
    filterBar_->setDateRange(state.filters.dateRange);
    cards_->setCards(profitCards(data.summary));

    Table::Options options;
    options.title = trKey("reports.profit.profitByInvoiceTitle");
    options.columns = profitColumns();
    sortReportTable(options, cubit_.get(), &sortKeyAt, 5);
    showReportPage(cubit_.get(), table_, std::move(options), pagination_);
}

QCoro::Task<> ProfitReportScreen::authorizeAndExport() {
    QPointer<ProfitReportScreen> self(this);
    if (exporting_ || !cubit_->state().data) co_return;
    auto asking = showAdminPasswordDialog(this);
    const bool allowed = co_await std::move(asking);
    if (!self || !allowed || !cubit_->state().data) co_return;
    auto exporting = exportRows(*cubit_->state().data);
    co_await exporting;
}

QCoro::Task<> ProfitReportScreen::exportRows(ProfitReportData data) {
    QPointer<ProfitReportScreen> self(this);
    exporting_ = true;
    updateActions();
    ReportExportService::Rows rows;
    for (const ProfitReportRow& row : data.rows) rows.push_back(rowToExport(row));
    QString failure;
    try {
        auto writing = ReportExportService::exportCsv(this, QStringLiteral("profit_report"), exportHeaders(),
                                                      std::move(rows));
        co_await writing;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) DebugLogger::log(QStringLiteral("Profit report export failed: ") + failure);
    if (!self) co_return;
    exporting_ = false;
    updateActions();
    showReportExportFailure(this, failure);
}

}  // namespace reports
