#include "history_fixture.h"

#include "core/utils/stored_time.h"
#include "support/test_env.h"

#include <QDateTime>

using namespace stock_adjustment_history;

HistoryFixture::HistoryFixture() : datasource(std::make_shared<StockAdjustmentHistoryDatasource>(db.shared())) {
    db.exec("INSERT INTO categories (id, name) VALUES (1, 'Drinks');"
            "INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc')");
}

void HistoryFixture::insertProduct(const std::string& id, const std::string& name, const std::string& sku) {
    const std::string skuValue = sku.empty() ? "NULL" : "'" + sku + "'";
    db.exec("INSERT INTO products (id, name, sku, category_id, unit_id, cost_price, selling_price, current_stock) "
            "VALUES ('" +
            id + "', '" + name + "', " + skuValue + ", 1, 1, 1, 2, 10)");
}

void HistoryFixture::insertAdjustment(const std::string& id, const std::string& createdAt, const std::string& reason,
                                      const std::string& status, const std::string& createdBy, double valueChange,
                                      const std::vector<Line>& lines) {
    db.exec("INSERT INTO stock_adjustments (id, reason, created_by, status, total_inventory_value_change, created_at) "
            "VALUES ('" +
            id + "', '" + reason + "', '" + createdBy + "', '" + status + "', " + std::to_string(valueChange) + ", '" +
            createdAt + "')");
    for (const Line& line : lines) {
        const std::string lineId = "line-" + std::to_string(++lineCounter_);
        db.exec("INSERT INTO stock_adjustment_items (id, stock_adjustment_id, product_id, current_stock, "
                "adjustment_quantity, new_stock, cost_price, inventory_value_change) VALUES ('" +
                lineId + "', '" + id + "', '" + line.productId + "', " + std::to_string(line.currentStock) + ", " +
                std::to_string(line.quantity) + ", " + std::to_string(line.currentStock + line.quantity) + ", 1, 0)");
    }
}

std::string HistoryFixture::storedNowPlus(qint64 seconds) {
    return storedLocalTime(QDateTime::currentDateTime().addSecs(seconds)).toStdString();
}

ApiResult<AdjustmentList> HistoryFixture::load() { return TestEnv::wait(datasource->getAdjustments()); }
