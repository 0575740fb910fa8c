#pragma once

#include "features/shop_server/data/sync/sync_engine.h"

#include <memory>

class DatabaseService;

namespace shop_server {

// Runs the sync's work on the application's database worker, behind whatever the window
// queued, and waits for it on the sync's thread; a restore's reopen reaches it as it
// reaches every data source.
LocalRunner databaseRunner(std::shared_ptr<DatabaseService> database);

}  // namespace shop_server
