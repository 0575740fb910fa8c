#pragma once

#include "features/dashboard/data/models/low_stock_product.h"
#include "features/dashboard/data/models/recent_sale.h"
#include "features/dashboard/data/models/recent_stock_entry.h"
#include "features/dashboard/data/models/top_selling_product.h"

#include <QDate>
#include <QList>

namespace SQLite {
class Database;
}

// The dashboard's statements, run on the database worker. Each throws on failure; the data
// source gives every one its own fallback.
namespace dashboard::DashboardQueries {

// Sales and revenue (net of discount and VAT, SalesFigures) of each of the seven calendar
// days ending with `today`, oldest first, completed sales by the local date they were made.
// One pass over the week's range of the created_at index instead of one query per day.
struct WeekFigures {
    QList<double> orders;
    QList<double> revenue;
};
WeekFigures weekFigures(SQLite::Database& db, QDate today);

// The statements of the figures the kept totals can answer, chosen once from whether they
// can be read: the kept totals, or the products and sale lines themselves.
class FigureStatements {
public:
    explicit FigureStatements(bool keptTotals) : kept_(keptTotals) {}
    const char* catalogueFigures() const;
    const char* topSellers() const;

private:
    bool kept_;
};

// Product count, products at or below their minimum, and the stock's value at cost.
struct CatalogueFigures {
    long long totalProducts = 0;
    long long lowStockProducts = 0;
    double inventoryValue = 0;
};
CatalogueFigures catalogueFigures(SQLite::Database& db, const FigureStatements& statements = FigureStatements(true));
long long categoryCount(SQLite::Database& db);

QList<TopSellingProductRef> topSellingProducts(SQLite::Database& db,
                                               const FigureStatements& statements = FigureStatements(true));
LowStockList lowStockProducts(SQLite::Database& db);
QList<RecentSaleRef> recentSales(SQLite::Database& db);
QList<RecentStockEntryRef> recentStockEntries(SQLite::Database& db);

// Every statement above by name, for measuring them apart; the week's takes the first day
// and the day after today as its two parameters.
struct NamedStatement {
    const char* name;
    const char* sql;
};
const QList<NamedStatement>& statements();

// "YYYY-MM-DD", as the stored local times begin.
QString dayText(QDate day);

}  // namespace dashboard::DashboardQueries
