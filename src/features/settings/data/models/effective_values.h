#pragma once

#include "core/state/effective_settings.h"
#include "features/settings/data/models/settings_business_data.h"
#include "features/settings/data/models/settings_model.h"

// What the rest of the application acts on: the settings as saved.
EffectiveSettingsValues effectiveValuesOf(const SettingsModel& saved);
// The values with the shop's settings of the row laid over them; the till's own stay.
EffectiveSettingsValues withShopRow(EffectiveSettingsValues values, const SettingsBusinessData& row);
