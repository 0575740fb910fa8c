#pragma once

#include "core/database/database_service.h"

#include <QTemporaryDir>

#include <memory>

// A real "inventory.db" with the whole schema in a fresh temporary folder.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();

    DatabaseService& service() { return *service_; }
    std::shared_ptr<DatabaseService> shared() { return service_; }
    QString path() const { return dir_.filePath(QStringLiteral("inventory.db")); }
    QString folder() const { return dir_.path(); }

    // Runs SQL on the worker and waits (test set-up only).
    void exec(const std::string& sql);
    // First column of the first row, as text ("" when there is none or it is NULL).
    std::string scalar(const std::string& sql);
    long long count(const std::string& table);

private:
    QTemporaryDir dir_;
    std::shared_ptr<DatabaseService> service_;
};
