#pragma once

#include "features/reports/presentation/screens/report_screen.h"

#include "features/reports/data/models/low_stock_model.h"
#include "features/reports/data/models/report_option.h"

#include <memory>

namespace reports {

class LowStockCubit;
class LowStockRepository;
template <typename T>
class ReportDataTable;
class ReportFilterBar;
class ReportPaginationBar;
class ReportSelectFilter;
class ReportSummaryCards;
class ReportWorkspace;

// Products still in stock but at or below their minimum, with the supplier and date of their latest receipt.
// Owns its holder and closes it when it goes.
class LowStockScreen : public ReportScreen {
    Q_OBJECT
public:
    LowStockScreen(std::shared_ptr<LowStockCubit> cubit, std::shared_ptr<LowStockRepository> repository, QWidget* parent = nullptr);
    ~LowStockScreen() override;

    LowStockCubit* cubit() const { return cubit_.get(); }
    const ReportOptions& supplierOptions() const { return options(); }

    ReportWorkspace* workspace() const { return workspace_; }
    ReportFilterBar* filterBar() const { return filterBar_; }
    ReportSelectFilter* supplierFilter() const { return supplierFilter_; }
    ReportSummaryCards* summaryCards() const { return cards_; }
    ReportDataTable<LowStockRow>* table() const { return table_; }
    ReportPaginationBar* pagination() const { return pagination_; }

protected:
    void render() override;

private:
    QCoro::Task<> _authorizeAndExport(LowStockData data);

    std::shared_ptr<LowStockCubit> cubit_;
    std::shared_ptr<LowStockRepository> repository_;
    ReportWorkspace* workspace_ = nullptr;
    ReportFilterBar* filterBar_ = nullptr;
    ReportSelectFilter* supplierFilter_ = nullptr;
    ReportSummaryCards* cards_ = nullptr;
    ReportDataTable<LowStockRow>* table_ = nullptr;
    ReportPaginationBar* pagination_ = nullptr;
};

}  // namespace reports
