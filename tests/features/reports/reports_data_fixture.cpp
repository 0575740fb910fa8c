#include "reports_data_fixture.h"

namespace {

std::string text(const std::string& value) {
    std::string quoted = "'";
    for (char c : value) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

std::string number(double value) { return std::to_string(value); }

}  // namespace

ReportsDataFixture::ReportsDataFixture() {
    db.exec("INSERT INTO categories (id, name) VALUES (1, 'Drinks'), (2, 'Snacks');"
            "INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc')");
}

reports::ReportFilterState ReportsDataFixture::between(const std::string& start, const std::string& end) {
    auto parse = [](const std::string& s) {
        return QDateTime::fromString(QString::fromStdString(s), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    return filters().copyWith(
        reports::ReportDateRange{reports::ReportDateRangePreset::custom, parse(start), parse(end)});
}

void ReportsDataFixture::addProduct(const std::string& id, const std::string& name,
                                    const std::optional<std::string>& sku, int categoryId, double cost, double stock,
                                    double minStock) {
    db.exec("INSERT INTO products (id, name, sku, category_id, unit_id, cost_price, selling_price, min_stock, "
            "current_stock) VALUES (" +
            text(id) + ", " + text(name) + ", " + (sku ? text(*sku) : "NULL") + ", " + std::to_string(categoryId) +
            ", 1, " + number(cost) + ", " + number(cost * 2) + ", " + number(minStock) + ", " + number(stock) + ")");
}

void ReportsDataFixture::addSale(const std::string& id, const std::string& createdAt, double subtotal, double discount,
                                 double tax, const std::string& status, const std::string& payment,
                                 const std::string& cashier) {
    db.exec("INSERT INTO sales (id, subtotal, discount_amount, tax_amount, total_amount, created_at, updated_at, "
            "payment_method, cashier_name, status) VALUES (" +
            text(id) + ", " + number(subtotal) + ", " + number(discount) + ", " + number(tax) + ", " +
            number(subtotal - discount + tax) + ", " + text(createdAt) + ", " + text(createdAt) + ", " + text(payment) +
            ", " + text(cashier) + ", " + text(status) + ")");
}

void ReportsDataFixture::addSaleLine(const std::string& saleId, const std::string& productId, double quantity,
                                     std::optional<double> costAtSale) {
    const std::string id = "line-" + std::to_string(++lines_);
    db.exec("INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total, cost_price_at_sale) "
            "VALUES (" +
            text(id) + ", " + text(saleId) + ", " + text(productId) + ", " + number(quantity) + ", 1, " +
            number(quantity) + ", " + (costAtSale ? number(*costAtSale) : "NULL") + ")");
}

void ReportsDataFixture::addSupplier(const std::string& id, const std::string& name) {
    db.exec("INSERT INTO suppliers (id, company_name) VALUES (" + text(id) + ", " + text(name) + ")");
}

void ReportsDataFixture::addReceipt(const std::string& id, const std::string& supplierId,
                                    const std::string& receiptDate, int totalItems, double totalCost) {
    db.exec("INSERT INTO stock_entries (id, supplier_id, note, total_items, total_cost, created_at, receipt_date, "
            "updated_at) VALUES (" +
            text(id) + ", " + text(supplierId) + ", 'Delivery', " + std::to_string(totalItems) + ", " +
            number(totalCost) + ", " + text(receiptDate) + ", " + text(receiptDate) + ", " + text(receiptDate) + ")");
}

void ReportsDataFixture::addReceiptLine(const std::string& receiptId, const std::string& productId, double quantity,
                                        double cost) {
    const std::string id = "rline-" + std::to_string(++lines_);
    db.exec("INSERT INTO stock_entry_items (id, stock_entry_id, product_id, quantity, cost_price, total) VALUES (" +
            text(id) + ", " + text(receiptId) + ", " + text(productId) + ", " + number(quantity) + ", " + number(cost) +
            ", " + number(cost * quantity) + ")");
}

void ReportsDataFixture::addAdjustment(const std::string& id, const std::string& createdAt, const std::string& status,
                                       double valueChange, const std::string& reason) {
    db.exec("INSERT INTO stock_adjustments (id, reason, total_items, total_inventory_value_change, status, "
            "created_at, updated_at) VALUES (" +
            text(id) + ", " + text(reason) + ", 1, " + number(valueChange) + ", " + text(status) + ", " +
            text(createdAt) + ", " + text(createdAt) + ")");
}

void ReportsDataFixture::addAdjustmentLine(const std::string& adjustmentId, const std::string& productId,
                                           double quantity) {
    const std::string id = "aline-" + std::to_string(++lines_);
    db.exec("INSERT INTO stock_adjustment_items (id, stock_adjustment_id, product_id, current_stock, "
            "adjustment_quantity, new_stock, cost_price, inventory_value_change) VALUES (" +
            text(id) + ", " + text(adjustmentId) + ", " + text(productId) + ", 0, " + number(quantity) + ", " +
            number(quantity) + ", 1, 0)");
}
