#include "support/test_admin_lock.h"

#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_password_dialog.h"
#include "core/admin_auth/admin_password_local_source.h"
#include "core/admin_auth/admin_password_sync_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "support/test_env.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

void TestAdminLock::install() {
    auto& sl = serviceLocator();
    store_.setHome(dir_.path());
    auto source = std::make_shared<AdminPasswordLocalSource>(store_);
    sl.registerInstance<AdminPasswordLocalSource>(source);
    sl.registerInstance<AdminPasswordSyncService>(std::make_shared<AdminPasswordSyncService>());
    sl.registerInstance<AdminAuthCubit>(std::make_shared<AdminAuthCubit>(source, sl.get<AdminPasswordSyncService>()));
    sl.registerInstance<AdminSessionUnlockNotifier>(std::make_shared<AdminSessionUnlockNotifier>());
    TestEnv::wait(sl.get<AdminAuthCubit>()->changePassword(QString::fromLatin1(kPassword)));
}

AdminPasswordDialog* TestAdminLock::waitForDialog() {
    AdminPasswordDialog* dialog = nullptr;
    TestEnv::waitUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<AdminPasswordDialog*>(top); d && d->isVisible()) dialog = d;
            for (auto* d : top->findChildren<AdminPasswordDialog*>())
                if (d->isVisible()) dialog = d;
        }
        return dialog != nullptr;
    });
    return dialog;
}

bool TestAdminLock::answer(bool give, const QString& password) {
    AdminPasswordDialog* dialog = waitForDialog();
    if (!dialog) return false;
    if (!give) {
        dialog->reject();
        TestEnv::flushEvents();
        return true;
    }
    QLineEdit* edit = dialog->passwordField()->findChild<QLineEdit*>();
    if (!edit) return false;
    QPointer<AdminPasswordDialog> alive(dialog);
    edit->setText(password);
    QTest::keyClick(edit, Qt::Key_Return);
    // the check runs off the UI thread: wait for its verdict, not for a time
    TestEnv::waitUntil(
        [&] { return !alive || !alive->isVisible() || (!alive->isBusy() && !alive->errorLabel()->text().isEmpty()); });
    TestEnv::flushEvents();
    return true;
}
