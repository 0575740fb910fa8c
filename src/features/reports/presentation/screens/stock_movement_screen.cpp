#include "features/reports/presentation/screens/stock_movement_screen.h"

#include "core/documents/document_texts.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/localization/user_names.h"
#include "features/reports/presentation/cubit/stock_movement_cubit.h"
#include "features/reports/presentation/screens/report_cells.h"
#include "features/reports/presentation/screens/report_csv_layouts.h"
#include "features/reports/presentation/screens/report_page_parts.h"
#include "features/reports/presentation/screens/report_value_texts.h"
#include "features/reports/presentation/widgets/report_chart_card.h"
#include "features/reports/presentation/widgets/report_charts.h"
#include "features/reports/presentation/widgets/report_data_table.h"
#include "features/reports/presentation/widgets/report_filter_bar.h"
#include "features/reports/presentation/widgets/report_pagination_bar.h"
#include "features/reports/presentation/widgets/report_pills.h"
#include "features/reports/presentation/widgets/report_summary_cards.h"
#include "features/reports/presentation/widgets/report_workspace.h"

namespace reports {

StockMovementScreen::StockMovementScreen(std::shared_ptr<StockMovementCubit> cubit, QWidget* parent)
    : PagedReportScreen(QStringLiteral("StockMovementScreen"), QStringLiteral("reports.workspace.refresh"),
                        std::move(cubit), parent) {
    StockMovementCubit* holder = cubit_.get();

    filterBar_ = reportPeriodFilterBar(holder);
    cards_ = new ReportSummaryCards;
    chart_ = new StockMovementAreaChart();
    chartCard_ =
        new ReportChartCard(trKey("reports.stockMovement.movementTrendChartTitle"), nullptr, chart_, false, true, 280);
    table_ = reportSearchTable<StockMovementRow>(holder, trKey("reports.common.searchProductHint"));
    pagination_ = new ReportPaginationBar({});

    ReportWorkspace::Options options;
    options.title = trKey("reports.stockMovement.title");
    options.subtitle = trKey("reports.stockMovement.subtitle");
    options.breadcrumb = makeBreadcrumb(QStringLiteral("reports.stockMovement.breadcrumbLabel"));
    options.chartCard = chartCard_;
    options.chartBesideTable = false;
    mountPage(std::move(options));

    connect(holder, &CubitBase::stateChanged, this, [this] { render(); });
    render();
    holder->load();
}

QString StockMovementScreen::_dateTime(const QDateTime& time) { return DateTimeFormat::dateTime(time); }

void StockMovementScreen::render() {
    if (!workspace_) return;
    StockMovementCubit* holder = cubit_.get();
    const auto& state = holder->state();
    const bool loading = state.status == ReportStatus::loading;
    const std::optional<StockMovementData>& data = state.data;

    workspace_->setTitle(trKey("reports.stockMovement.title"), trKey("reports.stockMovement.subtitle"));
    updateActionsFor(holder, &ReportCsvLayouts::stockMovement());

    filterBar_->setDateRange(state.filters.dateRange);

    const StockMovementSummary summary = data ? data->summary : StockMovementSummary{};
    // A wide search shows its page while its figures are still being added up.
    const bool figuresPending = data && data->figuresPending;
    const auto figure = [figuresPending](double value) {
        return figuresPending ? QStringLiteral("\u2026") : ReportTexts::fixed(value, 0);
    };
    cards_->setCards({
        {trKey("reports.stockMovement.totalInboundLabel"), figure(summary.totalInbound),
         QStringLiteral("arrow_downward"), ThemeColor(&AppThemeColors::success), false},
        {trKey("reports.stockMovement.totalOutboundLabel"), figure(summary.totalOutbound),
         QStringLiteral("arrow_upward"), ThemeColor(&AppThemeColors::error), false},
        {trKey("reports.stockMovement.totalAdjustmentsLabel"), figure(summary.totalAdjustments),
         QStringLiteral("swap_horiz"), std::nullopt, false},
    });

    std::vector<ChartPair> points;
    if (data) {
        for (const StockMovementTrendPoint& point : data->trend) points.push_back({point.inbound, point.outbound});
    }
    const bool noPoints = points.empty();
    chart_->setPoints(std::move(points));
    chartCard_->setTitle(trKey("reports.stockMovement.movementTrendChartTitle"));
    chartCard_->setState(loading || figuresPending, noPoints);

    ReportDataTable<StockMovementRow>::Options table;
    table.title = trKey("reports.stockMovement.movementLedgerTitle");
    table.columns = {
        {trKey("reports.stockMovement.colDateTimeSlash"), ReportColumnAlign::left, false,
         [](const StockMovementRow& r) { return figureCell(_dateTime(r.movementDate)); }},
        {trKey("reports.stockMovement.colProductSku"), ReportColumnAlign::left, false,
         [](const StockMovementRow& r) { return reportTextCell(r.productSku); }},
        {trKey("reports.stockMovement.colType"), ReportColumnAlign::left, false,
         [](const StockMovementRow& r) -> QWidget* { return new MovementTypePill(r.movementType); }},
        {trKey("reports.stockMovement.colQty"), ReportColumnAlign::right, false,
         [](const StockMovementRow& r) {
             return figureCell(ReportTexts::signedQuantity(r.quantity),
                               r.quantity >= 0 ? &AppThemeColors::success : &AppThemeColors::error, true);
         }},
        {trKey("reports.stockMovement.colRefId"), ReportColumnAlign::left, false,
         [](const StockMovementRow& r) { return reportTextCell(r.referenceId, &AppThemeColors::primary); }},
        {trKey("reports.stockMovement.colUser"), ReportColumnAlign::left, false,
         [](const StockMovementRow& r) { return reportTextCell(UserNames::shown(r.createdBy)); }},
        {trKey("reports.common.reasonLabel"), ReportColumnAlign::left, false,
         [](const StockMovementRow& r) {
             return reportTextCell(Documents::valueText(ReportTexts::textOrDash(r.reason)));
         }},
    };
    table_->searchField()->setHint(trKey("reports.common.searchProductHint"));
    showReportPage(holder, table_, std::move(table), pagination_);
    // The number of pages comes with the figures.
    if (figuresPending) pagination_->setVisible(false);
}

}  // namespace reports
