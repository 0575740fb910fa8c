#include "features/backup/data/services/backup_preferences.h"

#include "core/database/database_service.h"
#include "core/localization/localization.h"
#include "core/storage/theme_preference_service.h"
#include "features/settings/data/services/default_settings.h"
#include "features/settings/data/services/settings_preferences_service.h"

#include <QCoro/QCoroFuture>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <utility>

namespace {

using Rows = QList<std::pair<QString, QString>>;

}  // namespace

BackupPreferences::BackupPreferences(std::shared_ptr<DatabaseService> database,
                                     std::shared_ptr<SettingsPreferencesService> settings,
                                     std::shared_ptr<ThemePreferenceService> theme)
    : database_(std::move(database)), settings_(std::move(settings)), theme_(std::move(theme)) {}

QCoro::Task<VoidResult> BackupPreferences::store() {
    Rows rows;
    try {
        rows = settings_->settingsTexts();
        rows.append(
            {QString::fromLatin1(ThemePreferenceService::kKey), ThemeModeOptions::name(theme_->getThemeMode())});
        const QString locale = Localization::instance().locale();
        if (!locale.isEmpty()) rows.append({QString::fromLatin1(kLocaleKey), locale});
    } catch (const std::exception& error) {
        co_return VoidResult::failure(QString::fromUtf8(error.what()));
    }
    auto database = database_;
    auto work = database->run([rows](SQLite::Database& db) -> VoidResult {
        try {
            SQLite::Transaction transaction(db);
            db.exec(
                "CREATE TABLE IF NOT EXISTS backup_preferences (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)");
            db.exec("DELETE FROM backup_preferences");
            SQLite::Statement insert(db, "INSERT INTO backup_preferences (key, value) VALUES (?, ?)");
            for (const auto& [key, value] : rows) {
                insert.bind(1, key.toStdString());
                insert.bind(2, value.toStdString());
                insert.exec();
                insert.reset();
            }
            transaction.commit();
            return successVoid();
        } catch (const std::exception& error) {
            return VoidResult::failure(QString::fromUtf8(error.what()));
        }
    });
    co_return co_await work;
}

QCoro::Task<ApiResult<QStringList>> BackupPreferences::restore() {
    using Result = ApiResult<QStringList>;
    auto database = database_;
    auto read = database->run([](SQLite::Database& db) -> ApiResult<Rows> {
        try {
            if (!db.tableExists(kTable)) return Success<Rows>{};
            SQLite::Statement query(db, "SELECT key, value FROM backup_preferences");
            Rows rows;
            while (query.executeStep()) {
                if (!query.getColumn(0).isText() || !query.getColumn(1).isText()) continue;
                rows.append({QString::fromStdString(query.getColumn(0).getString()),
                             QString::fromStdString(query.getColumn(1).getString())});
            }
            return Success<Rows>{std::move(rows)};
        } catch (const std::exception& error) {
            return ApiResult<Rows>::failure(QString::fromUtf8(error.what()));
        }
    });
    const ApiResult<Rows> rows = co_await read;
    if (rows.isFailure()) co_return rows.castFailure<QStringList>();

    try {
        std::optional<BackupSettings> here;
        try {
            here = settings_->loadBackup();
        } catch (const SettingsFormatError&) {
            // This till's own backup section is unreadable: its folder and counts start from
            // the defaults, as on a till that never had one.
        }
        Rows sections;
        std::optional<QString> themeMode;
        std::optional<QString> locale;
        for (const auto& row : rows.data()) {
            if (row.first == QLatin1String(ThemePreferenceService::kKey))
                themeMode = row.second;
            else if (row.first == QLatin1String(kLocaleKey))
                locale = row.second;
            else
                sections.append(row);
        }

        QStringList applied = settings_->applySettingsTexts(sections);
        if (applied.contains(QLatin1String(SettingsPreferencesService::kBackup))) {
            const BackupSettings kept = here.value_or(DefaultSettings::backup());
            const BackupSettings carried = settings_->loadBackup().value_or(kept);
            settings_->saveBackup(carried.copyWith({.backupFolder = kept.backupFolder,
                                                    .databaseSizeMb = kept.databaseSizeMb,
                                                    .lastBackup = kept.lastBackup,
                                                    .storageUsagePercent = kept.storageUsagePercent,
                                                    .backupCount = kept.backupCount}));
        }
        // Only names this version knows: anything else would silently read as another mode.
        if (themeMode && ThemeModeOptions::name(ThemeModeOptions::fromName(themeMode)) == *themeMode) {
            theme_->saveThemeMode(ThemeModeOptions::fromName(themeMode));
            applied << QString::fromLatin1(ThemePreferenceService::kKey);
        }
        if (locale && Localization::supportedLocales().contains(*locale)) {
            Localization::instance().setLocale(*locale);
            applied << QString::fromLatin1(kLocaleKey);
        }
        co_return Success<QStringList>{applied};
    } catch (const std::exception& error) {
        co_return Result::failure(QString::fromUtf8(error.what()));
    }
}
