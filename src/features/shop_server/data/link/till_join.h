#pragma once

#include "features/shop_server/data/link/shop_server_link.h"
#include "features/shop_server/data/server/pg_connection.h"

#include <optional>

namespace SQLite {
class Database;
}

namespace shop_server {

// Connects once as the till would and checks that the server speaks this program's schema;
// answers why it cannot be used, nothing when it can. Blocks: run it off the window's thread.
std::optional<ServerErrorKind> checkServer(const ServerAddress& address);

// Gives the till its code and marks it joined (or not) in its database; a file without the
// till's identity yet is left as it is.
void markTill(SQLite::Database& db, const QString& tillCode, bool joined);

}  // namespace shop_server
