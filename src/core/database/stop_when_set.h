#pragma once

#include <sqlite3.h>

#include <atomic>

// Ends the connection's running statement (SQLITE_INTERRUPT) once the flag is set, until
// destroyed. No flag: nothing to stop.
class StopWhenSet {
public:
    StopWhenSet(sqlite3* db, const std::atomic<bool>* stop) : db_(stop ? db : nullptr) {
        if (db_) sqlite3_progress_handler(db_, 1000, &StopWhenSet::check, const_cast<std::atomic<bool>*>(stop));
    }
    ~StopWhenSet() {
        if (db_) sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    }
    StopWhenSet(const StopWhenSet&) = delete;
    StopWhenSet& operator=(const StopWhenSet&) = delete;

private:
    static int check(void* stop) { return static_cast<std::atomic<bool>*>(stop)->load() ? 1 : 0; }
    sqlite3* db_;
};
