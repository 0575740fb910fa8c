#pragma once

#include "features/sale_history/presentation/widgets/sales_export.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>

class AppButton;
class PageHeader;
class QMenu;

namespace sale_history {

class SalesHistoryCubit;

// Title, subtitle, export (CSV, Excel or PDF of every sale the filters keep, behind the
// password) and refresh.
class SalePageHeader : public QWidget {
    Q_OBJECT
public:
    SalePageHeader(std::shared_ptr<SalesHistoryCubit> cubit, QWidget* parent = nullptr);

    AppButton* exportButton() const { return export_; }
    AppButton* refreshButton() const { return refresh_; }
    PageHeader* pageHeader() const { return header_; }

    QMenu* exportMenu() const { return exportMenu_; }
    bool isExporting() const { return exporting_; }
    QCoro::Task<> exportSales(SalesExportFormat format);
    // How many sales each read of an export takes (tests use small batches).
    void setExportBatchSize(int size) { batchSize_ = size; }

private:
    bool countPending() const;
    void updateExport();

    std::shared_ptr<SalesHistoryCubit> cubit_;
    PageHeader* header_;
    AppButton* export_;
    AppButton* refresh_;
    QMenu* exportMenu_;
    bool exporting_ = false;
    int batchSize_ = SalesExport::kBatchSize;
};

}  // namespace sale_history
