#pragma once

#include "core/state/effective_settings.h"
#include "features/settings/data/models/settings_model.h"

// What the rest of the application acts on: the saved settings, the appearance as shown.
EffectiveSettingsValues effectiveValuesOf(const SettingsModel& saved, const AppearanceSettings& appearance);
