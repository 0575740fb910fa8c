#pragma once

#include "core/state/cubit.h"
#include "features/backup/data/services/backup_file_service.h"
#include "features/backup/presentation/cubit/backup_state.h"
#include "features/settings/data/models/settings_model.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

class BackupPreferences;
class BackupRepository;

// The one holder of the backup feature: runs backups, deletions, exports and restores one
// at a time. The automatic schedule (BackupScheduler) calls checkSchedule.
class BackupCubit : public Cubit<BackupState> {
public:
    using SettingsReader = std::function<BackupSettings()>;
    using StatusSink = std::function<void(const BackupSettings&)>;
    using Clock = std::function<QDateTime()>;
    using SizeSink = std::function<void(double)>;

    // onRestored runs after a successful restore, once the restored preferences are
    // written, so that what was read before (the settings) is read again.
    BackupCubit(std::shared_ptr<BackupRepository> repository, SettingsReader readBackupSettings,
                StatusSink onBackupStatus, std::function<void()> onRestored = nullptr, Clock now = nullptr,
                QObject* parent = nullptr);
    ~BackupCubit() override;

    // Copies the preferences into every backup, export and safety copy, and brings a
    // restored database's preferences back.
    void setPreferences(std::shared_ptr<BackupPreferences> preferences);
    // Takes the live database's size (MB) each time the history is read; nothing else of
    // the settings goes with it.
    void setDatabaseSizeSink(SizeSink onDatabaseSize);

    bool isBackupDue(const BackupSettings& settings) const;
    // The reminder is on, no backup was made in the last seven days and no automatic one
    // is about to run.
    bool needsReminder() const;

    QCoro::Task<> createManualBackup();
    QCoro::Task<> loadHistory();
    QCoro::Task<> deleteBackup(BackupHistoryEntry entry);
    QCoro::Task<> exportDatabase(QString destinationPath);
    // Ends with the state's message too; answers the outcome for the user to read.
    QCoro::Task<RestoreReport> importDatabase(QString sourcePath);
    // The backup at path as the user knows it: its file name and when it was made (its
    // listed time, else the file's).
    std::pair<QString, QDateTime> describeBackup(const QString& path) const;
    QCoro::Task<BackupValidationResult> validateImportCandidate(QString filePath);
    QString buildExportFileName() const;
    QCoro::Task<bool> checkFolderExists(QString folderPath);
    QString resolveFolder(const QString& folderSetting) const;
    void dismissMessages();

    // One look at the schedule: an automatic backup when it is on and due.
    QCoro::Task<> checkSchedule();

private:
    QCoro::Task<> createBackup(BackupType type);
    // Without a time, the last backup is the newest listed one (the settings' when none is).
    QCoro::Task<> refreshStatus(BackupSettings settings, std::optional<QDateTime> lastBackup);
    bool begin(BackupOperation operation);
    QCoro::Task<> refreshDatabaseSize();
    QCoro::Task<> storePreferences();

    std::shared_ptr<BackupRepository> repository_;
    SettingsReader readBackupSettings_;
    StatusSink onBackupStatus_;
    SizeSink onDatabaseSize_;
    std::function<void()> onRestored_;
    Clock now_;
    std::shared_ptr<BackupPreferences> preferences_;
};
