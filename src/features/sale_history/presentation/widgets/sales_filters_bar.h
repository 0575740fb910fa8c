#pragma once

#include "features/sale_history/presentation/cubit/sales_history_state.h"

#include <QWidget>

#include <memory>

class FilterDropdown;
class QAbstractButton;
class SaleOriginFilters;

namespace sale_history {

class SaleSearchField;
class SalesHistoryCubit;

// Search, date, payment, till and shift filters, and a reset while any filter is active.
class SalesFiltersBar : public QWidget {
    Q_OBJECT
public:
    SalesFiltersBar(std::shared_ptr<SalesHistoryCubit> cubit, const ActiveFilters& filters, QWidget* parent = nullptr);

    // Shows the filters in force; the search text follows them when it differs.
    void setFilters(const ActiveFilters& filters);

    SaleSearchField* searchField() const { return search_; }
    FilterDropdown* dateDropdown() const { return date_; }
    FilterDropdown* paymentDropdown() const { return payment_; }
    SaleOriginFilters* originFilters() const { return origin_; }
    QAbstractButton* resetButton() const { return reset_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<SalesHistoryCubit> cubit_;
    SaleSearchField* search_;
    FilterDropdown* date_;
    FilterDropdown* payment_;
    SaleOriginFilters* origin_;
    QAbstractButton* reset_;
};

}  // namespace sale_history
