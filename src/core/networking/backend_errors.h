#pragma once

#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>

// What kind of failure a backend call met, which is what a user is told: no answer in
// time, no connection at all, too many requests, a fault of the service, an answer that
// could not be read, or a refusal of the request itself (wrong password, taken address).
enum class BackendFailureKind { timeout, noConnection, rateLimited, serverError, badAnswer, refused };

namespace BackendFailureKinds {
// The kind of an error answer with this HTTP status.
BackendFailureKind ofStatus(int status);
// "timeout", "noConnection", ...
QString name(BackendFailureKind kind);
}  // namespace BackendFailureKinds

// Everything the backend client throws derives from BackendError; what() is the text form
// that callers log or put into their failure messages. None of them carries a token.
class BackendError : public std::runtime_error {
public:
    explicit BackendError(const QString& text, BackendFailureKind kind = BackendFailureKind::badAnswer);
    QString text() const { return QString::fromUtf8(what()); }
    BackendFailureKind kind() const { return kind_; }
    // No answer at all: the time-out or no connection.
    bool noAnswer() const { return kind_ == BackendFailureKind::timeout || kind_ == BackendFailureKind::noConnection; }
    // How long the service asked to wait before the next request (its Retry-After), if it said.
    std::optional<std::chrono::seconds> retryAfter() const { return retryAfter_; }
    void setRetryAfter(std::optional<std::chrono::seconds> wait) { retryAfter_ = wait; }

private:
    BackendFailureKind kind_;
    std::optional<std::chrono::seconds> retryAfter_;
};

// No HTTP answer at all: unreachable host, refused or closed connection, or the call's
// time-out. The text starts with "Network error: " or "Timeout: ".
class BackendTransportError : public BackendError {
public:
    BackendTransportError(const QString& text, bool timedOut);
    bool timedOut() const { return kind() == BackendFailureKind::timeout; }
};

// An error of the authentication service. Requests that could not be sent are reported
// as auth errors too (status 0, kind timeout or noConnection), with the transport's text
// as their message.
class AuthError : public BackendError {
public:
    // Without a kind, the status decides (BackendFailureKinds::ofStatus).
    AuthError(const QString& message, int status = 0, std::optional<QString> code = std::nullopt,
              std::optional<BackendFailureKind> kind = std::nullopt);

    QString message() const { return message_; }
    // The HTTP status, 0 when there was no answer or the error was found on this side.
    int status() const { return status_; }
    // The service's machine-readable code, e.g. "invalid_credentials".
    const std::optional<QString>& code() const { return code_; }
    bool isTransport() const { return noAnswer(); }
    // The request may succeed later as it is: it got no answer, met a fault of the
    // service or was turned away for now. The service did not refuse it.
    bool retryable() const {
        return noAnswer() || kind() == BackendFailureKind::serverError || kind() == BackendFailureKind::rateLimited;
    }

private:
    QString message_;
    int status_;
    std::optional<QString> code_;
};

// An error answer of the REST interface, with the database's error code ("23505", "PGRST116").
class RestError : public BackendError {
public:
    RestError(const QString& message, const QString& code, int status, const QString& details = {},
              const QString& hint = {});

    QString message() const { return message_; }
    const QString& code() const { return code_; }
    int status() const { return status_; }
    const QString& details() const { return details_; }
    const QString& hint() const { return hint_; }

private:
    QString message_, code_;
    int status_;
    QString details_, hint_;
};
