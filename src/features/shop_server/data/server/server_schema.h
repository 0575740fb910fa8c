#pragma once

#include "features/shop_server/data/server/pg_connection.h"

#include <string>

namespace shop_server {

// The shop server's tables live in their own PostgreSQL schema "ambrel":
// - events: every till's events, each once (UNIQUE event_id), numbered by server_seq in
//   the order the server committed them;
// - tills: each till's code and the highest till_seq the server holds from it;
//   till_credentials: the hash of each registered till's secret, which no till reads;
//   till_numbers: the highest human number of each kind of document (sale, refund,
//   stock_receipt, adjustment, purchase_order) it holds from each till;
// - entity_states: the state of each entity after its last change in server order;
// - stock_movements: each event's stock changes, keyed by the event; product_stock: their
//   sums per product, only ever added to;
// - shop: the shop's own id, made with the schema;
// - schema_version: the version below.
// A till registers through ambrel.register_till, which answers its secret, and writes through
// ambrel.push_events alone, presenting that secret; a push does all of that for a batch in the
// transaction that inserts its events. Tills may read the tables and nothing else.
namespace ServerSchema {

// Raised by every change of the server's tables; a till refuses a server newer than this.
inline constexpr int kVersion = 5;
// The channel a push notifies every till on. A literal, so that the schema's SQL texts spell
// it in place.
#define AMBREL_NOTIFY_CHANNEL "ambrel_events"
inline constexpr const char* kNotifyChannel = AMBREL_NOTIFY_CHANNEL;

// The version of the schema on the connected database, 0 when it has none.
int versionOf(PgConnection& connection);

// Creates the schema or brings it to `target` in one transaction (run by the database's
// owner or a superuser); refuses a newer one. Answers the version it found. Tests name an
// older target to make a server of that version.
int upgrade(PgConnection& connection, int target = kVersion);

// Creates the tills' role, or sets its password, with only the rights a till needs:
// connect, read the shop's tables, register and push events through the functions. The name is
// quoted by the server and the password reaches it only as a SCRAM verifier.
void grantTillRole(PgConnection& connection, const std::string& role, const std::string& password);

// Throws ServerError (notSetUp, schemaOlder, schemaNewer) unless the server's schema is
// the one this program speaks.
void requireCurrent(PgConnection& connection);

}  // namespace ServerSchema
}  // namespace shop_server
