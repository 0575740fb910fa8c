#pragma once

#include "features/reports/presentation/screens/report_screen.h"

#include "features/reports/data/models/inventory_valuation_model.h"
#include "features/reports/data/models/report_option.h"

#include <memory>
#include <optional>

namespace reports {

class CategoryValuePieChart;
class InventoryValuationCubit;
class InventoryValuationRepository;
class ReportChartCard;
template <typename T>
class ReportDataTable;
class ReportFilterBar;
class ReportPaginationBar;
class ReportSelectFilter;
class ReportSummaryCards;
class ReportWorkspace;

// Stock on hand valued at cost: four cards, the value-by-category donut and a sortable
// page of products. Owns its holder and closes it when it goes.
class InventoryValuationScreen : public ReportScreen {
    Q_OBJECT
public:
    InventoryValuationScreen(std::shared_ptr<InventoryValuationCubit> cubit,
                             std::shared_ptr<InventoryValuationRepository> repository, QWidget* parent = nullptr);
    ~InventoryValuationScreen() override;

    InventoryValuationCubit* cubit() const { return cubit_.get(); }
    const ReportOptions& categoryOptions() const { return options(); }

    ReportWorkspace* workspace() const { return workspace_; }
    ReportFilterBar* filterBar() const { return filterBar_; }
    ReportSelectFilter* categoryFilter() const { return categoryFilter_; }
    ReportSummaryCards* summaryCards() const { return cards_; }
    ReportChartCard* chartCard() const { return chartCard_; }
    ReportDataTable<InventoryValuationRow>* table() const { return table_; }
    ReportPaginationBar* pagination() const { return pagination_; }

    // Column index to sort key: only stock, cost and value sort.
    static std::optional<QString> sortKeyOf(int column);
    static std::optional<int> _sortIndex(const std::optional<QString>& sortKey);

protected:
    void render() override;

private:
    std::shared_ptr<InventoryValuationCubit> cubit_;
    std::shared_ptr<InventoryValuationRepository> repository_;
    ReportWorkspace* workspace_ = nullptr;
    ReportFilterBar* filterBar_ = nullptr;
    ReportSelectFilter* categoryFilter_ = nullptr;
    ReportSummaryCards* cards_ = nullptr;
    ReportChartCard* chartCard_ = nullptr;
    CategoryValuePieChart* chart_ = nullptr;
    ReportDataTable<InventoryValuationRow>* table_ = nullptr;
    ReportPaginationBar* pagination_ = nullptr;
};

}  // namespace reports
