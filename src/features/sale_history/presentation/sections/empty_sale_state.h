#pragma once

#include "features/sale_history/presentation/cubit/sales_history_state.h"

#include <QWidget>

#include <functional>
#include <memory>

class AppButton;
class AppLabel;

namespace sale_history {

class SalesFiltersBar;
class SalesHistoryCubit;

// The filter bar above a message: nothing sold yet, or nothing matching the filters.
class SaleEmptyBody : public QWidget {
    Q_OBJECT
public:
    // openPointOfSale, when given, is offered while nothing has been sold in the period.
    SaleEmptyBody(const ActiveFilters& filters, std::shared_ptr<SalesHistoryCubit> cubit,
                  std::function<void()> openPointOfSale = {}, QWidget* parent = nullptr);

    SalesFiltersBar* filtersBar() const { return bar_; }
    AppLabel* titleLabel() const { return title_; }
    // "sales.clearFilters" while filters are active, else none.
    AppButton* clearFiltersButton() const { return clear_; }
    AppButton* refreshButton() const { return refresh_; }
    // "sales.openPointOfSale" while no filter is active and a way there was given, else none.
    AppButton* pointOfSaleButton() const { return pointOfSale_; }

private:
    SalesFiltersBar* bar_;
    AppLabel* title_;
    AppButton* clear_ = nullptr;
    AppButton* refresh_;
    AppButton* pointOfSale_ = nullptr;
};

}  // namespace sale_history
