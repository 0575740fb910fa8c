#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>

class AppButton;
class PageHeader;

namespace SalesHistory {

class SalesHistoryCubit;

// Title, subtitle, export (behind the password; not available yet) and refresh.
class SalePageHeader : public QWidget {
    Q_OBJECT
public:
    SalePageHeader(std::shared_ptr<SalesHistoryCubit> cubit, QWidget* parent = nullptr);

    AppButton* exportButton() const { return export_; }
    AppButton* refreshButton() const { return refresh_; }
    PageHeader* pageHeader() const { return header_; }

    QCoro::Task<> exportSales();

private:
    std::shared_ptr<SalesHistoryCubit> cubit_;
    PageHeader* header_;
    AppButton* export_;
    AppButton* refresh_;
};

}  // namespace SalesHistory
