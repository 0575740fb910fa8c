#pragma once

#include "features/reports/data/models/inventory_valuation_model.h"
#include "features/reports/data/models/report_option.h"
#include "features/reports/presentation/cubit/inventory_valuation_cubit.h"
#include "features/reports/presentation/screens/paged_report_screen.h"

#include <memory>
#include <optional>

namespace reports {

class CategoryValuePieChart;
class InventoryValuationLocalDatasource;
class ReportChartCard;
class ReportSelectFilter;

// Stock on hand valued at cost: four cards, the value-by-category donut and a sortable
// page of products. Owns its holder and closes it when it goes.
class InventoryValuationScreen : public PagedReportScreen<InventoryValuationCubit, InventoryValuationRow> {
    Q_OBJECT
public:
    InventoryValuationScreen(std::shared_ptr<InventoryValuationCubit> cubit,
                             std::shared_ptr<InventoryValuationLocalDatasource> datasource, QWidget* parent = nullptr);

    const ReportOptions& categoryOptions() const { return options(); }
    ReportSelectFilter* categoryFilter() const { return categoryFilter_; }
    ReportChartCard* chartCard() const { return chartCard_; }

    // Column index to sort key: only stock, cost and value sort.
    static std::optional<QString> sortKeyOf(int column);
    static std::optional<int> _sortIndex(const std::optional<QString>& sortKey);

protected:
    void render() override;

private:
    std::shared_ptr<InventoryValuationLocalDatasource> datasource_;
    ReportSelectFilter* categoryFilter_ = nullptr;
    ReportChartCard* chartCard_ = nullptr;
    CategoryValuePieChart* chart_ = nullptr;
};

}  // namespace reports
