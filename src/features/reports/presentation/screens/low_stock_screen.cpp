#include "features/reports/presentation/screens/low_stock_screen.h"

#include "core/state/effective_settings.h"
#include "core/utils/number_text.h"
#include "features/reports/presentation/screens/report_value_texts.h"

namespace reports {

LowStockScreen::LowStockScreen(std::shared_ptr<LowStockCubit> cubit,
                               std::shared_ptr<LowStockLocalDatasource> datasource, QWidget* parent)
    : SupplierFilteredReportScreen(
          {QStringLiteral("LowStockScreen"), QStringLiteral("reports.lowStock.title"),
           QStringLiteral("reports.lowStock.subtitle"), QStringLiteral("reports.common.searchProductHint"),
           QStringLiteral("reports.lowStock.lowStockProductsLabel")},
          ReportCsvLayouts::lowStock(), std::move(cubit), std::move(datasource), parent) {
    start();
}

std::vector<ReportSummaryCardData> LowStockScreen::cardsFor(const std::optional<LowStockData>& data) const {
    const std::int64_t count = data ? data->summary.lowStockCount : 0;
    return {{trKey("reports.lowStock.lowStockProductsLabel"), ReportTexts::wholeNumber(count),
             QStringLiteral("warning"), ThemeColor(&AppThemeColors::warning), false}};
}

std::vector<ReportTableColumn<LowStockRow>> LowStockScreen::columns() const {
    return {
        {trKey("reports.lowStock.colProduct"), ReportColumnAlign::left, false,
         [](const LowStockRow& r) { return reportTextCell(r.productName); }},
        {trKey("reports.common.categoryLabel"), ReportColumnAlign::left, false,
         [](const LowStockRow& r) { return reportTextCell(r.categoryName); }},
        {trKey("reports.lowStock.colCurrentStock"), ReportColumnAlign::right, false,
         [](const LowStockRow& r) {
             // At or below the critical threshold of the inventory settings: critical.
             const bool critical = r.currentStock <= EffectiveSettings::current().criticalStockThreshold;
             return figureCell(quantityText(r.currentStock),
                               critical ? &AppThemeColors::error : &AppThemeColors::warning, true);
         }},
        {trKey("reports.lowStock.colMinimumStock"), ReportColumnAlign::right, false,
         [](const LowStockRow& r) { return figureCell(quantityText(r.minStock)); }},
        {trKey("reports.common.supplierColumnLabel"), ReportColumnAlign::left, false,
         [](const LowStockRow& r) { return reportTextCell(ReportTexts::textOrDash(r.supplierName)); }},
        {trKey("reports.lowStock.colLastStockEntry"), ReportColumnAlign::left, false,
         [](const LowStockRow& r) { return figureCell(ReportTexts::shownDateOrDash(r.lastEntryDate)); }},
    };
}

}  // namespace reports
