#pragma once

#include "core/storage/box_store.h"
#include "settings_test_fixture.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

class BackupCubit;
class BackupRepository;
class SettingsCubit;
namespace settings {
class SettingsBody;
}

// The settings page over real parts, wired as the application does: the settings state
// holder over a database, a preference file and the local backend; units; the backup
// engine; the administrator lock with a password set.
class SettingsPageFixture : public SettingsFixture {
protected:
    static constexpr const char* kAdminPassword = "shop-admin";

    void SetUp() override;
    void TearDown() override;

    // Opens the page in a shown window once the stored settings have loaded.
    settings::SettingsBody* openPage(QSize size = QSize(1280, 720), bool withBackupCard = true);
    void closePage();
    // Answers the administrator password dialog: with the right password, a wrong one,
    // or by cancelling it. False when none opened.
    enum class Answer { right, wrong, cancel };
    bool answerAdminPassword(Answer answer = Answer::right);
    bool adminPasswordDialogShown() const;
    // The open dialog of that type, if any.
    template <typename D>
    D* openDialog() const {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<D*>(top); d && d->isVisible()) return d;
            for (auto* d : top->findChildren<D*>())
                if (d->isVisible()) return d;
        }
        return nullptr;
    }
    template <typename D>
    D* waitForDialog(int ms = TestEnv::kHungTestMs) const {
        D* found = nullptr;
        TestEnv::waitUntil([&] { return (found = openDialog<D>()) != nullptr; }, ms);
        return found;
    }
    // The texts of the snack bars shown since the page opened.
    QStringList snacks() const;
    void addUnit(const char* name);

    std::shared_ptr<SettingsCubit> settingsCubit;
    std::shared_ptr<BackupRepository> backupRepository;
    std::shared_ptr<BackupCubit> backupCubit;
    QTemporaryDir adminDir;
    std::unique_ptr<BoxStore> adminStore;
    std::unique_ptr<QWidget> window;
    settings::SettingsBody* page = nullptr;
};
