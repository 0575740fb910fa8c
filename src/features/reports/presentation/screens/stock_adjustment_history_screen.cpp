#include "features/reports/presentation/screens/stock_adjustment_history_screen.h"

#include "core/documents/document_texts.h"
#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/localization/user_names.h"
#include "features/reports/presentation/cubit/stock_adjustment_history_cubit.h"
#include "features/reports/presentation/screens/report_cells.h"
#include "features/reports/presentation/screens/report_csv_layouts.h"
#include "features/reports/presentation/screens/report_page_parts.h"
#include "features/reports/presentation/screens/report_value_texts.h"
#include "features/reports/presentation/widgets/report_data_table.h"
#include "features/reports/presentation/widgets/report_filter_bar.h"
#include "features/reports/presentation/widgets/report_pagination_bar.h"
#include "features/reports/presentation/widgets/report_pills.h"
#include "features/reports/presentation/widgets/report_summary_cards.h"
#include "features/reports/presentation/widgets/report_workspace.h"

namespace reports {

StockAdjustmentHistoryScreen::StockAdjustmentHistoryScreen(std::shared_ptr<StockAdjustmentHistoryCubit> cubit,
                                                           QWidget* parent)
    : PagedReportScreen(QStringLiteral("StockAdjustmentHistoryScreen"), QStringLiteral("reports.workspace.refresh"),
                        std::move(cubit), parent) {
    StockAdjustmentHistoryCubit* holder = cubit_.get();

    filterBar_ = reportPeriodFilterBar(holder);
    cards_ = new ReportSummaryCards;
    table_ = reportSearchTable<StockAdjustmentHistoryRow>(holder,
                                                          trKey("reports.stockAdjustmentHistory.searchAdjustmentHint"));
    pagination_ = new ReportPaginationBar({});

    ReportWorkspace::Options options;
    options.title = trKey("reports.stockAdjustmentHistory.title");
    options.subtitle = trKey("reports.stockAdjustmentHistory.subtitle");
    options.breadcrumb = makeBreadcrumb(QStringLiteral("reports.stockAdjustmentHistory.title"));
    mountPage(std::move(options));

    connect(holder, &CubitBase::stateChanged, this, [this] { render(); });
    render();
    holder->load();
}

void StockAdjustmentHistoryScreen::render() {
    if (!workspace_) return;
    StockAdjustmentHistoryCubit* holder = cubit_.get();
    const auto& state = holder->state();
    const std::optional<StockAdjustmentHistoryData>& data = state.data;

    workspace_->setTitle(trKey("reports.stockAdjustmentHistory.title"),
                         trKey("reports.stockAdjustmentHistory.subtitle"));
    updateActionsFor(holder, &ReportCsvLayouts::stockAdjustmentHistory());

    filterBar_->setDateRange(state.filters.dateRange);

    const StockAdjustmentHistorySummary summary = data ? data->summary : StockAdjustmentHistorySummary{};
    const ThemeColor impactColor = summary.valueImpact >= 0 ? &AppThemeColors::success : &AppThemeColors::error;
    cards_->setCards({
        {trKey("reports.stockAdjustmentHistory.adjustmentsLabel"),
         ReportTexts::wholeNumber(summary.adjustments),
         {},
         std::nullopt,
         false},
        {trKey("reports.stockAdjustmentHistory.inventoryValueImpactLabel"),
         CurrencyFormatter::format(summary.valueImpact),
         {},
         impactColor,
         true},
    });

    ReportDataTable<StockAdjustmentHistoryRow>::Options table;
    table.title = trKey("reports.stockAdjustmentHistory.adjustmentHistoryTitle");
    table.columns = {
        {trKey("reports.stockAdjustmentHistory.colAdjustmentNumber"), ReportColumnAlign::left, false,
         [](const StockAdjustmentHistoryRow& r) { return reportTextCell(r.adjustmentId, &AppThemeColors::primary); }},
        {trKey("reports.common.reasonLabel"), ReportColumnAlign::left, false,
         [](const StockAdjustmentHistoryRow& r) { return reportTextCell(Documents::valueText(r.reason)); }},
        {trKey("reports.common.itemsLabel"), ReportColumnAlign::right, false,
         [](const StockAdjustmentHistoryRow& r) { return figureCell(ReportTexts::wholeNumber(r.items)); }},
        {trKey("reports.stockAdjustmentHistory.colValueImpact"), ReportColumnAlign::right, false,
         [](const StockAdjustmentHistoryRow& r) {
             return maskedMoneyCell(r.valueImpact, true,
                                    r.valueImpact >= 0 ? &AppThemeColors::success : &AppThemeColors::error);
         }},
        {trKey("stockAdjustments.createdByLabel"), ReportColumnAlign::left, false,
         [](const StockAdjustmentHistoryRow& r) { return reportTextCell(UserNames::shown(r.createdBy)); }},
        {trKey("reports.common.statusLabel"), ReportColumnAlign::center, false,
         [](const StockAdjustmentHistoryRow& r) -> QWidget* { return ReportStatusPill::generic(r.status); }},
        {trKey("reports.stockAdjustmentHistory.colDate"), ReportColumnAlign::left, false,
         [](const StockAdjustmentHistoryRow& r) { return figureCell(ReportTexts::shownDate(r.createdAt)); }},
    };
    table_->searchField()->setHint(trKey("reports.stockAdjustmentHistory.searchAdjustmentHint"));
    showReportPage(holder, table_, std::move(table), pagination_);
}

}  // namespace reports
