#pragma once

#include <QString>
#include <QVariantList>

#include <sqlite3.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SQLite {
class Database;
}

// The rows of one statement read straight through SQLite's C API: the columns are found by
// name once, each row's values are taken with one call a column, and every value is read as
// the one kind it must be (a value of another kind throws). For reads of very many rows,
// where an object a value costs about what reading the row does. On the connection's
// thread only; the statement is finalized when this goes.
class RawRows {
public:
    // Prepares sql; each of `columns` must name a column of its result. `what` names the
    // rows in errors ("products row: a text column holds another type").
    RawRows(SQLite::Database& db, const char* sql, std::initializer_list<const char*> columns, std::string what);
    ~RawRows();
    RawRows(const RawRows&) = delete;
    RawRows& operator=(const RawRows&) = delete;

    // Binds the statement's parameters in order (as SqlRow::bind does), before the first next().
    void bind(const QVariantList& args);

    // Moves to the next row; false after the last. Throws SQLite::Exception when the read fails.
    bool next();

    // The current row's value of columns[column]. Texts and their bytes last until next().
    bool isNull(int column) const { return type(column) == SQLITE_NULL; }
    // False for NULL; throws for anything but a text.
    bool isText(int column) const {
        const int kind = type(column);
        if (kind == SQLITE_NULL) return false;
        if (kind != SQLITE_TEXT) wrongKind("a text");
        return true;
    }
    // The UTF-8 bytes of a text; throws for anything else, NULL included.
    std::string_view utf8(int column) const {
        if (type(column) != SQLITE_TEXT) wrongKind("a text");
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values_[column]));
        return {text, static_cast<std::size_t>(sqlite3_value_bytes(values_[column]))};
    }
    QString text(int column) const {
        const std::string_view bytes = utf8(column);
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    std::optional<QString> optionalText(int column) const {
        if (!isText(column)) return std::nullopt;
        return text(column);
    }
    // An integer or a real; throws for anything else.
    double number(int column) const {
        const int kind = type(column);
        if (kind != SQLITE_FLOAT && kind != SQLITE_INTEGER) wrongKind("a number");
        return sqlite3_value_double(values_[column]);
    }
    // An integer only; throws for anything else.
    std::int64_t integer(int column) const {
        if (type(column) != SQLITE_INTEGER) wrongKind("an integer");
        return sqlite3_value_int64(values_[column]);
    }

private:
    int type(int column) const { return sqlite3_value_type(values_[column]); }
    [[noreturn]] void wrongKind(const char* kind) const;

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    std::vector<int> indexes_;
    std::vector<sqlite3_value*> values_;
    std::string what_;
    bool done_ = false;
};
