#include "features/shop_server/data/link/till_join.h"

#include "features/shop_server/data/server/server_schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace shop_server {

std::optional<ServerErrorKind> checkServer(const ServerAddress& address) {
    try {
        auto connection = PgConnection::open(address);
        ServerSchema::requireCurrent(*connection);
        return std::nullopt;
    } catch (const ServerError& error) {
        return error.kind();
    }
}

void markTill(SQLite::Database& db, const QString& tillCode, bool joined) {
    if (!db.tableExists("till")) return;
    SQLite::Statement update(db, joined ? "UPDATE till SET till_code = ?, joined = 1" : "UPDATE till SET joined = 0");
    if (joined) update.bind(1, tillCode.toStdString());
    update.exec();
}

}  // namespace shop_server
