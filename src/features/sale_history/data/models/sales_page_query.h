#pragma once

#include "core/database/sale_origins.h"
#include "features/pos/data/models/payment_method.h"
#include "features/sale_history/data/models/sale_model.h"
#include "features/sale_history/data/models/sale_summary_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace sale_history {

enum class SortColumn { saleId, dateTime, itemsCount, quantity, totalAmount };
enum class SortDirection { ascending, descending };

// One page of the sales history as the database is asked for it.
struct SalesPageQuery {
    // As typed; empty means no search. Matches a sale id (ignoring the case of ASCII letters)
    // or a line's product name as searches compare names (SearchFold).
    QString searchQuery;
    // Inclusive bounds in the stored time text; none means unbounded.
    std::optional<QString> from;
    std::optional<QString> to;
    std::optional<PaymentMethod> paymentMethod;
    SaleOrigin origin;
    SortColumn sortColumn = SortColumn::dateTime;
    SortDirection sortDirection = SortDirection::descending;
    int page = 1;  // counted from 1
    int pageSize = 10;
};

// The count and figures of every sale the query's filters keep, and the sales of its page
// with their lines.
struct SalesPageModel {
    int totalSales = 0;
    SalesSummaryModel summary{};
    QList<SaleModel> sales;
};

}  // namespace sale_history
