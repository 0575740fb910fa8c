#pragma once

#include "features/settings/data/models/settings_business_data.h"
#include "features/settings/data/models/settings_model.h"
#include "features/settings/data/repositories/settings_repository.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class SettingsPreferencesService;

// The settings as stored: this till's preferences and the shop's business row, read and
// written as one model. Whatever is read or written here is published to EffectiveSettings,
// so the counter and the documents act on what is stored, never on what a page shows.
namespace settings {

// The row's columns of the model, and the row's values laid over a model (the till's own stay).
SettingsBusinessData businessDataOf(const SettingsModel& model);
void takeBusinessData(SettingsModel& model, const SettingsBusinessData& data);

struct LoadedSettings {
    SettingsModel model;
    // Why the row could not be read, when it could not: the model holds its defaults.
    std::optional<QString> businessFailure;
};

// The seed for a file without a row, from the model as the preferences made it.
using BusinessSeed = std::function<SettingsBusinessData(const SettingsModel&)>;

// This till's preferences laid over `model` (missing sections seeded), then the shop's row
// (seeded when missing) when there is a repository. Throws what the preferences throw; then
// nothing is published.
QCoro::Task<LoadedSettings> load(SettingsModel model, std::shared_ptr<SettingsPreferencesService> preferences,
                                 std::shared_ptr<SettingsRepository> repository, BusinessSeed seed);

// Writes the row (when there is a repository) and then every preference section. Answers
// the failure's message, or none once everything is written.
QCoro::Task<std::optional<QString>> save(SettingsModel model, SettingsRepository::Sharing sharing,
                                         std::shared_ptr<SettingsPreferencesService> preferences,
                                         std::shared_ptr<SettingsRepository> repository);

// The row as stored now, when it reads and differs from `saved`'s; published.
QCoro::Task<std::optional<SettingsBusinessData>> changedShopRow(SettingsModel saved,
                                                                std::shared_ptr<SettingsRepository> repository);

}  // namespace settings
