#pragma once

#include "features/dashboard/data/models/business_insight.h"
#include "features/dashboard/data/models/dashboard_summary.h"
#include "features/dashboard/data/models/low_stock_product.h"
#include "features/dashboard/data/models/recent_sale.h"
#include "features/dashboard/data/models/recent_stock_entry.h"
#include "features/dashboard/data/models/top_selling_product.h"

#include <QDate>
#include <QList>

namespace dashboard {

struct DashboardModel {
    DashboardSummary summary;
    QList<TopSellingProductRef> topSellingProducts;
    LowStockList lowStockProducts;
    QList<RecentSaleRef> recentSales;
    QList<RecentStockEntryRef> recentStockEntries;
    QList<BusinessInsight> businessInsights;
    QList<double> weeklyRevenue;  // seven days, oldest first, today last
    QList<double> weeklyOrders;
    QDate day;  // the local day the figures were read for: "today" above

    DashboardModel copyWith(QList<BusinessInsight> insights, QList<TopSellingProductRef> topSellers) const {
        DashboardModel next = *this;
        next.businessInsights = std::move(insights);
        next.topSellingProducts = std::move(topSellers);
        return next;
    }
};

}  // namespace dashboard
