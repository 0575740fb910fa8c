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

void RawRows::bind(const QVariantList& args) {
    for (int i = 0; i < args.size(); ++i) {
        const QVariant& value = args[i];
        int bound = SQLITE_OK;
        if (!value.isValid() || value.isNull()) {
            bound = sqlite3_bind_null(statement_, i + 1);
        } else {
            switch (value.typeId()) {
            case QMetaType::Bool: bound = sqlite3_bind_int64(statement_, i + 1, value.toBool() ? 1 : 0); break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong: bound = sqlite3_bind_int64(statement_, i + 1, value.toLongLong()); break;
            case QMetaType::Double:
            case QMetaType::Float: bound = sqlite3_bind_double(statement_, i + 1, value.toDouble()); break;
            default: {
                const QByteArray text = value.toString().toUtf8();
                bound = sqlite3_bind_text(statement_, i + 1, text.constData(), static_cast<int>(text.size()),
                                          SQLITE_TRANSIENT);
            }
            }
        }
        if (bound != SQLITE_OK) throw SQLite::Exception(db_, bound);
    }
}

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
