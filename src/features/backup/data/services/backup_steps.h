#pragma once

#include <functional>
#include <string_view>

// Named moments of a backup, an export or a restore. Tests hang a hook on them to stop
// the process there (as a power cut or a kill would) or to make the next step fail.
namespace BackupSteps {
using Hook = std::function<void(std::string_view step)>;
void setHookForTesting(Hook hook);
// Calls the hook, when there is one; from any thread.
void reach(std::string_view step);
}  // namespace BackupSteps
