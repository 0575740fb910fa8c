#pragma once

#include "features/reports/presentation/screens/report_screen.h"

#include "features/reports/data/models/out_of_stock_model.h"
#include "features/reports/data/models/report_option.h"

#include <memory>

namespace reports {

class OutOfStockCubit;
class OutOfStockRepository;
template <typename T>
class ReportDataTable;
class ReportFilterBar;
class ReportPaginationBar;
class ReportSelectFilter;
class ReportSummaryCards;
class ReportWorkspace;

// Products with no stock, the longest without a sale first.
// Owns its holder and closes it when it goes.
class OutOfStockScreen : public ReportScreen {
    Q_OBJECT
public:
    OutOfStockScreen(std::shared_ptr<OutOfStockCubit> cubit, std::shared_ptr<OutOfStockRepository> repository, QWidget* parent = nullptr);
    ~OutOfStockScreen() override;

    OutOfStockCubit* cubit() const { return cubit_.get(); }
    const ReportOptions& supplierOptions() const { return options(); }

    ReportWorkspace* workspace() const { return workspace_; }
    ReportFilterBar* filterBar() const { return filterBar_; }
    ReportSelectFilter* supplierFilter() const { return supplierFilter_; }
    ReportSummaryCards* summaryCards() const { return cards_; }
    ReportDataTable<OutOfStockRow>* table() const { return table_; }
    ReportPaginationBar* pagination() const { return pagination_; }

protected:
    void render() override;

private:
    QCoro::Task<> _authorizeAndExport(OutOfStockData data);

    std::shared_ptr<OutOfStockCubit> cubit_;
    std::shared_ptr<OutOfStockRepository> repository_;
    ReportWorkspace* workspace_ = nullptr;
    ReportFilterBar* filterBar_ = nullptr;
    ReportSelectFilter* supplierFilter_ = nullptr;
    ReportSummaryCards* cards_ = nullptr;
    ReportDataTable<OutOfStockRow>* table_ = nullptr;
    ReportPaginationBar* pagination_ = nullptr;
};

}  // namespace reports
