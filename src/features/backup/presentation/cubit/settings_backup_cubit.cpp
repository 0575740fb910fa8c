#include "features/backup/presentation/cubit/settings_backup_cubit.h"

#include "features/settings/presentation/cubit/settings_cubit.h"

std::shared_ptr<BackupCubit> makeSettingsBackupCubit(std::shared_ptr<BackupRepository> repository,
                                                     const std::shared_ptr<SettingsCubit>& settings,
                                                     BackupCubit::Clock now) {
    std::weak_ptr<SettingsCubit> weak = settings;
    auto cubit = std::make_shared<BackupCubit>(
        std::move(repository),
        [weak] {
            const auto held = weak.lock();
            return held ? held->state().settings.backup : BackupSettings{};
        },
        [weak](const BackupSettings& status) {
            if (const auto held = weak.lock()) held->applyBackupStatus(status);
        },
        [weak] {
            if (const auto held = weak.lock()) held->reload();
        },
        std::move(now));
    cubit->setDatabaseSizeSink([weak](double sizeMb) {
        if (const auto held = weak.lock()) held->applyDatabaseSize(sizeMb);
    });
    return cubit;
}

std::function<bool()> settingsAreRead(const std::shared_ptr<SettingsCubit>& settings) {
    std::weak_ptr<SettingsCubit> weak = settings;
    return [weak] {
        const auto held = weak.lock();
        return held && held->loadStatus() != SettingsCubit::LoadStatus::loading;
    };
}
