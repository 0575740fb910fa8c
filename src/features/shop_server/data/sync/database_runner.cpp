#include "features/shop_server/data/sync/database_runner.h"

#include "core/database/database_service.h"
#include "core/sync/apply_event.h"

#include <memory>
#include <string>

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

ApplyEvent tillApplier(std::string version) {
    return [version](SQLite::Database& db) -> BatchApplier {
        auto applier = std::make_shared<till_sync::Applier>(db, version);
        applier->retrySetAside();
        return [applier](const PulledEvent& pulled) {
            applier->take(till_sync::Event{pulled.eventId, pulled.serverSeq, pulled.tillId, pulled.tillSeq, pulled.kind,
                                           pulled.payload, pulled.localTime});
        };
    };
}

}  // namespace shop_server
