#include "reports_hub_fixture.h"

#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_password_dialog.h"
#include "core/admin_auth/admin_password_local_source.h"
#include "core/admin_auth/admin_password_sync_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/documents/report_export_service.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/utils/stored_time.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "features/reports/data/datasources/inventory_valuation_local_datasource.h"
#include "features/reports/data/datasources/low_stock_local_datasource.h"
#include "features/reports/data/datasources/out_of_stock_local_datasource.h"
#include "features/reports/data/datasources/profit_report_local_datasource.h"
#include "features/reports/data/datasources/sales_report_local_datasource.h"
#include "features/reports/data/datasources/stock_adjustment_history_local_datasource.h"
#include "features/reports/data/datasources/stock_movement_local_datasource.h"
#include "features/reports/data/datasources/supplier_purchases_local_datasource.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

using namespace reports;

std::string hoursAgo(int hours) {
    return storedLocalTime(QDateTime::currentDateTime().addSecs(-3600LL * hours)).toStdString();
}

namespace {

template <typename Source>
void registerReport(const std::shared_ptr<DatabaseService>& database) {
    serviceLocator().registerInstance<Source>(std::make_shared<Source>(database));
}

AdminPasswordDialog* openAdminDialog() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<AdminPasswordDialog*>(top); d && d->isVisible()) return d;
        for (auto* d : top->findChildren<AdminPasswordDialog*>())
            if (d->isVisible()) return d;
    }
    return nullptr;
}

}  // namespace

ReportsScreenFixture::ReportsScreenFixture() {
    auto& sl = serviceLocator();
    sl.reset();
    const std::shared_ptr<DatabaseService> database = db.shared();
    sl.registerInstance<DatabaseService>(database);
    registerReport<SalesReportLocalDatasource>(database);
    registerReport<ProfitReportLocalDatasource>(database);
    registerReport<InventoryValuationLocalDatasource>(database);
    registerReport<LowStockLocalDatasource>(database);
    registerReport<OutOfStockLocalDatasource>(database);
    registerReport<StockMovementLocalDatasource>(database);
    registerReport<SupplierPurchasesLocalDatasource>(database);
    registerReport<ReportsStockAdjustmentHistoryLocalDatasource>(database);

    adminStore = std::make_unique<BoxStore>();
    adminStore->setHome(adminDir.path());
    auto source = std::make_shared<AdminPasswordLocalSource>(*adminStore);
    sl.registerInstance<AdminPasswordLocalSource>(source);
    sl.registerInstance<AdminPasswordSyncService>(std::make_shared<AdminPasswordSyncService>());
    sl.registerInstance<AdminAuthCubit>(std::make_shared<AdminAuthCubit>(source, sl.get<AdminPasswordSyncService>()));
    sl.registerInstance<AdminSessionUnlockNotifier>(std::make_shared<AdminSessionUnlockNotifier>());
    TestEnv::wait(sl.get<AdminAuthCubit>()->changePassword(QString::fromLatin1(kAdminPassword)));

    ReportExportService::setLocationChooser([this](const QString& suggested, const QString&) -> std::optional<QString> {
        suggestedNames.append(suggested);
        return nextExport_;
    });
}

ReportsScreenFixture::~ReportsScreenFixture() {
    if (AdminPasswordDialog* dialog = openAdminDialog()) dialog->reject();
    window.reset();
    TestEnv::flushEvents();
    ReportExportService::setLocationChooser({});
    serviceLocator().reset();
}

void ReportsScreenFixture::seedShop() {
    db.exec(
        "INSERT INTO categories(id, name) VALUES (1, 'Dairy'), (2, 'Pantry');"
        "INSERT INTO units(id, name, symbol) VALUES (1, 'Piece', 'pcs');"
        "INSERT INTO suppliers(id, company_name) VALUES ('1001', 'Acme Foods'), ('1002', 'Beta Supply');"
        "INSERT INTO products(id, name, sku, category_id, unit_id, cost_price, selling_price, min_stock, current_stock) VALUES"
        " ('p-milk', 'Milk', 'MLK-1', 1, 1, 2.5, 4, 5, 2.6),"
        " ('p-rice', 'Rice', 'RCE-1', 2, 1, 4, 6, 2, 0),"
        " ('p-soap', 'Soap', 'SOP-1', 2, 1, 1, 2, 1, 0),"
        " ('p-tea', 'Tea', 'TEA-1', 1, 1, 3, 5, 1, 7.6),"
        " ('p-salt', 'Salt', 'SLT-1', 2, 1, 0.5, 1, 3, 1);");
    db.exec(
        "INSERT INTO stock_entries(id, supplier_id, note, received_by, total_items, total_quantity, total_cost, receipt_date) VALUES"
        " ('E-1', '1001', NULL, 'Ali', 1, 5, 12.5, '" +
        hoursAgo(48) +
        "'),"
        " ('E-2', '1002', 'Weekly delivery', 'Ali', 1, 3, 9, '" +
        hoursAgo(25) +
        "');"
        "INSERT INTO stock_entry_items(id, stock_entry_id, product_id, quantity, cost_price, total) VALUES"
        " ('ei-1', 'E-1', 'p-milk', 5, 2.5, 12.5), ('ei-2', 'E-2', 'p-tea', 3, 3, 9);");
    db.exec(
        "INSERT INTO sales(id, total_items, total_quantity, subtotal, total_amount, payment_method, cashier_name, status, created_at) VALUES"
        " ('S-1', 1, 2, 8, 8, 'cash', 'Sara', 'completed', '" +
        hoursAgo(24) +
        "'),"
        " ('S-2', 1, 1, 6, 6, 'card', 'Sara', 'completed', '" +
        hoursAgo(240) +
        "');"
        "INSERT INTO sale_items(id, sale_id, product_id, quantity, selling_price, total, cost_price_at_sale) VALUES"
        " ('si-1', 'S-1', 'p-milk', 2, 4, 8, 2.5), ('si-2', 'S-2', 'p-rice', 1, 6, 6, 4);");
    db.exec(
        "INSERT INTO stock_adjustments(id, reason, total_items, total_quantity, total_inventory_value_change, created_by, status, created_at) VALUES"
        " ('A-1', 'Found', 1, 2.6, 7.8, 'Sara', 'completed', '" +
        hoursAgo(5) +
        "'),"
        " ('A-2', 'Count', 1, 0, 0, 'Sara', 'draft', '" +
        hoursAgo(4) +
        "'),"
        " ('A-3', 'Damaged', 1, -4, -2, 'Omar', 'rejected', '" +
        hoursAgo(3) +
        "');"
        "INSERT INTO stock_adjustment_items(id, stock_adjustment_id, product_id, current_stock, adjustment_quantity, new_stock, cost_price, inventory_value_change) VALUES"
        " ('ai-1', 'A-1', 'p-tea', 5, 2.6, 7.6, 3, 7.8),"
        " ('ai-2', 'A-2', 'p-milk', 2.6, 0, 2.6, 2.5, 0),"
        " ('ai-3', 'A-3', 'p-salt', 5, -4, 1, 0.5, -2);");
}

void ReportsScreenFixture::show(QWidget* widget, QSize size) {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
    window->resize(size);
    window->show();
}

bool ReportsScreenFixture::isAdminDialogOpen() const { return openAdminDialog() != nullptr; }

bool ReportsScreenFixture::answerAdminPassword(const QString& password) {
    AdminPasswordDialog* dialog = nullptr;
    TestEnv::waitUntil([&] { return (dialog = openAdminDialog()) != nullptr; });
    if (!dialog) return false;
    QPointer<AdminPasswordDialog> alive(dialog);
    if (!password.isEmpty()) {
        QLineEdit* edit = dialog->passwordField()->findChild<QLineEdit*>();
        if (!edit) return false;
        edit->setText(password);
        QTest::keyClick(edit, Qt::Key_Return);
        TestEnv::waitUntil([&] {
            return !alive || !alive->isVisible() || (!alive->isBusy() && !alive->errorLabel()->text().isEmpty());
        });
        TestEnv::flushEvents();
    }
    if (alive && alive->isVisible()) alive->reject();
    TestEnv::flushEvents();
    return true;
}

QString ReportsScreenFixture::snackText() const {
    QWidget* current = AppSnackBar::current(window.get());
    if (!current) return {};
    const auto labels = current->findChildren<AppLabel*>();
    return labels.isEmpty() ? QString() : labels.first()->text();
}

void ReportsScreenFixture::chooseExportFile(const QString& fileName) { nextExport_ = exportPath(fileName); }
void ReportsScreenFixture::cancelExportDialog() { nextExport_.reset(); }
QString ReportsScreenFixture::exportPath(const QString& fileName) const {
    return QDir(exportDir.path()).filePath(fileName);
}
