#include "core/admin_auth/admin_recovery_in_progress.h"

namespace {
// Only touched on the UI thread.
int running = 0;
}  // namespace

bool AdminRecoveryInProgress::active() { return running > 0; }

AdminRecoveryInProgress::Guard::Guard() { ++running; }

AdminRecoveryInProgress::Guard::~Guard() { --running; }
