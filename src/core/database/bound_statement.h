#pragma once

#include "core/database/database_service.h"
#include "core/utils/sql_row.h"

#include <SQLiteCpp/Statement.h>

#include <QString>
#include <QVariantList>

#include <memory>
#include <utility>

// A statement with its arguments bound: the service's kept one for this SQL when given (for
// the reads a page repeats, whose preparing costs about what their reading does), else one
// of its own. A kept one is reset when this goes, so a part-read one holds no read open.
// Inside DatabaseService::run() only.
class BoundStatement {
public:
    BoundStatement(SQLite::Database& db, DatabaseService* kept, const QString& sql, const QVariantList& args)
        : BoundStatement(kept ? kept->preparedStatement(sql.toStdString())
                              : std::make_shared<SQLite::Statement>(db, sql.toStdString()),
                         args) {}
    BoundStatement(DatabaseService& kept, const QString& sql, const QVariantList& args)
        : BoundStatement(kept.preparedStatement(sql.toStdString()), args) {}
    ~BoundStatement() { query_->tryReset(); }
    BoundStatement(const BoundStatement&) = delete;
    BoundStatement& operator=(const BoundStatement&) = delete;
    SQLite::Statement& operator*() const { return *query_; }
    SQLite::Statement* operator->() const { return query_.get(); }

private:
    BoundStatement(std::shared_ptr<SQLite::Statement> query, const QVariantList& args) : query_(std::move(query)) {
        for (int i = 0; i < args.size(); ++i) SqlRow::bind(*query_, i + 1, args[i]);
    }

    std::shared_ptr<SQLite::Statement> query_;
};
