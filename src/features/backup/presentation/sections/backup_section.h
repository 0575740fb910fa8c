#pragma once

#include "features/backup/presentation/cubit/backup_state.h"
#include "features/backup/presentation/services/backup_dialog_service.h"
#include "features/settings/data/models/settings_model.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppButton;
class AppIconButton;
class AppLabel;
class BackupCubit;
class MaterialIconView;
class PrimaryButton;
class ProgressSpinner;
class QGraphicsOpacityEffect;
class SecondaryButton;
class SettingsCubit;

namespace settings {
class ResponsiveRow;
class SettingsDropdown;
class SettingsSwitchTile;
class SettingsTextField;
}  // namespace settings

namespace backup {

class BackupHistoryCard;
class BackupInformationCard;

// The backup time as the schedule reads it: hour before ":" (20 when unreadable), minute
// after it (0 when missing or unreadable).
std::pair<int, int> readBackupTime(const QString& text);
// "20:00" -> "08:00 PM".
QString format12Hour(const QString& text);

// The backup time shown on a 12-hour clock; a tap opens the time picker.
class TimeField : public QWidget {
    Q_OBJECT
public:
    TimeField(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);

    void setTime(const QString& backupTime);
    QString shownText() const;
    QAbstractButton* tapTarget() const { return button_; }

private:
    QAbstractButton* button_;
    AppLabel* text_;
};

// Whether the resolved backup folder exists (or is being checked).
class FolderStatusLine : public QWidget {
    Q_OBJECT
public:
    explicit FolderStatusLine(QWidget* parent = nullptr);

    void setStatus(const std::optional<QString>& path, bool checking, std::optional<bool> exists);
    QString text() const;
    bool isChecking() const { return checking_; }

private:
    ProgressSpinner* spinner_;
    MaterialIconView* icon_;
    AppLabel* text_;
    bool checking_ = false;
};

// The backup card: the backup settings (held until the page's Save), the database's
// health, the four actions behind the administrator password, and the backup history,
// whose rows restore or delete their backup behind it too.
class BackupSection : public QWidget {
    Q_OBJECT
public:
    BackupSection(BackupSettings settings, std::function<void(BackupSettings)> onChanged,
                  std::shared_ptr<BackupCubit> cubit, QWidget* parent = nullptr);
    ~BackupSection() override;

    void setSettings(const BackupSettings& settings);

    QCoro::Task<> createManualBackup();
    QCoro::Task<> exportDatabase();
    QCoro::Task<> importDatabase();
    // A listed backup, through the same steps as an imported file.
    QCoro::Task<> restoreBackup(BackupHistoryEntry entry);
    QCoro::Task<> deleteBackup(BackupHistoryEntry entry);
    QCoro::Task<> pickTime();
    QCoro::Task<> browseFolder();

    bool isBusy() const;
    settings::SettingsSwitchTile* automaticBackup() const { return automatic_; }
    settings::SettingsDropdown* frequency() const { return frequency_; }
    TimeField* timeField() const { return time_; }
    settings::SettingsTextField* folderField() const { return folder_; }
    SecondaryButton* browseButton() const { return browse_; }
    FolderStatusLine* folderStatus() const { return status_; }
    settings::SettingsDropdown* retention() const { return retention_; }
    settings::SettingsSwitchTile* compression() const { return compression_; }
    PrimaryButton* createButton() const { return create_; }
    SecondaryButton* exportButton() const { return export_; }
    SecondaryButton* importButton() const { return import_; }
    AppIconButton* refreshButton() const { return refresh_; }
    BackupHistoryCard* history() const { return history_; }
    BackupInformationCard* information() const { return information_; }
    settings::ResponsiveRow* split() const { return split_; }
    // Folder checks started so far.
    int folderChecks() const { return folderChecks_; }

private:
    void render();
    void change(BackupSettings next) {
        if (onChanged_) onChanged_(std::move(next));
    }
    QCoro::Task<> checkFolder();
    QCoro::Task<> restoreFrom(QString path);

    BackupSettings settings_;
    std::function<void(BackupSettings)> onChanged_;
    std::shared_ptr<BackupCubit> cubit_;
    BackupDialogService dialogService_;
    BackupState previous_;
    std::optional<QString> resolvedFolder_;
    bool checkingFolder_ = false;
    std::optional<bool> folderExists_;
    int folderChecks_ = 0;

    settings::SettingsSwitchTile* automatic_;
    settings::SettingsDropdown* frequency_;
    TimeField* time_;
    settings::SettingsTextField* folder_;
    SecondaryButton* browse_;
    FolderStatusLine* status_;
    settings::SettingsDropdown* retention_;
    settings::SettingsSwitchTile* compression_;
    PrimaryButton* create_;
    SecondaryButton* export_;
    SecondaryButton* import_;
    QList<QGraphicsOpacityEffect*> actionFades_;
    AppIconButton* refresh_;
    ProgressSpinner* refreshSpinner_;
    BackupHistoryCard* history_;
    BackupInformationCard* information_;
    settings::ResponsiveRow* split_;
};

// The backup card over the held settings, for the settings page: edits go to
// SettingsCubit::updateBackup, actions to the process's BackupCubit.
QWidget* makeBackupCard(std::shared_ptr<SettingsCubit> settings);

}  // namespace backup
