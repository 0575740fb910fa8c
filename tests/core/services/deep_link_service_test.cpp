#include "core/services/deep_link/deep_link_service.h"
#include "core/logger/debug_logger.h"
#include "core/utils/background.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {
// The running instance answers on this thread's event loop, so the second launch's blocking
// hand-over runs on another thread.
bool handOver(const QString& link, uint trustedUserId = getuid()) {
    auto future = runInBackground([link, trustedUserId] {
        return DeepLinkService::handOverToRunningInstance(link, TestEnv::kHungTestMs, trustedUserId);
    });
    TestEnv::waitUntil([&] { return future.isFinished(); });
    return future.result();
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// Runs the body with XDG_RUNTIME_DIR unset, as on a machine without a session manager.
template <typename Fn>
void withoutRuntimeFolder(Fn body) {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    body();
    qputenv("XDG_RUNTIME_DIR", saved);
}
}  // namespace

TEST(DeepLinkService, RegistersTheSchemeForTheCurrentUser) {
    DeepLinkService service(std::nullopt);
    service.registerWindowsProtocol();
    QFile entry(DeepLinkService::desktopEntryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("MimeType=x-scheme-handler/corvanedesk;")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("Exec=\"") + QCoreApplication::applicationFilePath() + QStringLiteral("\" %u")));
    service.registerWindowsProtocol();  // rewritten at every start
}

TEST(DeepLinkService, BecomesTheUsersDefaultHandlerKeepingTheRestOfTheList) {
    const QString list = DeepLinkService::mimeAppsListPath();
    struct Case {
        const char* name;
        QByteArray before;  // null: no list yet
        QByteArray after;
    };
    const Case cases[] = {
        {"no list", QByteArray(), "[Default Applications]\nx-scheme-handler/corvanedesk=corvanedesk.desktop;\n"},
        {"other groups only", "[Added Associations]\ntext/plain=gedit.desktop;\n",
         "[Added Associations]\ntext/plain=gedit.desktop;\n\n"
         "[Default Applications]\nx-scheme-handler/corvanedesk=corvanedesk.desktop;\n"},
        {"another handler was the default",
         "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/corvanedesk = other.desktop;\n\n"
         "[Added Associations]\nimage/png=gimp.desktop;\n",
         "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/corvanedesk=corvanedesk.desktop;\n\n"
         "[Added Associations]\nimage/png=gimp.desktop;\n"},
        {"group without the scheme, then another group",
         "[Default Applications]\ntext/html=firefox.desktop\n\n[Added Associations]\nimage/png=gimp.desktop;",
         "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/corvanedesk=corvanedesk.desktop;\n\n"
         "[Added Associations]\nimage/png=gimp.desktop;\n"},
    };
    for (const Case& c : cases) {
        QFile::remove(list);
        if (!c.before.isNull()) writeAll(list, c.before);
        DeepLinkService service(std::nullopt);
        service.registerWindowsProtocol();
        EXPECT_EQ(readAll(list), c.after) << c.name;
        service.registerWindowsProtocol();  // a second start changes nothing
        EXPECT_EQ(readAll(list), c.after) << c.name;
    }
}

TEST(DeepLinkService, ALinkIsNeverHandedToAListenerOfAnotherUser) {
    // The name is taken by a listener; the launching process trusts only another user id,
    // as it would when a foreign user's process held the name.
    QLocalServer::removeServer(DeepLinkService::channelName());
    QLocalServer foreign;
    ASSERT_TRUE(foreign.listen(DeepLinkService::channelName())) << foreign.errorString().toStdString();
    QByteArray received;
    int connections = 0;
    QObject::connect(&foreign, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* socket = foreign.nextPendingConnection()) {
            ++connections;
            QObject::connect(socket, &QLocalSocket::readyRead, [&received, socket] {
                received += socket->readAll();
                socket->write("ok\n");
            });
        }
    });
    EXPECT_FALSE(handOver(QStringLiteral("corvanedesk://auth?code=secret"), getuid() + 1));
    TestEnv::waitUntil([&] { return connections > 0; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.isEmpty()) << received.toStdString();

    // The same listener passes the check of its own user.
    EXPECT_TRUE(handOver(QStringLiteral("corvanedesk://auth?code=mine")));
    EXPECT_EQ(received, QByteArray("corvanedesk://auth?code=mine\n"));
}

TEST(DeepLinkService, WithoutARuntimeFolderTheChannelLivesInAnOwnerOnlyFolder) {
    withoutRuntimeFolder([] {
        const QString name = DeepLinkService::channelName();
        const QString folder = QFileInfo(name).absolutePath();
        // A full path in the user's own state folder; a bare name would land in the shared
        // temporary folder.
        EXPECT_TRUE(QDir::isAbsolutePath(name)) << name.toStdString();
        EXPECT_EQ(folder, qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/Ambrel/links"));
        EXPECT_NE(folder, QDir::tempPath());
        // A folder left too open by someone is closed before the channel opens in it.
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther);
        {
            DeepLinkService service(std::nullopt);
            TestEnv::wait(service.init());
            EXPECT_EQ(QFileInfo(folder).permissions() &
                          ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSignalSpy links(&service, &DeepLinkService::uriStream);
            EXPECT_TRUE(handOver(QStringLiteral("corvanedesk://auth?code=private")));
            EXPECT_TRUE(TestEnv::waitUntil([&] { return links.size() == 1; }));
        }
        QLocalServer::removeServer(DeepLinkService::channelName());
    });
}

TEST(DeepLinkService, LaterLaunchesHandTheirLinksOverInOrderAndMasked) {
    DebugLogger::init();
    EXPECT_FALSE(handOver(QStringLiteral("corvanedesk://auth?code=1")));  // nobody listens yet

    DeepLinkService service(QUrl(QStringLiteral("corvanedesk://auth?code=first")));
    TestEnv::wait(service.init());
    QSignalSpy links(&service, &DeepLinkService::uriStream);
    QSignalSpy activations(&service, &DeepLinkService::activationRequested);

    EXPECT_TRUE(handOver(QStringLiteral("corvanedesk://auth?code=one#access_token=tok")));
    EXPECT_TRUE(handOver(QStringLiteral("corvanedesk://auth?code=two")));
    EXPECT_TRUE(handOver(QStringLiteral("https://example.com/?code=three")));  // logged, not handed on
    EXPECT_TRUE(handOver(QString()));                                          // a plain second start
    ASSERT_TRUE(TestEnv::waitUntil([&] { return links.size() == 2 && activations.size() == 4; }));
    EXPECT_EQ(links[0][0].toUrl().toString(), QStringLiteral("corvanedesk://auth?code=one#access_token=tok"));
    EXPECT_EQ(links[1][0].toUrl().toString(), QStringLiteral("corvanedesk://auth?code=two"));

    const QString log = TestEnv::readDebugLog();
    EXPECT_TRUE(log.contains(QStringLiteral("INITIAL URI = corvanedesk://auth?code=***")));
    const qsizetype one = log.indexOf(QStringLiteral("STREAM URI = corvanedesk://auth?code=***#access_token=***"));
    const qsizetype two = log.indexOf(QStringLiteral("STREAM URI = corvanedesk://auth?code=***"), one + 1);
    EXPECT_GE(one, 0);
    EXPECT_GT(two, one);
    EXPECT_TRUE(log.contains(QStringLiteral("STREAM URI = https://example.com/?code=***")));
    for (const char* secret : {"first", "one", "tok", "two", "three"})
        EXPECT_FALSE(log.contains(QStringLiteral("=") + QLatin1String(secret))) << secret;
}
