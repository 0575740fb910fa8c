#pragma once

#include "features/shop_server/data/server/pg_connection.h"
#include "features/shop_server/data/services/shop_server_link.h"

#include <optional>
#include <string>

namespace SQLite {
class Database;
}

namespace shop_server {

struct ServerCheck {
    std::optional<ServerErrorKind> problem;  // why the server cannot be used; none when it can
    std::string shopId;                      // the shop the server holds
    std::string tillSecret = {};             // what the server answered the till's registration
};

// Connects once as the till would and checks that the server speaks this program's schema.
// Blocks: run it off the window's thread.
ServerCheck checkServer(const ServerAddress& address);
// Checks the server as above, then registers the till `tillId` under `tillCode`, presenting
// `keptSecret` (the secret of its last registration; empty when it has none). The server
// refuses a code another till holds (tillCodeTaken) and a till it knows by another secret
// (tillNotRecognized). Blocks: run it off the window's thread.
ServerCheck registerTill(const ServerAddress& address, const std::string& tillId, const QString& tillCode,
                         const std::string& keptSecret);
// The registration alone, on a connection to a server already checked: answers the till's
// secret, or throws ServerError with the server's refusal.
std::string registerOn(PgConnection& connection, const std::string& tillId, const std::string& tillCode,
                       const std::string& keptSecret);

// The till's id in its file, empty when the file has no identity yet.
std::string tillIdOf(SQLite::Database& db);

// Gives the till its code and marks it joined to the shop `shopId`. A till that synced with
// another shop before starts over with this one: every event of its own counts as unsent,
// its rows are sent again from the first, and the new server's events are pulled from its
// first; joining the shop it synced with goes on from where it stood. A file without the
// till's identity yet is left as it is.
void joinTill(SQLite::Database& db, const QString& tillCode, const std::string& shopId);
// Marks the till as no longer joined; what it synced stays noted for a later join.
void leaveTill(SQLite::Database& db);

}  // namespace shop_server
