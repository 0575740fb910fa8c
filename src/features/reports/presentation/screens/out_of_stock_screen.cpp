#include "features/reports/presentation/screens/out_of_stock_screen.h"

#include "features/reports/presentation/screens/report_value_texts.h"

namespace reports {

OutOfStockScreen::OutOfStockScreen(std::shared_ptr<OutOfStockCubit> cubit,
                                   std::shared_ptr<OutOfStockLocalDatasource> datasource, QWidget* parent)
    : SupplierFilteredReportScreen(
          {QStringLiteral("OutOfStockScreen"), QStringLiteral("reports.outOfStock.title"),
           QStringLiteral("reports.outOfStock.subtitle"), QStringLiteral("reports.common.searchProductHint"),
           QStringLiteral("reports.outOfStock.outOfStockProductsLabel")},
          ReportCsvLayouts::outOfStock(), std::move(cubit), std::move(datasource), parent) {
    start();
}

std::vector<ReportSummaryCardData> OutOfStockScreen::cardsFor(const std::optional<OutOfStockData>& data) const {
    const std::int64_t count = data ? data->summary.outOfStockCount : 0;
    return {{trKey("reports.outOfStock.outOfStockProductsLabel"), ReportTexts::wholeNumber(count),
             QStringLiteral("error"), ThemeColor(&AppThemeColors::error), false}};
}

std::vector<ReportTableColumn<OutOfStockRow>> OutOfStockScreen::columns() const {
    return {
        {trKey("reports.outOfStock.colProduct"), ReportColumnAlign::left, false,
         [](const OutOfStockRow& r) { return reportTextCell(r.productName); }},
        {trKey("reports.common.categoryLabel"), ReportColumnAlign::left, false,
         [](const OutOfStockRow& r) { return reportTextCell(r.categoryName); }},
        {trKey("reports.common.supplierColumnLabel"), ReportColumnAlign::left, false,
         [](const OutOfStockRow& r) { return reportTextCell(ReportTexts::textOrDash(r.supplierName)); }},
        {trKey("reports.outOfStock.colLastSale"), ReportColumnAlign::left, false,
         [](const OutOfStockRow& r) {
             return r.lastSale ? figureCell(ReportTexts::shownDate(*r.lastSale))
                               : reportTextCell(trKey("reports.common.neverLabel"));
         }},
        {trKey("reports.outOfStock.colDaysOutOfStock"), ReportColumnAlign::right, false,
         [](const OutOfStockRow& r) {
             return figureCell(r.daysOut ? ReportTexts::wholeNumber(*r.daysOut) : QStringLiteral("-"),
                               &AppThemeColors::error, true);
         }},
    };
}

}  // namespace reports
