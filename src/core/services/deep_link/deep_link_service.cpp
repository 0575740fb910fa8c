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
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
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
// The user id of the process at the other end of a connected local socket.
std::optional<uid_t> peerUserId(QLocalSocket& socket) {
    const int fd = static_cast<int>(socket.socketDescriptor());
#ifdef SO_PEERCRED
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return std::nullopt;
    return credentials.uid;
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (getpeereid(fd, &uid, &gid) != 0) return std::nullopt;
    return uid;
#endif
}

QString privateChannelFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty()) state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/Ambrel/links");
}

bool usableRuntimeFolder(QString* folder) {
    *folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !folder->isEmpty() && QFileInfo(*folder).isDir();
}

// The socket's folder must be a real folder of this user that nobody else can enter:
// otherwise another user could put a listener of their own under the name.
bool preparePrivateFolder(const QString& folder, QString* error) {
    QDir().mkpath(QFileInfo(folder).absolutePath());
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        *error = QStringLiteral("cannot create ") + folder;
        return false;
    }
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
        *error = folder + QStringLiteral(" is not a folder of the current user");
        return false;
    }
    if ((info.st_mode & 0077) != 0 && ::chmod(path.constData(), 0700) != 0) {
        *error = QStringLiteral("cannot restrict ") + folder;
        return false;
    }
    return true;
}
#endif

// Sets mimeType's entry of the [Default Applications] group to desktopFile, as
// `xdg-mime default` does, keeping every other line of the list as it was.
QByteArray withDefaultApplication(const QByteArray& list, const QByteArray& mimeType, const QByteArray& desktopFile) {
    const QByteArray group = "[Default Applications]";
    const QByteArray entry = mimeType + '=' + desktopFile + ';';
    QList<QByteArray> lines = list.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    qsizetype groupStart = -1;
    qsizetype insertAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.startsWith('[')) {
            if (groupStart >= 0) break;
            if (line == group) groupStart = insertAt = i + 1;
            continue;
        }
        if (groupStart < 0) continue;
        if (!line.isEmpty()) insertAt = i + 1;
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && line.left(equals).trimmed() == mimeType) {
            lines[i] = entry;
            return lines.join('\n') + '\n';
        }
    }
    if (groupStart >= 0) {
        lines.insert(insertAt, entry);
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines.append(QByteArray());
        lines.append(group);
        lines.append(entry);
    }
    return lines.join('\n') + '\n';
}

}  // namespace

DeepLinkService::DeepLinkService(std::optional<QUrl> initialLink, QObject* parent)
    : QObject(parent), initialLink_(std::move(initialLink)) {}

DeepLinkService::~DeepLinkService() = default;

QString DeepLinkService::channelName() {
#ifdef Q_OS_UNIX
    // A bare name would put the socket in the shared temporary folder.
    QString runtime;
    if (usableRuntimeFolder(&runtime)) return runtime + QStringLiteral("/ambrel-links");
    return privateChannelFolder() + QStringLiteral("/ambrel-links");
#else
    return QStringLiteral("ambrel-links-") + qEnvironmentVariable("USERNAME");
#endif
}

QString DeepLinkService::desktopEntryPath() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/applications/corvanedesk.desktop");
}

QString DeepLinkService::mimeAppsListPath() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/mimeapps.list");
}

bool DeepLinkService::isAuthLink(const QUrl& url) {
    return url.scheme() == QLatin1String("corvanedesk") && url.host() == QLatin1String("auth");
}

void DeepLinkService::registerWindowsProtocol() {
    const QString executable = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
#ifdef Q_OS_WIN
    QSettings key(QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\corvanedesk"), QSettings::NativeFormat);
    key.setValue(QStringLiteral("Default"), QStringLiteral("URL:Ambrel Auth Callback"));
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
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Ambrel\n"
                                         "Comment=URL:Ambrel Auth Callback\n"
                                         "Exec=%1 %u\n"
                                         "NoDisplay=true\n"
                                         "Terminal=false\n"
                                         "MimeType=x-scheme-handler/corvanedesk;\n")
                              .arg(quoteForDesktopEntry(executable));
    file.write(entry.toUtf8());
    if (!file.commit()) throw std::runtime_error("Cannot write " + path.toStdString());
    registerDefaultHandler();
#endif
}

void DeepLinkService::registerDefaultHandler() {
    // A desktop entry alone only makes the program one candidate; browsers open the
    // user's default handler.
    const QString path = mimeAppsListPath();
    QByteArray before;
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            throw std::runtime_error("Cannot read " + path.toStdString() + ": " + existing.errorString().toStdString());
        before = existing.readAll();
        existing.close();
    }
    const QByteArray after = withDefaultApplication(before, "x-scheme-handler/corvanedesk",
                                                    QFileInfo(desktopEntryPath()).fileName().toUtf8());
    if (after != before) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("Cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
        file.write(after);
        if (!file.commit()) throw std::runtime_error("Cannot write " + path.toStdString());
    }
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!tool.isEmpty())
        QProcess::startDetached(tool, {QStringLiteral("-q"), QFileInfo(desktopEntryPath()).absolutePath()});
}

QCoro::Task<> DeepLinkService::init() {
    QPointer<DeepLinkService> self(this);
    try {
        const QString shown =
            initialLink_ ? maskLink(initialLink_->toString(QUrl::FullyEncoded)) : QStringLiteral("null");
        const QString line = QStringLiteral("INITIAL URI = ") + shown;
        std::printf("INITIAL URI: %s\n", qPrintable(shown));
        auto written = DebugLogger::log(line);
        co_await written;
    } catch (...) {
        // the start-up link reaches the application through the command line anyway
    }
    if (!self) co_return;

#ifdef Q_OS_UNIX
    QString runtime;
    if (!usableRuntimeFolder(&runtime)) {
        QString error;
        if (!preparePrivateFolder(privateChannelFolder(), &error)) {
            DebugLogger::log(QStringLiteral("DeepLinkService: cannot listen for links: ") + error);
            co_return;
        }
    }
#endif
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
        if (peerUserId(*socket) != getuid()) {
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
            if (link.isEmpty()) return;
            queued_.append(link);
            if (!delivering_) deliverQueued();
        });
    }
}

QCoro::Task<> DeepLinkService::deliverQueued() {
    QPointer<DeepLinkService> self(this);
    delivering_ = true;
    while (!queued_.isEmpty()) {
        const QString link = queued_.takeFirst();
        const QString shown = maskLink(link);
        try {
            auto written = DebugLogger::log(QStringLiteral("STREAM URI = ") + shown);
            co_await written;
        } catch (...) {
            // A trace line the log could not take: the link is printed below and handled anyway.
        }
        std::printf("STREAM URI: %s\n", qPrintable(shown));
        if (!self) co_return;
        const QUrl url(link, QUrl::StrictMode);
        if (url.isValid() && isAuthLink(url)) Q_EMIT uriStream(url);
        if (!self) co_return;
    }
    delivering_ = false;
}

bool DeepLinkService::handOverToRunningInstance(const QString& link, int timeoutMs) {
#ifdef Q_OS_UNIX
    return handOverToRunningInstance(link, timeoutMs, getuid());
#else
    return handOverToRunningInstance(link, timeoutMs, 0);
#endif
}

bool DeepLinkService::handOverToRunningInstance(const QString& link, int timeoutMs, uint trustedUserId) {
    QLocalSocket socket;
    socket.connectToServer(channelName());
    if (!socket.waitForConnected(timeoutMs)) return false;
#ifdef Q_OS_UNIX
    // Links carry one-time codes: never hand one to a listener of another user.
    if (peerUserId(socket) != static_cast<uid_t>(trustedUserId)) {
        socket.abort();
        return false;
    }
#else
    Q_UNUSED(trustedUserId);
#endif
    socket.write(link.toUtf8().left(kMaxLinkBytes - 1) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // The answer tells that a live instance took the link, not a stale socket.
    if (!socket.waitForReadyRead(timeoutMs)) return false;
    return socket.readLine().startsWith("ok");
}
