#include "features/settings/data/services/default_settings.h"

SettingsModel DefaultSettings::build() {
    SettingsModel model;
    model.backup = backup();
    return model;
}

const BackupSettings& DefaultSettings::backup() {
    static const BackupSettings settings = [] {
        BackupSettings made;
        made.lastBackup = QDateTime::currentDateTime();
        return made;
    }();
    return settings;
}
