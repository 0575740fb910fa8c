#pragma once

#include "features/sale_history/data/models/sale_model.h"
#include "features/sale_history/data/models/sale_summary_model.h"
#include "features/sale_history/data/models/sales_page_query.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace sale_history {

// The adjustment history has a filter of the same name with other values.
enum class DateRangeFilter { today, yesterday, last7Days, thisMonth, custom };

struct ActiveFiltersChanges;

// The page's filters. The defaults (no search, this month, every method, every till and
// shift) count as none.
struct ActiveFilters {
    QString searchQuery;
    DateRangeFilter dateRangeFilter = DateRangeFilter::thisMonth;
    std::optional<PaymentMethod> paymentMethod;
    SaleOrigin origin;

    bool hasActiveFilters() const;
    ActiveFilters copyWith(const ActiveFiltersChanges& changes) const;
    bool operator==(const ActiveFilters&) const = default;
};

struct ActiveFiltersChanges {
    std::optional<QString> searchQuery{};
    std::optional<DateRangeFilter> dateRangeFilter{};
    std::optional<PaymentMethod> paymentMethod{};
    bool clearPaymentMethod = false;
    std::optional<SaleOrigin> origin{};
};

inline const ActiveFilters kDefaultFilters{};

struct SalesHistoryInitial {};
struct SalesHistoryLoading {};
struct SalesHistoryError {
    QString message;
};

struct SalesHistoryLoadedChanges;

// One page of the sales that pass the filters, with the count and figures of all of them
// (a search's may follow the page).
// The list is implicitly shared and never changes once emitted.
struct SalesHistoryLoaded {
    static constexpr int kPageSize = 10;
    static constexpr int kMaxPages = 9999;

    QList<SaleModel> pageSales;  // the current page, in the current order
    int totalSales = 0;          // every sale that passes the filters
    SalesSummaryModel summary{};
    // The count and figures of a search are still being read (zero until then).
    bool figuresPending = false;
    ActiveFilters filters{};
    std::optional<SaleModel> selectedSale{};
    SortColumn sortColumn = SortColumn::dateTime;
    SortDirection sortDirection = SortDirection::descending;
    int currentPage = 1;
    int pageSize = kPageSize;

    // Between 1 and 9999.
    int totalPages() const;
    const QList<SaleModel>& pagedSales() const { return pageSales; }
    SalesHistoryLoaded copyWith(const SalesHistoryLoadedChanges& changes) const;
};

struct SalesHistoryLoadedChanges {
    std::optional<SaleModel> selectedSale{};
    bool clearSelectedSale = false;
};

// States have no value equality: every emitted state reaches the views.
using SalesHistoryState = std::variant<SalesHistoryInitial, SalesHistoryLoading, SalesHistoryError, SalesHistoryLoaded>;

inline const SalesHistoryLoading kSalesHistoryLoading{};

}  // namespace sale_history
