#pragma once

#include "features/backup/presentation/cubit/backup_cubit.h"

#include <functional>
#include <memory>

class SettingsCubit;

// The backup holder over the application's settings: it reads their backup section
// (unsaved edits included), hands each new status to them, and has them read again
// after a restore. It holds the settings weakly.
std::shared_ptr<BackupCubit> makeSettingsBackupCubit(std::shared_ptr<BackupRepository> repository,
                                                     const std::shared_ptr<SettingsCubit>& settings,
                                                     BackupCubit::Clock now = nullptr);

// Whether the settings have been read (the schedule must not decide on defaults).
std::function<bool()> settingsAreRead(const std::shared_ptr<SettingsCubit>& settings);
