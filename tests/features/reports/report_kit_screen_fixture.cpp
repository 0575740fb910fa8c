#include "report_kit_screen_fixture.h"

#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_password_dialog.h"
#include "core/admin_auth/admin_password_local_source.h"
#include "core/admin_auth/admin_password_sync_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/documents/report_export_service.h"
#include "core/documents/report_print_service.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "features/reports/data/datasources/profit_report_local_datasource.h"
#include "features/reports/data/datasources/sales_report_local_datasource.h"
#include "features/reports/presentation/cubit/profit_report_cubit.h"
#include "features/reports/presentation/cubit/sales_report_cubit.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

using namespace reports;

ReportScreenFixture::ReportScreenFixture() {
    auto& sl = serviceLocator();
    adminStore = std::make_unique<BoxStore>();
    adminStore->setHome(adminDir.path());
    auto source = std::make_shared<AdminPasswordLocalSource>(*adminStore);
    sl.registerInstance<AdminPasswordLocalSource>(source);
    sl.registerInstance<AdminPasswordSyncService>(std::make_shared<AdminPasswordSyncService>());
    sl.registerInstance<AdminAuthCubit>(std::make_shared<AdminAuthCubit>(source, sl.get<AdminPasswordSyncService>()));
    sl.registerInstance<AdminSessionUnlockNotifier>(std::make_shared<AdminSessionUnlockNotifier>());
    TestEnv::wait(sl.get<AdminAuthCubit>()->changePassword(QString::fromLatin1(kAdminPassword)));
    saveTo(std::nullopt);
    ReportPrintService::setDialogOverride([] { return std::optional<QString>(); });
}

ReportScreenFixture::~ReportScreenFixture() {
    window.reset();
    TestEnv::flushEvents();
    ReportExportService::setLocationChooser({});
    ReportPrintService::setDialogOverride({});
    serviceLocator().reset();
}

std::shared_ptr<SalesReportCubit> ReportScreenFixture::salesCubit() {
    auto datasource = std::make_shared<SalesReportLocalDatasource>(db.shared());
    return std::make_shared<SalesReportCubit>(datasource, clock());
}

std::shared_ptr<ProfitReportCubit> ReportScreenFixture::profitCubit() {
    auto datasource = std::make_shared<ProfitReportLocalDatasource>(db.shared());
    return std::make_shared<ProfitReportCubit>(datasource, clock());
}

void ReportScreenFixture::seedOneSale() {
    addProduct("p1", "Sparkling water", std::string("SW-1"), 1, 6, 40);
    addSale("S-2025-0001", "2025-03-04 10:15:00", 100, 0, 14, "completed", "cash", "Mona");
    addSaleLine("S-2025-0001", "p1", 10, 6);
}

void ReportScreenFixture::unlock() { serviceLocator().get<AdminSessionUnlockNotifier>()->unlock(); }

void ReportScreenFixture::lock() { serviceLocator().get<AdminSessionUnlockNotifier>()->lock(); }

bool ReportScreenFixture::answerPassword(bool give) {
    AdminPasswordDialog* dialog = nullptr;
    TestEnv::waitUntil([&] {
        for (AdminPasswordDialog* d : window->findChildren<AdminPasswordDialog*>())
            if (d->isVisible()) dialog = d;
        return dialog != nullptr;
    });
    if (!dialog) return false;
    if (!give) {
        dialog->reject();
    } else {
        QLineEdit* edit = dialog->passwordField()->findChild<QLineEdit*>();
        edit->setText(QString::fromLatin1(kAdminPassword));
        QTest::keyClick(edit, Qt::Key_Return);
        // the password is checked off the UI thread: wait for the dialog to go
        QPointer<AdminPasswordDialog> alive(dialog);
        TestEnv::waitUntil([&] { return !alive || !alive->isVisible(); });
    }
    TestEnv::flushEvents();
    return true;
}

QString ReportScreenFixture::snackText() const {
    QWidget* current = AppSnackBar::current(window.get());
    if (!current) return {};
    const auto labels = current->findChildren<AppLabel*>();
    return labels.isEmpty() ? QString() : labels.first()->text();
}

void ReportScreenFixture::saveTo(std::optional<QString> path) {
    ReportExportService::setLocationChooser([this, path](const QString& name, const QString&) {
        suggested = name;
        ++saveAsked;
        return path;
    });
}

void ReportScreenFixture::mount(QWidget* screen, int width, int height) {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    window->resize(width, height);
    window->show();
    TestEnv::flushEvents();
}
