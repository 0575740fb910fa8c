#pragma once

#include "core/database/database_service.h"

#include <SQLiteCpp/Statement.h>

#include <QString>
#include <QVariantList>

#include <memory>

// A statement with its arguments bound, used on the database worker and reset when this
// goes, so a part-read one holds no read open. Neither copied nor moved: it lives inside the
// run() that made it.
//
// Made from the connection, it is a statement of its own, prepared for this one use. Made
// from the service, it is the connection's cached statement of that SQL (for the reads a
// page repeats at each change, whose preparing costs about what their reading does). One
// reader at a time holds a cached statement: asking for the same SQL while another
// BoundStatement still holds it gives a statement of its own instead, so two readers never
// step one statement. Asking the service outside its own run() throws std::logic_error.
class BoundStatement {
public:
    BoundStatement(SQLite::Database& db, const QString& sql, const QVariantList& args = {});
    BoundStatement(DatabaseService& service, const QString& sql, const QVariantList& args = {});
    ~BoundStatement();
    BoundStatement(const BoundStatement&) = delete;
    BoundStatement& operator=(const BoundStatement&) = delete;

    SQLite::Statement& operator*() const { return *query_; }
    SQLite::Statement* operator->() const { return query_.get(); }

private:
    void bind(const QVariantList& args);

    // Shared with the cache when cached: one the cache drops while it is read lives on here.
    std::shared_ptr<SQLite::Statement> query_;
};
