#pragma once

namespace sale_history {

// The figures of the sales in view: revenue, orders, items, units and the average count
// the completed sales only; refunded and cancelled sales are counted apart. avgOrderValue
// is not rounded.
struct SalesSummaryModel {
    double totalRevenue = 0.0;
    int totalOrders = 0;
    int totalItems = 0;
    double totalQuantity = 0;  // the sum of the lines' quantities, fractions kept
    double avgOrderValue = 0.0;
    int refundedOrders = 0;
    int cancelledOrders = 0;
    int allSales = 0;  // every status, as the list pages through them

    bool operator==(const SalesSummaryModel&) const = default;
};

inline constexpr SalesSummaryModel kZeroSummary{};

}  // namespace sale_history
