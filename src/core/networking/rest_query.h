#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class BackendClient;

// One request on a table of the REST interface, built up and then run by one of the
// terminal calls. Filter values are percent-encoded, so no value can add a parameter of
// its own; table and column names must be plain identifiers (std::invalid_argument).
//
//   co_await client->from("stores").eq("id", storeId).timeout(8s).maybeSingle();
class RestQuery {
public:
    RestQuery(std::shared_ptr<BackendClient> client, QString table);

    RestQuery& select(const QString& columns = QStringLiteral("*"));
    // column = value; pass booleans as "true" / "false".
    RestQuery& eq(const QString& column, const QString& value);
    RestQuery& order(const QString& column, bool ascending = true, std::optional<bool> nullsFirst = std::nullopt);
    RestQuery& limit(int count);
    RestQuery& timeout(std::chrono::milliseconds timeout);

    // Every matching row (a JSON array).
    QCoro::Task<nlohmann::ordered_json> get() const;
    // Exactly one row; otherwise RestError with code "PGRST116".
    QCoro::Task<nlohmann::ordered_json> single() const;
    // None or one row; more than one is a RestError with code "PGRST116".
    QCoro::Task<std::optional<nlohmann::ordered_json>> maybeSingle() const;
    // Inserts an object (or an array of objects) and answers the inserted rows.
    QCoro::Task<nlohmann::ordered_json> insert(nlohmann::ordered_json values) const;
    // Updates the matching rows and answers the changed rows (empty when none matched).
    QCoro::Task<nlohmann::ordered_json> update(nlohmann::ordered_json values) const;
    QCoro::Task<> remove() const;

    // The request's address, for reading SELECT-style queries (tests).
    QUrl url() const;

private:
    QUrl buildUrl(bool withSelect) const;
    static QCoro::Task<nlohmann::ordered_json> perform(RestQuery query, QByteArray method,
                                                       std::optional<nlohmann::ordered_json> body, QByteArray prefer);

    std::shared_ptr<BackendClient> client_;
    QString table_;
    QString select_;
    std::vector<std::pair<QString, QString>> filters_;  // column, raw value
    std::optional<QString> order_;
    std::optional<int> limit_;
    std::chrono::milliseconds timeout_;
};
