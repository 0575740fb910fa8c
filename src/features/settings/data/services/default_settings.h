#pragma once

#include "features/settings/data/models/settings_model.h"

// The built-in settings: used on a first start, by "restore defaults", and wherever a
// stored value is missing.
class DefaultSettings {
public:
    static SettingsModel build();
    // Made once per process, at its first use: lastBackup is that moment.
    static const BackupSettings& backup();
};
