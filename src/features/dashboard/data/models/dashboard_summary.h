#pragma once

namespace dashboard {

// The day's figures. A figure whose query failed is -1.
struct DashboardSummary {
    double todayRevenue = 0;
    double yesterdayRevenue = 0;
    long long todayOrders = 0;
    double averageOrderValue = 0;
    long long totalProducts = 0;
    long long totalCategories = 0;
    long long totalLowStockProducts = 0;
    double inventoryValue = 0;
    // -1 when yesterday's revenue is 0.
    double revenueChangePercent = 0;

    // Today against yesterday in percent, 0 when yesterday had no revenue; from the two
    // revenues, not from revenueChangePercent.
    double revenueGrowth() const {
        return yesterdayRevenue != 0 ? (todayRevenue - yesterdayRevenue) / yesterdayRevenue * 100 : 0;
    }
    bool hasRevenueGrowth() const { return revenueGrowth() > 0; }
};

}  // namespace dashboard
