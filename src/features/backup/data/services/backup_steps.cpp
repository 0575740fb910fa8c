#include "features/backup/data/services/backup_steps.h"

namespace {
BackupSteps::Hook& hook() {
    static BackupSteps::Hook instance;
    return instance;
}
}  // namespace

namespace BackupSteps {
void setHookForTesting(Hook value) { hook() = std::move(value); }
void reach(std::string_view step) {
    if (hook()) hook()(step);
}
}  // namespace BackupSteps
