#include "support/test_database.h"

#include "support/test_env.h"

#include <SQLiteCpp/Statement.h>

TestDatabase::TestDatabase() : service_(std::make_shared<DatabaseService>()) {
    TestEnv::wait(service_->openFile(path()));
}

TestDatabase::~TestDatabase() = default;

void TestDatabase::exec(const std::string& sql) {
    TestEnv::wait(service_->run([sql](SQLite::Database& db) { db.exec(sql); }));
}

std::string TestDatabase::scalar(const std::string& sql) {
    return TestEnv::wait(service_->run([sql](SQLite::Database& db) -> std::string {
        SQLite::Statement query(db, sql);
        if (!query.executeStep() || query.getColumn(0).isNull()) return {};
        return query.getColumn(0).getString();
    }));
}

long long TestDatabase::count(const std::string& table) { return std::stoll(scalar("SELECT COUNT(*) FROM " + table)); }
