#include "core/logger/debug_logger.h"
#include "core/services/deep_link/deep_link_service.h"
#include "core/utils/background.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
// The running instance answers on this thread's event loop, so the second launch's blocking
// hand-over runs on another thread.
bool handOver(const QString& link) {
    auto future = runInBackground([link] { return DeepLinkService::handOverToRunningInstance(link, 3000); });
    TestEnv::waitUntil([&] { return future.isFinished(); });
    return future.result();
}
}  // namespace

TEST(DeepLinkService, RegistersTheSchemeForTheCurrentUser) {
    DeepLinkService service(std::nullopt);
    service.registerWindowsProtocol();
    QFile entry(DeepLinkService::desktopEntryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("MimeType=x-scheme-handler/corvanedesk;")));
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"") + QCoreApplication::applicationFilePath() + QStringLiteral("\" %u")));
    service.registerWindowsProtocol();  // rewritten at every start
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
    EXPECT_TRUE(handOver(QString()));                                        // a plain second start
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
