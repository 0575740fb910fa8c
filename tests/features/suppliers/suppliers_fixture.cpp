#include "suppliers_fixture.h"

#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_password_local_source.h"
#include "core/admin_auth/admin_password_sync_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "support/test_env.h"

#include <QCoreApplication>

SuppliersFixture::SuppliersFixture() : datasource(std::make_shared<SupplierLocalDatasource>(db.shared())) {
    auto& sl = serviceLocator();
    sl.reset();
    sl.registerInstance<SupplierLocalDatasource>(datasource);
    adminLock.install();
}

SuppliersFixture::~SuppliersFixture() {
    TestEnv::flushEvents();
    serviceLocator().reset();
}

SupplierModel SuppliersFixture::supplier(const QString& id, const QString& name, const QString& phone,
                                         const QString& email, const QDateTime& time) {
    SupplierModel s;
    s.id = id;
    s.companyName = name;
    s.phone = phone;
    s.email = email;
    s.address = QStringLiteral("1 Harbour Road");
    s.createdAt = time;
    s.updatedAt = time;
    return s;
}

void SuppliersFixture::store(const SupplierModel& s) {
    const auto result = TestEnv::wait(datasource->addSupplier(s));
    ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
}

void SuppliersFixture::addReceiptFor(const std::string& supplierId) {
    db.exec("INSERT INTO stock_entries (id, supplier_id) VALUES ('r-" + supplierId + "', '" + supplierId + "')");
}
