#pragma once

#include "core/utils/api_result.h"
#include "features/dashboard/data/models/dashboard_model.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace dashboard {

class DashboardDatasource;

// The data source's model with each top seller's share of the best revenue and up to
// three insights, translated in the language current when they are built.
class DashboardRepository {
public:
    explicit DashboardRepository(std::shared_ptr<DashboardDatasource> datasource);
    virtual ~DashboardRepository() = default;

    virtual QCoro::Task<ApiResult<DashboardModel>> getDashboard();

    static QList<TopSellingProductRef> normalizePerformance(QList<TopSellingProductRef> products);
    static QList<BusinessInsight> buildBusinessInsights(const DashboardSummary& summary, const LowStockList& lowStock,
                                                        const QList<TopSellingProductRef>& topSellers);

private:
    std::shared_ptr<DashboardDatasource> datasource_;
};

}  // namespace dashboard
