#include "dashboard_fixture.h"

#include "support/test_env.h"

DashboardFixture::DashboardFixture()
    : datasource(std::make_shared<dashboard::DashboardDatasource>(db.shared(), [] { return today(); })) {
    db.exec("INSERT INTO categories (id, name) VALUES (1, 'Drinks'), (2, 'Snacks')");
    db.exec("INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc')");
}

std::string DashboardFixture::at(int daysBack, const char* time) {
    return today().addDays(-daysBack).toString(QStringLiteral("yyyy-MM-dd")).toStdString() + " " + time;
}

void DashboardFixture::addProduct(const std::string& id, const std::string& name, double stock, const char* minStock,
                                  double cost, const char* sku) {
    db.exec("INSERT INTO products (id, name, sku, category_id, unit_id, cost_price, selling_price, min_stock, "
            "current_stock) VALUES ('" +
            id + "', '" + name + "', " + sku + ", 1, 1, " + std::to_string(cost) + ", 10, " + minStock + ", " +
            std::to_string(stock) + ")");
}

void DashboardFixture::addSale(const std::string& id, const std::string& time, const std::vector<Line>& lines,
                               double discount, const char* status, const char* cashier, const char* payment) {
    double subtotal = 0;
    for (const Line& line : lines) subtotal += line.quantity * line.price;
    db.exec("INSERT INTO sales (id, total_items, subtotal, discount_amount, total_amount, created_at, updated_at, "
            "payment_method, cashier_name, status) VALUES ('" +
            id + "', " + std::to_string(lines.size()) + ", " + std::to_string(subtotal) + ", " +
            std::to_string(discount) + ", " + std::to_string(subtotal - discount) + ", '" + time + "', '" + time +
            "', " + payment + ", " + cashier + ", " + status + ")");
    int n = 0;
    for (const Line& line : lines) {
        db.exec("INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total, cost_price_at_sale) "
                "VALUES ('" +
                id + "-" + std::to_string(++n) + "', '" + id + "', '" + line.product + "', " +
                std::to_string(line.quantity) + ", " + std::to_string(line.price) + ", " +
                std::to_string(line.quantity * line.price) + ", " + line.costAtSale + ")");
    }
}

void DashboardFixture::addSupplier(const std::string& id, const std::string& name) {
    db.exec("INSERT INTO suppliers (id, company_name) VALUES ('" + id + "', '" + name + "')");
}

void DashboardFixture::addReceipt(const std::string& id, const std::string& supplier, const std::string& date,
                                  int lines, const std::string& product) {
    db.exec("INSERT INTO stock_entries (id, supplier_id, total_items, total_cost, receipt_date) VALUES ('" + id +
            "', '" + supplier + "', " + std::to_string(lines) + ", " + std::to_string(lines * 2) + ", '" + date + "')");
    for (int i = 1; i <= lines; ++i) {
        db.exec(
            "INSERT INTO stock_entry_items (id, stock_entry_id, product_id, quantity, cost_price, total) VALUES ('" +
            id + "-" + std::to_string(i) + "', '" + id + "', '" + product + "', " + std::to_string(i) + ", 2, " +
            std::to_string(i * 2) + ")");
    }
}

dashboard::DashboardModel DashboardFixture::load() { return TestEnv::wait(datasource->getDashboard()); }
