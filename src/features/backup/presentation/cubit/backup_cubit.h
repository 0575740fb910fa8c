#pragma once

#include "core/state/cubit.h"
#include "features/backup/data/services/backup_file_service.h"
#include "features/backup/presentation/cubit/backup_state.h"
#include "features/settings/data/models/settings_model.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <functional>
#include <memory>

class BackupRepository;
class QTimer;

// The one holder of the backup feature: runs backups, deletions, exports and restores one
// at a time and owns the automatic schedule, a 60-second timer.
class BackupCubit : public Cubit<BackupState> {
public:
    using SettingsReader = std::function<BackupSettings()>;
    using StatusSink = std::function<void(const BackupSettings&)>;
    using Clock = std::function<QDateTime()>;

    // onRestored runs after a successful restore, so that what was read from the old
    // database (the settings) is read again.
    BackupCubit(std::shared_ptr<BackupRepository> repository, SettingsReader readBackupSettings,
                StatusSink onBackupStatus, std::function<void()> onRestored = nullptr, Clock now = nullptr,
                QObject* parent = nullptr);
    ~BackupCubit() override;

    void startScheduler();
    bool isBackupDue(const BackupSettings& settings) const;

    QCoro::Task<> createManualBackup();
    QCoro::Task<> loadHistory();
    QCoro::Task<> deleteBackup(BackupHistoryEntry entry);
    QCoro::Task<> exportDatabase(QString destinationPath);
    QCoro::Task<> importDatabase(QString sourcePath);
    QCoro::Task<BackupValidationResult> validateImportCandidate(QString filePath);
    QString buildExportFileName() const;
    QCoro::Task<bool> checkFolderExists(QString folderPath);
    QString resolveFolder(const QString& folderSetting) const;
    void dismissMessages();

    // One tick of the schedule (the timer calls it every 60 seconds).
    QCoro::Task<> checkSchedule();

protected:
    void onClose() override;

private:
    QCoro::Task<> createBackup(BackupType type);
    QCoro::Task<> refreshStatus(BackupSettings settings, QDateTime lastBackup);
    bool begin(BackupOperation operation);

    std::shared_ptr<BackupRepository> repository_;
    SettingsReader readBackupSettings_;
    StatusSink onBackupStatus_;
    std::function<void()> onRestored_;
    Clock now_;
    QTimer* timer_ = nullptr;
};
