#include "features/settings/presentation/cubit/settings_state.h"

SettingsState SettingsState::copyWith(const Changes& c) const {
    SettingsState copy = *this;
    if (c.settings) copy.settings = *c.settings;
    if (c.hasUnsavedChanges) copy.hasUnsavedChanges = *c.hasUnsavedChanges;
    if (c.isSaving) copy.isSaving = *c.isSaving;
    if (c.clearMessages) {
        copy.successMessage.reset();
        copy.errorMessage.reset();
    } else {
        if (c.successMessage) copy.successMessage = c.successMessage;
        if (c.errorMessage) copy.errorMessage = c.errorMessage;
    }
    return copy;
}
