#include "receipts_fixture.h"

#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_password_local_source.h"
#include "core/admin_auth/admin_password_sync_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/suppliers/data/datasources/supplier_local_datasource.h"
#include "support/test_env.h"

#include <QCoreApplication>

ReceiptsFixture::ReceiptsFixture() : datasource(std::make_shared<StockEntryDatasource>(db.shared())) {
    db.exec("INSERT INTO categories (id, name) VALUES (1, 'Drinks')");
    db.exec("INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc')");
    db.exec("INSERT INTO products (id, name, sku, category_id, unit_id, cost_price, selling_price, current_stock) "
            "VALUES ('P', 'Pears', 'SKU-P', 1, 1, 1.0, 4.0, 0), ('Q', 'Quinces', NULL, 1, 1, 1.5, 5.0, 20)");
    db.exec("INSERT INTO suppliers (id, company_name, phone, email, address, created_at, updated_at) VALUES "
            "('s1', 'Nile Foods', '01', 'n@x.com', 'Cairo', '2025-01-01T10:00:00.000', '2025-01-01T10:00:00.000'), "
            "('s2', 'Delta Farms', '02', 'd@x.com', 'Tanta', '2025-01-02T10:00:00.000', '2025-01-02T10:00:00.000')");

    auto& sl = serviceLocator();
    sl.reset();
    sl.registerInstance<StockEntryDatasource>(datasource);
    sl.registerInstance<SupplierLocalDatasource>(std::make_shared<SupplierLocalDatasource>(db.shared()));
    sl.registerInstance<ProductLocalDatasource>(std::make_shared<ProductLocalDatasource>(db.shared()));
    adminLock.install();
}

ReceiptsFixture::~ReceiptsFixture() {
    TestEnv::flushEvents();
    serviceLocator().reset();
}

StockEntryLineModel ReceiptsFixture::line(const QString& id, const QString& productId, qint64 quantity, double cost) {
    StockEntryLineModel l;
    l.id = id;
    l.product =
        ProductRef{productId.isEmpty() ? std::nullopt : std::optional<QString>(productId), productId, std::nullopt};
    l.quantity = quantity;
    l.costPrice = cost;
    return l;
}

StockEntryModel ReceiptsFixture::receipt(const QString& id, const QString& supplierId, QList<StockEntryLineModel> lines,
                                         const QDateTime& date) {
    StockEntryModel r;
    r.id = id;
    r.supplier = SupplierRef{supplierId, std::nullopt};
    r.receiptDate = date;
    r.lines = std::move(lines);
    r.status = StockEntryStatus::verified;
    return r;
}

double ReceiptsFixture::stock(const std::string& productId) {
    return std::stod(db.scalar("SELECT current_stock FROM products WHERE id = '" + productId + "'"));
}

double ReceiptsFixture::cost(const std::string& productId) {
    return std::stod(db.scalar("SELECT cost_price FROM products WHERE id = '" + productId + "'"));
}
