#pragma once

#include "features/dashboard/data/datasources/dashboard_datasource.h"
#include "support/test_database.h"

#include <QDate>
#include <QDateTime>

#include <memory>
#include <string>
#include <vector>

// A real database with a few helpers to seed the dashboard's tables, read on a fixed day.
class DashboardFixture {
public:
    DashboardFixture();

    // The day the data source takes as today: the day summer time starts in Europe.
    static QDate today() { return QDate(2026, 3, 29); }
    static std::string at(int daysBack, const char* time = "12:00:00");

    void addProduct(const std::string& id, const std::string& name, double stock, const char* minStock = "0",
                    double cost = 1, const char* sku = "NULL");
    struct Line {
        std::string product;
        double quantity;
        double price;
        const char* costAtSale = "NULL";
    };
    // Subtotal is the lines' sum; revenue counts subtotal less discount.
    void addSale(const std::string& id, const std::string& time, const std::vector<Line>& lines, double discount = 0,
                 const char* status = "'completed'", const char* cashier = "'Mona'", const char* payment = "'card'");
    void addSupplier(const std::string& id, const std::string& name);
    void addReceipt(const std::string& id, const std::string& supplier, const std::string& date, int lines,
                    const std::string& product);

    dashboard::DashboardModel load();

    TestDatabase db;
    std::shared_ptr<dashboard::DashboardDatasource> datasource;
};
