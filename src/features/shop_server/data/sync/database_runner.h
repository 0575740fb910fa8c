#pragma once

#include "features/shop_server/data/sync/sync_engine.h"

#include <memory>
#include <string>

class DatabaseService;

namespace shop_server {

// Runs the sync's work on the application's database worker, behind whatever the window
// queued, and waits for it on the sync's thread; a restore's reopen reaches it as it
// reaches every data source.
LocalRunner databaseRunner(std::shared_ptr<DatabaseService> database);

// The application's applier: another till's event (or this till's own, back after a restore)
// made local rows by till_sync::Applier::take, once. version: the program's own when empty;
// tests hand another to play a newer program.
ApplyEvent tillApplier(std::string version = {});

}  // namespace shop_server
