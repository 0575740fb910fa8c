#pragma once

#include "features/settings/data/models/settings_model.h"
#include "features/settings/data/services/default_settings.h"

#include <QString>

#include <optional>

// What the settings page shows. States are not compared: every change is published.
struct SettingsState {
    SettingsModel settings = DefaultSettings::build();
    bool hasUnsavedChanges = false;
    bool isSaving = false;
    std::optional<QString> successMessage;  // translated, after a save
    std::optional<QString> errorMessage;    // the failure's text, after a failed save

    // clearMessages drops both messages, whatever message is given.
    struct Changes {
        std::optional<SettingsModel> settings{};
        std::optional<bool> hasUnsavedChanges{}, isSaving{};
        std::optional<QString> successMessage{}, errorMessage{};
        bool clearMessages = false;
    };
    SettingsState copyWith(const Changes& changes) const;
};
