#include "core/services/deep_link/deep_link_service.h"

#include "core/logger/debug_logger.h"
#include "core/utils/link_masking.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSaveFile>
#include <QSettings>

#include <cstdio>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

constexpr int kMaxLinkBytes = 8192;

// A desktop entry's Exec value: quoted, with the characters the format reserves escaped.
QString quoteForDesktopEntry(const QString& path) {
    QString escaped;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

#ifdef Q_OS_UNIX
bool peerIsSameUser(QLocalSocket* socket) {
#ifdef SO_PEERCRED
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
#else
    Q_UNUSED(socket);
    return true;  // the socket file itself is owner-only
#endif
}
#endif

}  // namespace

DeepLinkService::DeepLinkService(std::optional<QUrl> initialLink, QObject* parent)
    : QObject(parent), initialLink_(std::move(initialLink)) {}

DeepLinkService::~DeepLinkService() = default;

QString DeepLinkService::channelName() {
#ifdef Q_OS_UNIX
    // The per-user runtime folder is private to the user; the temporary folder is the
    // fallback, with the user id in the name.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return runtime + QStringLiteral("/ambrel-links");
    return QStringLiteral("ambrel-links-%1").arg(getuid());
#else
    return QStringLiteral("ambrel-links-") + qEnvironmentVariable("USERNAME");
#endif
}

QString DeepLinkService::desktopEntryPath() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/applications/corvanedesk.desktop");
}

bool DeepLinkService::isAuthLink(const QUrl& url) {
    return url.scheme() == QLatin1String("corvanedesk") && url.host() == QLatin1String("auth");
}

void DeepLinkService::registerWindowsProtocol() {
    const QString executable = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
#ifdef Q_OS_WIN
    QSettings key(QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\corvanedesk"), QSettings::NativeFormat);
    key.setValue(QStringLiteral("Default"), QStringLiteral("URL:Corvane Desk Auth Callback"));
    key.setValue(QStringLiteral("URL Protocol"), QString());
    key.setValue(QStringLiteral("shell/open/command/Default"),
                 QLatin1Char('"') + executable + QStringLiteral("\" \"%1\""));
    key.sync();
    if (key.status() != QSettings::NoError) throw std::runtime_error("Cannot write the URL protocol registry key");
#else
    const QString path = desktopEntryPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    const QString entry = QStringLiteral(
                              "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Ambrel\n"
                              "Comment=URL:Corvane Desk Auth Callback\n"
                              "Exec=%1 %u\n"
                              "NoDisplay=true\n"
                              "Terminal=false\n"
                              "MimeType=x-scheme-handler/corvanedesk;\n")
                              .arg(quoteForDesktopEntry(executable));
    file.write(entry.toUtf8());
    if (!file.commit()) throw std::runtime_error("Cannot write " + path.toStdString());
#endif
}

QCoro::Task<> DeepLinkService::init() {
    QPointer<DeepLinkService> self(this);
    try {
        const QString shown = initialLink_ ? maskLink(initialLink_->toString(QUrl::FullyEncoded)) : QStringLiteral("null");
        const QString line = QStringLiteral("INITIAL URI = ") + shown;
        std::printf("INITIAL URI: %s\n", qPrintable(shown));
        auto written = DebugLogger::log(line);
        co_await written;
    } catch (...) {
        // the start-up link reaches the application through the command line anyway
    }
    if (!self) co_return;

    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A stale socket from a crashed run would block the name.
    QLocalServer::removeServer(channelName());
    if (!server_->listen(channelName())) {
        DebugLogger::log(QStringLiteral("DeepLinkService: cannot listen for links: ") + server_->errorString());
        co_return;
    }
    connect(server_, &QLocalServer::newConnection, this, &DeepLinkService::acceptConnection);
}

void DeepLinkService::acceptConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
#ifdef Q_OS_UNIX
        if (!peerIsSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
#endif
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxLinkBytes) socket->abort();
                return;
            }
            const QString link = QString::fromUtf8(socket->readLine(kMaxLinkBytes)).trimmed();
            socket->write("ok\n");
            socket->disconnectFromServer();
            Q_EMIT activationRequested();
            if (!link.isEmpty()) deliver(link);
        });
    }
}

QCoro::Task<> DeepLinkService::deliver(QString link) {
    QPointer<DeepLinkService> self(this);
    const QString shown = maskLink(link);
    try {
        auto written = DebugLogger::log(QStringLiteral("STREAM URI = ") + shown);
        co_await written;
    } catch (...) {
    }
    std::printf("STREAM URI: %s\n", qPrintable(shown));
    if (!self) co_return;
    const QUrl url(link, QUrl::StrictMode);
    if (url.isValid() && isAuthLink(url)) Q_EMIT uriStream(url);
}

bool DeepLinkService::handOverToRunningInstance(const QString& link, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(channelName());
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(link.toUtf8().left(kMaxLinkBytes - 1) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // The answer tells that a live instance took the link, not a stale socket.
    if (!socket.waitForReadyRead(timeoutMs)) return false;
    return socket.readLine().startsWith("ok");
}
