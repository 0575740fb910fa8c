#include "core/networking/backend_errors.h"

#include <utility>

namespace {
QString restText(const QString& message, const QString& code, int status) {
    QString text = message;
    if (!code.isEmpty()) text += QStringLiteral(" (code %1)").arg(code);
    if (status > 0) text += QStringLiteral(" [HTTP %1]").arg(status);
    return text;
}
}  // namespace

BackendError::BackendError(const QString& text) : std::runtime_error(text.toStdString()) {}

BackendTransportError::BackendTransportError(const QString& text, bool timedOut)
    : BackendError(text), timedOut_(timedOut) {}

AuthError::AuthError(const QString& message, int status, std::optional<QString> code, bool transport)
    : BackendError(message), message_(message), status_(status), code_(std::move(code)), transport_(transport) {}

RestError::RestError(const QString& message, const QString& code, int status, const QString& details,
                     const QString& hint)
    : BackendError(restText(message, code, status)),
      message_(message),
      code_(code),
      status_(status),
      details_(details),
      hint_(hint) {}
