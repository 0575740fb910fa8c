#pragma once

namespace SalesHistory {

// The figures of the sales in view. avgOrderValue is not rounded.
struct SalesSummaryModel {
    double totalRevenue = 0.0;
    int totalOrders = 0;
    int totalItems = 0;
    int totalQuantity = 0;
    double avgOrderValue = 0.0;
};

inline constexpr SalesSummaryModel kZeroSummary{};

}  // namespace SalesHistory
