#include "core/database/raw_rows.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

#include <cstring>
#include <stdexcept>

RawRows::RawRows(SQLite::Database& db, const char* sql, std::initializer_list<const char*> columns, std::string what)
    : db_(db.getHandle()), what_(std::move(what)) {
    const int prepared = sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr);
    if (prepared != SQLITE_OK) {
        sqlite3_finalize(statement_);
        throw SQLite::Exception(db_, prepared);
    }
    const int count = sqlite3_column_count(statement_);
    for (const char* name : columns) {
        int found = -1;
        for (int i = 0; i < count && found < 0; ++i)
            if (std::strcmp(sqlite3_column_name(statement_, i), name) == 0) found = i;
        if (found < 0) {
            sqlite3_finalize(statement_);
            throw std::runtime_error(what_ + ": no column " + name);
        }
        indexes_.push_back(found);
    }
    values_.resize(indexes_.size());
}

RawRows::~RawRows() { sqlite3_finalize(statement_); }

bool RawRows::next() {
    // Stepped again after its last row, a statement would start over.
    if (done_) return false;
    const int step = sqlite3_step(statement_);
    if (step == SQLITE_DONE) {
        done_ = true;
        return false;
    }
    if (step != SQLITE_ROW) throw SQLite::Exception(db_, step);
    // One call a column that locks the connection; reading the values needs no lock.
    for (std::size_t c = 0; c < indexes_.size(); ++c) values_[c] = sqlite3_column_value(statement_, indexes_[c]);
    return true;
}

void RawRows::wrongKind(const char* kind) const {
    throw std::runtime_error(what_ + ": " + kind + " column holds another type");
}
