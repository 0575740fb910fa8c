#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

// Everything the backend client throws derives from BackendError; what() is the text form
// that callers log or put into their failure messages. None of them carries a token.
class BackendError : public std::runtime_error {
public:
    explicit BackendError(const QString& text);
    QString text() const { return QString::fromUtf8(what()); }
};

// No HTTP answer at all: unreachable host, refused connection, or the call's time-out.
// The text starts with "Network error: " or "Timeout: ".
class BackendTransportError : public BackendError {
public:
    BackendTransportError(const QString& text, bool timedOut);
    bool timedOut() const { return timedOut_; }

private:
    bool timedOut_;
};

// An error of the authentication service. Requests that could not be sent are reported
// as auth errors too (transport, status 0), with the transport's text as their message.
class AuthError : public BackendError {
public:
    AuthError(const QString& message, int status = 0, std::optional<QString> code = std::nullopt,
              bool transport = false);

    QString message() const { return message_; }
    // The HTTP status, 0 when there was no answer or the error was found on this side.
    int status() const { return status_; }
    // The service's machine-readable code, e.g. "invalid_credentials".
    const std::optional<QString>& code() const { return code_; }
    bool isTransport() const { return transport_; }
    bool retryable() const { return transport_ || status_ >= 500; }

private:
    QString message_;
    int status_;
    std::optional<QString> code_;
    bool transport_;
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
