#pragma once

#include "core/utils/api_result.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <memory>

class DatabaseService;
class SettingsPreferencesService;
class ThemePreferenceService;

// The settings kept in the preference file travel inside the database file: just before
// the live database is copied (a backup, an export, a restore's safety copy) they are
// written into its table "backup_preferences", and after a restore the restored
// database's rows are written back to the preferences. A database without the table
// restores the data alone. The backup folder and the backup status values describe this
// computer, so a restore keeps them.
class BackupPreferences {
public:
    static constexpr const char* kTable = "backup_preferences";
    static constexpr const char* kLocaleKey = "locale";

    BackupPreferences(std::shared_ptr<DatabaseService> database, std::shared_ptr<SettingsPreferencesService> settings,
                      std::shared_ptr<ThemePreferenceService> theme);

    // Replaces the table's rows with the current preferences.
    QCoro::Task<VoidResult> store();
    // Applies the live database's rows; answers the keys applied (none without the table).
    QCoro::Task<ApiResult<QStringList>> restore();

private:
    std::shared_ptr<DatabaseService> database_;
    std::shared_ptr<SettingsPreferencesService> settings_;
    std::shared_ptr<ThemePreferenceService> theme_;
};
