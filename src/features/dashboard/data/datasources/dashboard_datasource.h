#pragma once

#include "features/dashboard/data/models/dashboard_model.h"

#include <QCoro/QCoroTask>
#include <QDate>

#include <functional>
#include <memory>

class DatabaseService;

namespace dashboard {

// Reads the dashboard's figures, series and lists. Never fails: each query falls back on
// its own (-1 for a figure or a day, an empty list for a list), so one unreadable table
// leaves the rest standing. Only reads.
class DashboardDatasource {
public:
    using Today = std::function<QDate()>;

    // `today` answers the local calendar date (the clock's unless a test sets one).
    explicit DashboardDatasource(std::shared_ptr<DatabaseService> database, Today today = {});

    // The model without insights; the top sellers' performance still holds their profit.
    QCoro::Task<DashboardModel> getDashboard();

private:
    std::shared_ptr<DatabaseService> database_;
    Today today_;
};

}  // namespace dashboard
