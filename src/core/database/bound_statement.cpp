#include "core/database/bound_statement.h"

#include "core/utils/sql_row.h"

BoundStatement::BoundStatement(SQLite::Database& db, const QString& sql, const QVariantList& args)
    : query_(std::make_shared<SQLite::Statement>(db, sql.toStdString())) {
    bind(args);
}

BoundStatement::BoundStatement(DatabaseService& service, const QString& sql, const QVariantList& args)
    : query_(service.cachedStatement(sql.toStdString())) {
    bind(args);
}

BoundStatement::~BoundStatement() { query_->tryReset(); }

void BoundStatement::bind(const QVariantList& args) {
    for (int i = 0; i < args.size(); ++i) SqlRow::bind(*query_, i + 1, args[i]);
}
