#include "settings_page_fixture.h"

#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_password_dialog.h"
#include "core/admin_auth/admin_password_local_source.h"
#include "core/admin_auth/admin_password_sync_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_snack_bar.h"
#include "features/backup/data/datasources/backup_local_datasource.h"
#include "features/backup/data/repositories/backup_repository.h"
#include "features/backup/data/services/backup_file_service.h"
#include "features/backup/presentation/cubit/backup_cubit.h"
#include "features/backup/presentation/cubit/settings_backup_cubit.h"
#include "features/backup/presentation/dialogs/backup_progress_dialog.h"
#include "features/backup/presentation/sections/backup_section.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "features/settings/presentation/screens/settings_body.h"
#include "features/unit/data/datasources/unit_local_datasource.h"
#include "support/seconds_apart_clock.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

void SettingsPageFixture::SetUp() {
    SettingsFixture::SetUp();
    auto& sl = serviceLocator();
    sl.reset();
    settingsCubit = std::make_shared<SettingsCubit>(theme, preferences, repository);
    TestEnv::waitUntil([this] { return settingsCubit->loadStatus() != SettingsCubit::LoadStatus::loading; });
    sl.registerInstance<SettingsCubit>(settingsCubit);
    sl.registerInstance<UnitLocalDatasource>(std::make_shared<UnitLocalDatasource>(database.shared()));
    backupRepository = std::make_shared<BackupRepository>(
        database.shared(), std::make_shared<BackupLocalDatasource>(database.shared()),
        std::make_shared<BackupFileService>(), dir.filePath(QStringLiteral("cache")));
    backupRepository->setClock(secondsApartClock());
    backupCubit = makeSettingsBackupCubit(backupRepository, settingsCubit);
    sl.registerInstance<BackupCubit>(backupCubit);

    adminStore = std::make_unique<BoxStore>();
    adminStore->setHome(adminDir.path());
    auto source = std::make_shared<AdminPasswordLocalSource>(*adminStore);
    sl.registerInstance<AdminPasswordLocalSource>(source);
    sl.registerInstance<AdminPasswordSyncService>(std::make_shared<AdminPasswordSyncService>());
    sl.registerInstance<AdminAuthCubit>(std::make_shared<AdminAuthCubit>(source, sl.get<AdminPasswordSyncService>()));
    sl.registerInstance<AdminSessionUnlockNotifier>(std::make_shared<AdminSessionUnlockNotifier>());
    TestEnv::wait(sl.get<AdminAuthCubit>()->changePassword(QString::fromLatin1(kAdminPassword)));
}

void SettingsPageFixture::TearDown() {
    closePage();
    backup::BackupProgressDialog::dismiss();
    TestEnv::flushEvents();
    if (backupCubit) backupCubit->close();
    if (settingsCubit) settingsCubit->close();
    serviceLocator().reset();
    backupCubit.reset();
    settingsCubit.reset();
    backupRepository.reset();
    if (Localization::instance().locale() != QLatin1String("en"))
        Localization::instance().setLocale(QStringLiteral("en"));
    if (AppTheme::isDark()) AppTheme::apply(false, false);
    SettingsFixture::TearDown();
}

settings::SettingsBody* SettingsPageFixture::openPage(QSize size, bool withBackupCard) {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    page =
        new settings::SettingsBody(withBackupCard ? settings::SettingsBody::BackupCardFactory(&backup::makeBackupCard)
                                                  : settings::SettingsBody::BackupCardFactory(),
                                   {}, window.get());
    layout->addWidget(page);
    window->resize(size);
    window->show();
    TestEnv::flushEvents();
    return page;
}

void SettingsPageFixture::closePage() {
    window.reset();
    page = nullptr;
    TestEnv::flushEvents();
}

QStringList SettingsPageFixture::snacks() const { return window ? AppSnackBar::shown(window.get()) : QStringList(); }

bool SettingsPageFixture::adminPasswordDialogShown() const { return openDialog<AdminPasswordDialog>() != nullptr; }

bool SettingsPageFixture::answerAdminPassword(Answer answer) {
    AdminPasswordDialog* dialog = waitForDialog<AdminPasswordDialog>();
    if (!dialog) return false;
    if (answer == Answer::cancel) {
        dialog->reject();
        TestEnv::flushEvents();
        return true;
    }
    QLineEdit* edit = dialog->passwordField()->findChild<QLineEdit*>();
    if (!edit) return false;
    edit->setText(answer == Answer::right ? QString::fromLatin1(kAdminPassword) : QStringLiteral("not-it"));
    QTest::keyClick(edit, Qt::Key_Return);
    if (answer == Answer::wrong) {
        TestEnv::waitUntil([dialog] { return !dialog->isBusy(); });
        dialog->reject();
    } else {
        // the password is checked off the UI thread: wait for the dialog to go
        QPointer<AdminPasswordDialog> alive(dialog);
        TestEnv::waitUntil([&] { return !alive || !alive->isVisible(); });
    }
    TestEnv::flushEvents();
    return true;
}

void SettingsPageFixture::addUnit(const char* name) {
    database.exec(std::string("INSERT INTO units (name, symbol) VALUES ('") + name + "', '" + name + "')");
}
