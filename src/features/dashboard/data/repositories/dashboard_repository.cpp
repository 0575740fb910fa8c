#include "features/dashboard/data/repositories/dashboard_repository.h"

#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "features/dashboard/data/datasources/dashboard_datasource.h"

#include <algorithm>

namespace dashboard {

DashboardRepository::DashboardRepository(std::shared_ptr<DashboardDatasource> datasource)
    : datasource_(std::move(datasource)) {}

QCoro::Task<ApiResult<DashboardModel>> DashboardRepository::getDashboard() {
    const std::shared_ptr<DashboardDatasource> datasource = datasource_;
    auto loading = datasource->getDashboard();
    const DashboardModel model = co_await loading;
    QList<TopSellingProductRef> topSellers = normalizePerformance(model.topSellingProducts);
    QList<BusinessInsight> insights = buildBusinessInsights(model.summary, model.lowStockProducts, topSellers);
    co_return Success<DashboardModel>{model.copyWith(std::move(insights), std::move(topSellers))};
}

QList<TopSellingProductRef> DashboardRepository::normalizePerformance(QList<TopSellingProductRef> products) {
    if (products.isEmpty()) return products;
    const double best = std::max_element(products.cbegin(), products.cend(), [](const auto& a, const auto& b) {
                            return a.revenue < b.revenue;
                        })->revenue;
    if (!(best > 0)) return products;  // the query's profit stays
    for (TopSellingProductRef& product : products) product.performance = product.revenue / best;
    return products;
}

QList<BusinessInsight> DashboardRepository::buildBusinessInsights(const DashboardSummary& summary,
                                                                  const LowStockList& lowStock,
                                                                  const QList<TopSellingProductRef>& topSellers) {
    QList<BusinessInsight> insights;
    if (summary.hasRevenueGrowth()) {
        insights.append({QStringLiteral("revenue_growth"),
                         trKey("dashboard.insights.revenueGrowthTitle",
                               {{QStringLiteral("percent"), QString::number(summary.revenueGrowth(), 'f', 1)}}),
                         trKey("dashboard.insights.revenueGrowthDescription"), InsightSeverity::info});
    }
    if (!lowStock.isEmpty()) {
        insights.append({QStringLiteral("low_stock"),
                         trPlural("dashboard.insights.lowStockTitle", qint64(lowStock.size())),
                         trKey("dashboard.insights.lowStockDescription"), InsightSeverity::warning});
    }
    if (!topSellers.isEmpty()) {
        const TopSellingProductRef& best = topSellers.first();
        insights.append({QStringLiteral("top_seller"),
                         trKey("dashboard.insights.topSellerTitle", {{QStringLiteral("name"), best.name}}),
                         trPlural("dashboard.insights.topSellerDescription", qint64(best.unitsSold)),
                         InsightSeverity::info});
    }
    return insights;
}

}  // namespace dashboard
