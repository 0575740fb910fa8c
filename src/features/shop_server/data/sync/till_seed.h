#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace SQLite {
class Database;
}

namespace shop_server {

// The rows a till held before it wrote events (a shop that used one till alone), sent once
// as events so every other till gets them: each row's current state, the payload the
// till's own write of it would carry. A product's stock arrives as one movement, its
// opening: what it holds less every movement of this till's own events, so stock stays the
// opening plus the movements everywhere. The documents carry no movement: the products'
// openings already count them.
//
// The rows go out in parts, in an order that sends what a row refers to before the row,
// each part resumed from a cursor kept in the till's file (table `sync_seed`). Event ids are
// made from the till and the row, so a part sent again after a cut is the same events,
// which the server keeps once. The till's own events wait until the rows went out, so no
// event reaches another till before the rows it names.
namespace TillSeed {

struct Part {
    nlohmann::json events = nlohmann::json::array();  // as the push sends them
    int stage = 0;                                    // where the cursor stands after the part
    long long after = 0;
    bool finished = false;  // nothing is left after it
};

// Creates the bookkeeping when missing; a new file starts with nothing sent.
void ensureTable(SQLite::Database& db);
// Whether every row went out (or the till was marked as holding nothing of its own).
bool done(SQLite::Database& db);
// A till whose rows the shop already holds: nothing is sent.
void markDone(SQLite::Database& db);
// Whether the shop-wide settings go out too; asked once, before the first part, since a
// till joining a shop whose settings exist takes the shop's.
bool decided(SQLite::Database& db);
void decide(SQLite::Database& db, bool sendSettings);
// The next events after the cursor, at most `limit` (fewer only at the end); empty and the
// cursor at its end when nothing is left. With `previous`, those after that part, which need
// not be confirmed yet.
Part next(SQLite::Database& db, const std::string& tillId, int limit, const Part* previous = nullptr);
// After the server committed the part: its events count as applied here (they describe
// rows this file holds, so the pull skips them) and the cursor moves past it.
void confirm(SQLite::Database& db, const Part& part, const std::vector<std::pair<std::string, long long>>& numbers);
// The event id of a row's seed: a UUID made from the till, the kind of row and its key.
std::string eventId(const std::string& tillId, const std::string& what, const std::string& key);

}  // namespace TillSeed

}  // namespace shop_server
