#include "features/shop_server/data/sync/database_runner.h"

#include "core/database/database_service.h"

namespace shop_server {

LocalRunner databaseRunner(std::shared_ptr<DatabaseService> database) {
    return [database](const std::function<void(SQLite::Database&)>& work) {
        auto future = database->run([work](SQLite::Database& db) {
            work(db);
            return true;
        });
        future.waitForFinished();
        // Rethrows what the work threw.
        future.result();
    };
}

}  // namespace shop_server
