#include "features/backup/presentation/cubit/backup_cubit.h"

#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/state/effective_settings.h"
#include "core/state/settled.h"
#include "features/backup/data/repositories/backup_repository.h"
#include "features/backup/data/services/backup_preferences.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr double kStorageBudgetBytes = 524288000.0;  // 500 MiB

}  // namespace

BackupCubit::BackupCubit(std::shared_ptr<BackupRepository> repository, SettingsReader readBackupSettings,
                         StatusSink onBackupStatus, std::function<void()> onRestored, Clock now, QObject* parent)
    : Cubit<BackupState>(BackupState{}, parent),
      repository_(std::move(repository)),
      readBackupSettings_(std::move(readBackupSettings)),
      onBackupStatus_(std::move(onBackupStatus)),
      onRestored_(std::move(onRestored)),
      now_(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); })) {}

BackupCubit::~BackupCubit() = default;

void BackupCubit::setPreferences(std::shared_ptr<BackupPreferences> preferences) {
    preferences_ = std::move(preferences);
}

void BackupCubit::setDatabaseSizeSink(SizeSink onDatabaseSize) { onDatabaseSize_ = std::move(onDatabaseSize); }

QCoro::Task<> BackupCubit::refreshDatabaseSize() {
    if (!onDatabaseSize_) co_return;
    auto alive = lifeGuard();
    auto repository = repository_;
    auto reading = settled(repository->liveDatabaseSizeMb());
    const auto size = co_await reading;
    if (!*alive) co_return;
    if (size.isSuccess())
        onDatabaseSize_(size.data());
    else
        DebugLogger::log(QStringLiteral("BackupCubit.refreshDatabaseSize: ") + size.error().message);
}

QCoro::Task<> BackupCubit::storePreferences() {
    auto preferences = preferences_;
    if (!preferences) co_return;
    const VoidResult stored = co_await preferences->store();
    // A copy without the settings still holds every sale: it goes ahead.
    if (stored.isFailure())
        DebugLogger::log(QStringLiteral("BackupCubit.storePreferences failed: ") + stored.error().message);
}

bool BackupCubit::needsReminder() const {
    if (!EffectiveSettings::current().backupReminder) return false;
    const BackupSettings settings = readBackupSettings_();
    if (settings.automaticBackup && isBackupDue(settings)) return false;
    constexpr qint64 kWeekSeconds = 7 * 24 * 3600;
    return !settings.lastBackup.isValid() || settings.lastBackup.secsTo(now_()) >= kWeekSeconds;
}

bool BackupCubit::isBackupDue(const BackupSettings& settings) const {
    const QDateTime now = now_();
    const QStringList parts = settings.backupTime.split(QLatin1Char(':'));
    bool ok = false;
    int hour = parts.value(0).trimmed().toInt(&ok);
    if (!ok) hour = 20;
    int minute = parts.size() > 1 ? parts.at(1).trimmed().toInt(&ok) : 0;
    if (!ok) minute = 0;

    // Out-of-range values roll over as calendar arithmetic does.
    auto at = [&](QDate day) { return QDateTime(day, QTime(0, 0)).addSecs(qint64(hour) * 3600 + qint64(minute) * 60); };
    QDateTime slot;
    switch (settings.frequency) {
    case BackupFrequency::daily:
    case BackupFrequency::weekly:
        slot = at(now.date());
        if (slot > now) slot = slot.addSecs(-24 * 3600);
        if (settings.frequency == BackupFrequency::weekly)
            while (slot.date().dayOfWeek() != Qt::Monday) slot = slot.addSecs(-24 * 3600);
        break;
    case BackupFrequency::monthly: {
        const QDate first(now.date().year(), now.date().month(), 1);
        slot = at(first);
        if (slot > now) slot = at(first.addMonths(-1));
        break;
    }
    }
    return settings.lastBackup < slot;
}

bool BackupCubit::begin(BackupOperation operation) {
    if (isClosed() || state().operation != BackupOperation::none) return false;
    emit(state().copyWith({.operation = operation, .clearMessages = true}));
    return true;
}

QCoro::Task<> BackupCubit::createManualBackup() { return createBackup(BackupType::manual); }

QCoro::Task<> BackupCubit::createBackup(BackupType type) {
    if (!begin(BackupOperation::creating)) co_return;
    auto alive = lifeGuard();
    auto repository = repository_;
    const BackupSettings settings = readBackupSettings_();
    co_await storePreferences();
    if (!*alive) co_return;
    const auto result = co_await repository->createBackup(settings.backupFolder, settings.compressionEnabled,
                                                          settings.retentionPolicy, type);
    if (!*alive) co_return;
    if (result.isFailure()) {
        emit(state().copyWith({.operation = BackupOperation::none, .errorMessage = result.error().message}));
        co_return;
    }
    co_await refreshStatus(settings, result.data().createdAt);
    if (!*alive) co_return;
    const QString typeText =
        trKey(type == BackupType::automatic ? "settings.backup.automatic" : "settings.backup.manual");
    emit(state().copyWith({.operation = BackupOperation::none,
                           .successMessage = trKey("settings.backup.backupCompletedSuccess", {{"type", typeText}})}));
}

QCoro::Task<> BackupCubit::refreshStatus(BackupSettings settings, std::optional<QDateTime> lastBackup) {
    auto alive = lifeGuard();
    auto repository = repository_;
    auto reading = settled(repository->getHistory());
    const auto history = co_await reading;
    if (!*alive) co_return;
    const QList<BackupHistoryEntry> entries = history.isSuccess() ? history.data() : state().history;
    double totalBytes = 0;
    for (const BackupHistoryEntry& entry : entries) totalBytes += static_cast<double>(entry.sizeBytes);
    const double usage = std::clamp(totalBytes / kStorageBudgetBytes * 100.0, 0.0, 100.0);
    emit(state().copyWith({.history = entries}));
    auto sizing = settled(repository->liveDatabaseSizeMb());
    const auto size = co_await sizing;
    if (!*alive) co_return;
    const double sizeMb = size.isSuccess() ? size.data() : settings.databaseSizeMb;
    if (!lastBackup) {
        lastBackup = settings.lastBackup;
        // Newest first; a restore's safety copy says nothing of when the data was last saved.
        for (const BackupHistoryEntry& entry : entries) {
            if (entry.isSafetyCopy()) continue;
            lastBackup = entry.createdAt;
            break;
        }
    }
    if (onBackupStatus_)
        onBackupStatus_(settings.copyWith({.databaseSizeMb = sizeMb,
                                           .lastBackup = *lastBackup,
                                           .storageUsagePercent = usage,
                                           .backupCount = static_cast<int>(entries.size())}));
}

QCoro::Task<> BackupCubit::loadHistory() {
    if (isClosed()) co_return;
    auto alive = lifeGuard();
    auto repository = repository_;
    emit(state().copyWith({.isLoadingHistory = true, .clearMessages = true}));
    co_await refreshDatabaseSize();
    if (!*alive) co_return;
    const BackupSettings settings = readBackupSettings_ ? readBackupSettings_() : BackupSettings{};
    auto recording = settled(repository->recordUnlistedBackups(settings.backupFolder));
    const auto recorded = co_await recording;
    if (!*alive) co_return;
    // The list still shows what is recorded; the reading below says what is wrong.
    if (recorded.isFailure())
        DebugLogger::log(QStringLiteral("BackupCubit.loadHistory: unlisted backups not recorded: ") +
                         recorded.error().message);
    auto reading = settled(repository->getHistory());
    const auto result = co_await reading;
    if (!*alive) co_return;
    if (result.isSuccess()) {
        emit(state().copyWith({.history = result.data(), .isLoadingHistory = false}));
    } else {
        emit(state().copyWith({.isLoadingHistory = false, .errorMessage = result.error().message}));
        co_return;
    }
    // Rows added for found backups change the counters and perhaps the last backup's time.
    if (recorded.isSuccess() && recorded.data() > 0) co_await refreshStatus(settings, std::nullopt);
}

QCoro::Task<> BackupCubit::deleteBackup(BackupHistoryEntry entry) {
    if (!begin(BackupOperation::deleting)) co_return;
    auto alive = lifeGuard();
    auto repository = repository_;
    const QString folder = readBackupSettings_ ? readBackupSettings_().backupFolder : QString();
    auto deleting = settled(repository->deleteBackup(entry, folder));
    const auto result = co_await deleting;
    if (!*alive) co_return;
    if (result.isFailure()) {
        emit(state().copyWith({.operation = BackupOperation::none, .errorMessage = result.error().message}));
        co_return;
    }
    co_await loadHistory();
    if (!*alive) co_return;
    emit(state().copyWith(
        {.operation = BackupOperation::none, .successMessage = trKey("settings.backup.backupDeletedSuccess")}));
}

QCoro::Task<> BackupCubit::exportDatabase(QString destinationPath) {
    if (!begin(BackupOperation::exporting)) co_return;
    auto alive = lifeGuard();
    auto repository = repository_;
    if (repository->isLiveDatabasePath(destinationPath)) {
        emit(state().copyWith(
            {.operation = BackupOperation::none, .errorMessage = trKey("settings.backup.exportOntoLiveDatabase")}));
        co_return;
    }
    co_await storePreferences();
    if (!*alive) co_return;
    const auto result = co_await repository->exportDatabase(destinationPath);
    if (!*alive) co_return;
    if (result.isFailure()) {
        emit(state().copyWith({.operation = BackupOperation::none, .errorMessage = result.error().message}));
    } else {
        emit(state().copyWith(
            {.operation = BackupOperation::none, .successMessage = trKey("settings.backup.exportCompletedSuccess")}));
    }
}

std::pair<QString, QDateTime> BackupCubit::describeBackup(const QString& path) const {
    const QFileInfo file(path);
    for (const BackupHistoryEntry& entry : state().history)
        if (entry.filePath == path) return {file.fileName(), entry.createdAt};
    return {file.fileName(), file.lastModified()};
}

QCoro::Task<RestoreReport> BackupCubit::importDatabase(QString sourcePath) {
    RestoreReport report;  // no title: nothing to tell (busy, or the page went away)
    if (!begin(BackupOperation::importing)) co_return report;
    auto alive = lifeGuard();
    auto repository = repository_;
    const std::pair<QString, QDateTime> described = describeBackup(sourcePath);
    // The backups listed now stay listed: their files outlive the database being replaced.
    auto reading = settled(repository->getHistory());
    const auto listed = co_await reading;
    if (!*alive) co_return report;
    co_await storePreferences();  // into the safety copy
    if (!*alive) co_return report;
    const auto result = co_await repository->importDatabase(sourcePath);
    if (!*alive) co_return report;
    if (result.isFailure()) {
        const ApiErrorModel& error = result.error();
        report.title = trKey("settings.backup.restoreFailedTitle");
        report.message = error.kind.is(BackupRepository::RestoreFailure::lockedNothingChanged)
                             ? trKey("settings.backup.restoreLockedNothingChanged")
                             : error.message;
        emit(state().copyWith({.operation = BackupOperation::none, .errorMessage = report.message}));
        co_return report;
    }
    const QString safetyCopy = result.data();
    QList<BackupHistoryEntry> keep = listed.isSuccess() ? listed.data() : QList<BackupHistoryEntry>{};
    // The safety copy is listed with the backups, so it can be restored like one.
    if (!safetyCopy.isEmpty()) keep.append(repository->safetyCopyEntry(safetyCopy));
    const auto kept = co_await repository->keepEntries(keep);
    if (!*alive) co_return report;
    if (kept.isFailure()) DebugLogger::log(QStringLiteral("BackupCubit.importDatabase: ") + kept.error().message);
    // The list and the counters follow the restored database; the status goes to the
    // preferences before the restored ones are laid over them.
    const BackupSettings current = readBackupSettings_ ? readBackupSettings_() : BackupSettings{};
    co_await refreshStatus(current, std::nullopt);
    if (!*alive) co_return report;
    auto preferences = preferences_;
    if (preferences) {
        const auto restored = co_await preferences->restore();
        if (!*alive) co_return report;
        if (restored.isFailure())
            DebugLogger::log(QStringLiteral("BackupCubit.importDatabase: the settings were not restored: ") +
                             restored.error().message);
    }
    if (onRestored_) onRestored_();
    const QVariantMap args{{QStringLiteral("fileName"), described.first},
                           {QStringLiteral("date"), DateTimeFormat::dateTime(described.second)},
                           {QStringLiteral("path"), QDir::toNativeSeparators(safetyCopy)}};
    report = RestoreReport{.restored = true,
                           .title = trKey("settings.backup.restoreDoneTitle"),
                           .message = trKey(safetyCopy.isEmpty() ? "settings.backup.restoreDoneMessage"
                                                                 : "settings.backup.restoreDoneWithSafetyCopy",
                                            args)};
    emit(state().copyWith(
        {.operation = BackupOperation::none, .successMessage = trKey("settings.backup.importCompletedSuccess")}));
    co_return report;
}

QCoro::Task<BackupValidationResult> BackupCubit::validateImportCandidate(QString filePath) {
    auto repository = repository_;
    co_return co_await repository->validate(filePath, filePath.toLower().endsWith(QLatin1String(".gz")));
}

QString BackupCubit::buildExportFileName() const {
    return QStringLiteral("inventory_export_") + BackupRepository::timestampStampForExport(now_()) +
           QStringLiteral(".db");
}

QCoro::Task<bool> BackupCubit::checkFolderExists(QString folderPath) {
    auto repository = repository_;
    const auto result = co_await repository->folderExists(folderPath);
    co_return result.isSuccess() && result.data();
}

QString BackupCubit::resolveFolder(const QString& folderSetting) const {
    return repository_->resolveBackupFolder(folderSetting);
}

void BackupCubit::dismissMessages() {
    if (!isClosed()) emit(state().copyWith({.clearMessages = true}));
}

QCoro::Task<> BackupCubit::checkSchedule() {
    if (isClosed() || state().operation != BackupOperation::none || !readBackupSettings_) co_return;
    const BackupSettings settings = readBackupSettings_();
    if (!settings.automaticBackup || !isBackupDue(settings)) co_return;
    auto alive = lifeGuard();
    auto repository = repository_;
    const auto prepared = co_await repository->prepareFolder(settings.backupFolder);
    if (!*alive || prepared.isFailure()) co_return;
    co_await createBackup(BackupType::automatic);
}
