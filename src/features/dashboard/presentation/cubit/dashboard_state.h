#pragma once

#include "features/dashboard/data/models/dashboard_model.h"

#include <optional>

namespace dashboard {

// The values a copy of the state replaces; none given keeps them all.
struct DashboardStateChanges {
    std::optional<DashboardSummary> summary;
    std::optional<QList<TopSellingProductRef>> topSellingProducts;
    std::optional<LowStockList> lowStockProducts;
    std::optional<QList<RecentSaleRef>> recentSales;
    std::optional<QList<RecentStockEntryRef>> recentStockEntries;
    std::optional<QList<BusinessInsight>> businessInsights;
    std::optional<QList<double>> weeklyRevenue;
    std::optional<QList<double>> weeklyOrders;
    std::optional<QDate> day;
    std::optional<QString> errorMessage;
    bool clearErrorMessage = false;
};

// What the dashboard page shows. Every emitted state counts as a change.
struct DashboardState {
    std::optional<DashboardSummary> summary;  // none until the first load succeeds
    QList<TopSellingProductRef> topSellingProducts;
    LowStockList lowStockProducts;
    QList<RecentSaleRef> recentSales;
    QList<RecentStockEntryRef> recentStockEntries;
    QList<BusinessInsight> businessInsights;
    QList<double> weeklyRevenue;
    QList<double> weeklyOrders;
    QDate day;  // the day the loaded figures belong to; invalid before the first load
    bool isLoading = false;
    std::optional<QString> errorMessage;

    using Changes = DashboardStateChanges;

    // Values not given keep theirs; clearErrorMessage wins over a given message.
    DashboardState copyWith(bool loading, Changes changes = {}) const {
        DashboardState next = *this;
        next.isLoading = loading;
        if (changes.summary) next.summary = std::move(changes.summary);
        if (changes.topSellingProducts) next.topSellingProducts = std::move(*changes.topSellingProducts);
        if (changes.lowStockProducts) next.lowStockProducts = std::move(*changes.lowStockProducts);
        if (changes.recentSales) next.recentSales = std::move(*changes.recentSales);
        if (changes.recentStockEntries) next.recentStockEntries = std::move(*changes.recentStockEntries);
        if (changes.businessInsights) next.businessInsights = std::move(*changes.businessInsights);
        if (changes.weeklyRevenue) next.weeklyRevenue = std::move(*changes.weeklyRevenue);
        if (changes.weeklyOrders) next.weeklyOrders = std::move(*changes.weeklyOrders);
        if (changes.day) next.day = *changes.day;
        if (changes.clearErrorMessage) {
            next.errorMessage.reset();
        } else if (changes.errorMessage) {
            next.errorMessage = std::move(changes.errorMessage);
        }
        return next;
    }
};

}  // namespace dashboard
