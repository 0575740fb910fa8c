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

namespace BackendFailureKinds {

BackendFailureKind ofStatus(int status) {
    if (status == 429) return BackendFailureKind::rateLimited;
    if (status >= 500) return BackendFailureKind::serverError;
    return BackendFailureKind::refused;
}

QString name(BackendFailureKind kind) {
    switch (kind) {
    case BackendFailureKind::timeout: return QStringLiteral("timeout");
    case BackendFailureKind::noConnection: return QStringLiteral("noConnection");
    case BackendFailureKind::rateLimited: return QStringLiteral("rateLimited");
    case BackendFailureKind::serverError: return QStringLiteral("serverError");
    case BackendFailureKind::badAnswer: return QStringLiteral("badAnswer");
    case BackendFailureKind::refused: return QStringLiteral("refused");
    }
    return QStringLiteral("refused");
}

}  // namespace BackendFailureKinds

BackendError::BackendError(const QString& text, BackendFailureKind kind)
    : std::runtime_error(text.toStdString()), kind_(kind) {}

BackendTransportError::BackendTransportError(const QString& text, bool timedOut)
    : BackendError(text, timedOut ? BackendFailureKind::timeout : BackendFailureKind::noConnection) {}

AuthError::AuthError(const QString& message, int status, std::optional<QString> code,
                     std::optional<BackendFailureKind> kind)
    : BackendError(message, kind.value_or(BackendFailureKinds::ofStatus(status))),
      message_(message),
      status_(status),
      code_(std::move(code)) {}

RestError::RestError(const QString& message, const QString& code, int status, const QString& details,
                     const QString& hint)
    : BackendError(restText(message, code, status), BackendFailureKinds::ofStatus(status)),
      message_(message),
      code_(code),
      status_(status),
      details_(details),
      hint_(hint) {}
