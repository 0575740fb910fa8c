#include "core/networking/rest_query.h"

#include "core/networking/backend_client.h"
#include "core/networking/backend_errors.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <stdexcept>
#include <utility>

using Json = nlohmann::ordered_json;

namespace {

const QString& checkedIdentifier(const QString& name, const char* what) {
    static const QRegularExpression identifier(QStringLiteral("\\A[A-Za-z_][A-Za-z0-9_]*\\z"));
    if (!identifier.match(name).hasMatch())
        throw std::invalid_argument(std::string("RestQuery: not a plain ") + what + " name: " + name.toStdString());
    return name;
}

QByteArray encoded(const QString& text) { return QUrl::toPercentEncoding(text); }

RestError restErrorFrom(const HttpResponse& response) {
    const Json body = Json::parse(response.body.toStdString(), nullptr, false);
    auto text = [&](const char* key) {
        if (!body.is_object()) return QString();
        auto it = body.find(key);
        if (it == body.end() || !it->is_string()) return QString();
        return QString::fromStdString(it->get<std::string>());
    };
    QString message = text("message");
    if (message.isEmpty()) message = QStringLiteral("The backend answered HTTP %1").arg(response.status);
    RestError error(message, text("code"), response.status, text("details"), text("hint"));
    error.setRetryAfter(response.retryAfter);
    return error;
}

RestError multipleRows(std::size_t count) {
    return RestError(QStringLiteral("Cannot coerce the result to a single JSON object"), QStringLiteral("PGRST116"),
                     406, QStringLiteral("The result contains %1 rows").arg(count));
}

}  // namespace

RestQuery::RestQuery(std::shared_ptr<BackendClient> client, QString table)
    : client_(std::move(client)),
      table_(checkedIdentifier(table, "table")),
      select_(QStringLiteral("*")),
      timeout_(BackendClient::kDefaultTimeout) {}

RestQuery& RestQuery::select(const QString& columns) {
    if (columns != QLatin1String("*")) {
        for (const QString& column : columns.split(QLatin1Char(','))) checkedIdentifier(column.trimmed(), "column");
    }
    select_ = columns;
    select_.remove(QLatin1Char(' '));
    return *this;
}

RestQuery& RestQuery::eq(const QString& column, const QString& value) {
    filters_.emplace_back(checkedIdentifier(column, "column"), value);
    return *this;
}

RestQuery& RestQuery::order(const QString& column, bool ascending, std::optional<bool> nullsFirst) {
    QString text = checkedIdentifier(column, "column") + (ascending ? QStringLiteral(".asc") : QStringLiteral(".desc"));
    if (nullsFirst) text += *nullsFirst ? QStringLiteral(".nullsfirst") : QStringLiteral(".nullslast");
    order_ = text;
    return *this;
}

RestQuery& RestQuery::limit(int count) {
    if (count < 0) throw std::invalid_argument("RestQuery: a limit cannot be negative");
    limit_ = count;
    return *this;
}

RestQuery& RestQuery::timeout(std::chrono::milliseconds timeout) {
    timeout_ = timeout;
    return *this;
}

QUrl RestQuery::url() const { return buildUrl(true); }

QUrl RestQuery::buildUrl(bool withSelect) const {
    // Built by hand so that every value stays percent-encoded exactly once.
    QByteArray query;
    if (withSelect) query = "select=" + encoded(select_);
    for (const auto& [column, value] : filters_)
        query += (query.isEmpty() ? "" : "&") + encoded(column) + "=eq." + encoded(value);
    if (order_) query += (query.isEmpty() ? "" : "&") + QByteArray("order=") + encoded(*order_);
    if (limit_) query += (query.isEmpty() ? "" : "&") + QByteArray("limit=") + QByteArray::number(*limit_);
    QUrl url = client_->endpoint(QStringLiteral("/rest/v1/") + table_);
    if (!query.isEmpty()) url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QCoro::Task<Json> RestQuery::perform(RestQuery query, QByteArray method, std::optional<Json> body, QByteArray prefer) {
    HttpRequest request;
    request.method = std::move(method);
    // Writes name the columns to send back only when they ask for rows.
    request.url = query.buildUrl(request.method == "GET" || prefer == "return=representation");
    // One deadline for the whole call, a token refresh included.
    QElapsedTimer elapsed;
    elapsed.start();
    const QString bearer = co_await query.client_->bearerToken(query.timeout_);
    const std::chrono::milliseconds remaining = query.timeout_ - std::chrono::milliseconds(elapsed.elapsed());
    if (remaining.count() <= 0)
        throw BackendTransportError(
            QStringLiteral("Timeout: no answer from the backend within %1 ms").arg(query.timeout_.count()), true);
    request.headers.emplace_back("Authorization", "Bearer " + bearer.toUtf8());
    request.headers.emplace_back("Accept", "application/json");
    if (!prefer.isEmpty()) request.headers.emplace_back("Prefer", prefer);
    if (body) request.body = QByteArray::fromStdString(body->dump());
    request.timeout = remaining;

    const HttpResponse response = co_await query.client_->send(std::move(request));
    if (!response.isSuccess()) throw restErrorFrom(response);
    if (prefer == "return=minimal") co_return Json::array();
    Json rows = Json::parse(response.body.toStdString(), nullptr, false);
    if (!rows.is_array())
        throw BackendError(
            QStringLiteral("Malformed answer from the backend: expected a list of rows from \"%1\"").arg(query.table_));
    co_return rows;
}

QCoro::Task<Json> RestQuery::get() const { return perform(*this, "GET", std::nullopt, {}); }

QCoro::Task<Json> RestQuery::single() const {
    return [](RestQuery query) -> QCoro::Task<Json> {
        Json rows = co_await perform(std::move(query), "GET", std::nullopt, {});
        if (rows.size() != 1) throw multipleRows(rows.size());
        co_return rows.at(0);
    }(*this);
}

QCoro::Task<std::optional<Json>> RestQuery::maybeSingle() const {
    return [](RestQuery query) -> QCoro::Task<std::optional<Json>> {
        Json rows = co_await perform(std::move(query), "GET", std::nullopt, {});
        if (rows.empty()) co_return std::nullopt;
        if (rows.size() > 1) throw multipleRows(rows.size());
        co_return rows.at(0);
    }(*this);
}

QCoro::Task<Json> RestQuery::insert(Json values) const {
    return perform(*this, "POST", std::move(values), "return=representation");
}

QCoro::Task<Json> RestQuery::update(Json values) const {
    return perform(*this, "PATCH", std::move(values), "return=representation");
}

QCoro::Task<> RestQuery::remove() const {
    return [](RestQuery query) -> QCoro::Task<> {
        co_await perform(std::move(query), "DELETE", std::nullopt, "return=minimal");
    }(*this);
}
