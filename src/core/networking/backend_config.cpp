#include "core/networking/backend_config.h"

#include <QHostAddress>

#include <stdexcept>

namespace {

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString setting(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name).trimmed();
    return value.isEmpty() ? fallback : value;
}

}  // namespace

QString BackendConfig::defaultUrl() { return QStringLiteral("https://ydctpkhwwanurzrteybi.supabase.co"); }

QString BackendConfig::defaultApiKey() { return QStringLiteral("sb_publishable_7I-A5iFX1PuXda5TUYw441Uzjkddy2Q"); }

BackendConfig BackendConfig::fromEnvironment() {
    return make(setting("AMBREL_BACKEND_URL", defaultUrl()), setting("AMBREL_BACKEND_KEY", defaultApiKey()));
}

BackendConfig BackendConfig::make(const QString& url, const QString& apiKey) {
    QUrl parsed(url, QUrl::StrictMode);
    // Never echo credentials or query values into an error that may reach the log.
    const std::string shown =
        parsed.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toStdString();
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw std::invalid_argument("AMBREL_BACKEND_URL is not an http(s) URL: " + shown);
    if (scheme == QLatin1String("http") && !isLoopbackHost(parsed.host()))
        throw std::invalid_argument("AMBREL_BACKEND_URL must use https unless it points at this computer: " + shown);
    if (parsed.hasQuery() || parsed.hasFragment() || !parsed.userInfo().isEmpty())
        throw std::invalid_argument("AMBREL_BACKEND_URL must be a plain base URL: " + shown);
    QString path = parsed.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    parsed.setPath(path);
    if (apiKey.trimmed().isEmpty()) throw std::invalid_argument("AMBREL_BACKEND_KEY is empty");
    return BackendConfig{parsed, apiKey.trimmed()};
}
