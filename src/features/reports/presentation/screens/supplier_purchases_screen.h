#pragma once

#include "features/reports/presentation/screens/report_screen.h"

#include "features/reports/data/models/supplier_purchases_model.h"
#include "features/reports/data/models/report_option.h"

#include <memory>

namespace reports {

class SupplierPurchasesCubit;
class SupplierPurchasesRepository;
template <typename T>
class ReportDataTable;
class ReportFilterBar;
class ReportPaginationBar;
class ReportSelectFilter;
class ReportSummaryCards;
class ReportWorkspace;

// Goods received per supplier over the period. The purchase cost stays masked until the
// administrator session is unlocked.
// Owns its holder and closes it when it goes.
class SupplierPurchasesScreen : public ReportScreen {
    Q_OBJECT
public:
    SupplierPurchasesScreen(std::shared_ptr<SupplierPurchasesCubit> cubit, std::shared_ptr<SupplierPurchasesRepository> repository, QWidget* parent = nullptr);
    ~SupplierPurchasesScreen() override;

    SupplierPurchasesCubit* cubit() const { return cubit_.get(); }
    const ReportOptions& supplierOptions() const { return options(); }

    ReportWorkspace* workspace() const { return workspace_; }
    ReportFilterBar* filterBar() const { return filterBar_; }
    ReportSelectFilter* supplierFilter() const { return supplierFilter_; }
    ReportSummaryCards* summaryCards() const { return cards_; }
    ReportDataTable<SupplierPurchasesRow>* table() const { return table_; }
    ReportPaginationBar* pagination() const { return pagination_; }

protected:
    void render() override;

private:
    QCoro::Task<> _authorizeAndExport(SupplierPurchasesData data);

    std::shared_ptr<SupplierPurchasesCubit> cubit_;
    std::shared_ptr<SupplierPurchasesRepository> repository_;
    ReportWorkspace* workspace_ = nullptr;
    ReportFilterBar* filterBar_ = nullptr;
    ReportSelectFilter* supplierFilter_ = nullptr;
    ReportSummaryCards* cards_ = nullptr;
    ReportDataTable<SupplierPurchasesRow>* table_ = nullptr;
    ReportPaginationBar* pagination_ = nullptr;
};

}  // namespace reports
