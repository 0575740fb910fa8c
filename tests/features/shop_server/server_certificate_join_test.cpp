#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "features/settings/presentation/widgets/settings_text_field.h"
#include "features/shop_server/data/sync/database_runner.h"
#include "features/shop_server/presentation/dialogs/server_certificate_dialog.h"
#include "features/shop_server/presentation/sections/shop_server_section.h"
#include "shop_fixture.h"
#include "support/screenshots.h"
#include "support/test_admin_lock.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>

#include <gtest/gtest.h>

using namespace shop_server;

namespace {

// What the server's administrator reads with openssl: "AB:CD:…".
QString administratorsFingerprint(const QString& certificate) {
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("x509"), QStringLiteral("-noout"), QStringLiteral("-fingerprint"),
                   QStringLiteral("-sha256"), QStringLiteral("-in"), certificate});
    EXPECT_TRUE(openssl.waitForFinished(-1));
    return QString::fromUtf8(openssl.readAllStandardOutput()).trimmed().section(QLatin1Char('='), 1);
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fingerprint dialog on screen, waiting for it; null when none showed.
AppConfirmDialog* shownDialog(const QString& name) {
    AppConfirmDialog* found = nullptr;
    TestEnv::waitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<AppConfirmDialog*>(widget);
            if (dialog && dialog->isVisible() && dialog->objectName() == name) found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

AppConfirmDialog* shownFingerprintDialog() { return shownDialog(QStringLiteral("ServerFingerprintDialog")); }

// The fingerprint as the dialog shows it, its lines joined.
QString shownFingerprint(AppConfirmDialog* dialog) {
    QStringList lines;
    if (auto* groups = dialog->findChild<QWidget*>(QStringLiteral("fingerprint")))
        for (AppLabel* line : groups->findChildren<AppLabel*>()) lines << line->text();
    return lines.join(QLatin1Char(':'));
}

class ServerCertificateJoinTest : public ::testing::Test {
protected:
    shop_fixture::Shop shop;
    TestDatabase db;
    QTemporaryDir dir;
    TestAdminLock lock;
    std::shared_ptr<ShopServerLinkStore> store;
    std::shared_ptr<SyncService> sync;
    std::unique_ptr<QWidget> window;
    ShopServerSection* section = nullptr;

    void SetUp() override {
        serviceLocator().reset();
        lock.install();
        db.exec("CREATE TABLE IF NOT EXISTS till (till_id TEXT NOT NULL, till_code TEXT NOT NULL DEFAULT 'T1',"
                " joined INTEGER NOT NULL DEFAULT 0);"
                "CREATE TABLE IF NOT EXISTS outbox_events (till_seq INTEGER PRIMARY KEY, event_id TEXT NOT NULL UNIQUE,"
                " till_id TEXT NOT NULL, kind TEXT NOT NULL, payload TEXT NOT NULL, local_time TEXT NOT NULL,"
                " server_seq INTEGER);"
                "INSERT INTO till (till_id) SELECT 'till-b' WHERE NOT EXISTS (SELECT 1 FROM till);"
                "UPDATE till SET till_id = 'till-b';");
        store = std::make_shared<ShopServerLinkStore>(dir.filePath(QStringLiteral("shop-server.json")));
        sync = std::make_shared<SyncService>(databaseRunner(db.shared()), tillApplier());
        sync->setTiming(
            {std::chrono::milliseconds(100), std::chrono::milliseconds(20), std::chrono::milliseconds(200)});
        serviceLocator().registerInstance<ShopServerLinkStore>(store);
        serviceLocator().registerInstance<SyncService>(sync);
        serviceLocator().registerInstance<DatabaseService>(db.shared());
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        section = static_cast<ShopServerSection*>(makeShopServerCard());
        layout->addWidget(section);
        layout->addStretch(1);
        window->resize(900, 900);
        window->show();
        TestEnv::flushEvents();
    }
    void TearDown() override {
        window.reset();
        sync->stop();
        serviceLocator().reset();
        Screenshots::restoreDefaults();
    }

    static void type(settings::SettingsTextField* field, const QString& text) {
        QLineEdit* edit = field->input()->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // The server's details as a till on another machine types them: its address, not its socket.
    void fill(const QString& caFile = {}) {
        const ServerAddress address = shop.tillAddress();
        type(section->hostField(), QStringLiteral("127.0.0.1"));
        type(section->portField(), QString::number(address.port));
        type(section->databaseField(), address.database);
        type(section->userField(), address.user);
        type(section->passwordField(), address.password);
        type(section->tillCodeField(), QStringLiteral("T2"));
        type(section->caFileField(), caFile);
    }
    // The administrator password is asked once; the session stays unlocked after.
    void join() {
        QTest::mouseClick(section->joinButton(), Qt::LeftButton);
        if (!unlocked) {
            ASSERT_TRUE(TestAdminLock::answer(true));
        }
        unlocked = true;
    }
    bool unlocked = false;
    QStringList keptCertificates() const {
        return QDir(dir.path()).entryList({QStringLiteral("shop-server-certificate-*")}, QDir::Files);
    }
    static QString onlineTls() {
        return trKey("settings.shopServer.state.onlineTls", {{QStringLiteral("code"), QStringLiteral("T2")}});
    }
};

}  // namespace

// Joining over TLS shows the fingerprint of the certificate the server presents, as the
// administrator reads it. Declined, nothing is kept; confirmed, the certificate is kept
// owner-only beside the link and every connection checks it: the server given another
// certificate is refused, and the card says why.
TEST_F(ServerCertificateJoinTest, TheServersFingerprintIsConfirmedPinnedAndCheckedFromThenOn) {
    shop.server.offerTls();
    const QString fingerprint = administratorsFingerprint(shop.server.certificateFile());
    ASSERT_FALSE(fingerprint.isEmpty());

    fill();
    join();
    AppConfirmDialog* asked = shownFingerprintDialog();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->titleLabel()->text(), trKey("settings.shopServer.certificate.title"));
    EXPECT_EQ(shownFingerprint(asked), fingerprint);
    QPointer<AppConfirmDialog> declined(asked);
    QTest::mouseClick(asked->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(TestEnv::waitFor([&] { return declined.isNull(); }));
    TestEnv::flushEvents();
    EXPECT_FALSE(QFile::exists(store->path()));
    EXPECT_TRUE(keptCertificates().isEmpty());
    EXPECT_FALSE(sync->running());

    join();
    asked = shownFingerprintDialog();
    ASSERT_NE(asked, nullptr);
    QTest::mouseClick(asked->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(TestEnv::waitFor([&] { return section->stateText() == onlineTls(); }))
        << section->stateText().toStdString() << " " << section->problemText().toStdString();
    const auto link = store->load();
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->fingerprint, fingerprint);
    EXPECT_FALSE(link->address.verifyHostName);
    EXPECT_EQ(keptCertificates().size(), 1);
    EXPECT_EQ(fileBytes(link->address.trustedCertificates), fileBytes(shop.server.certificateFile()));
    EXPECT_EQ(QFile::permissions(link->address.trustedCertificates) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Another machine in the server's place, with a certificate of its own.
    shop.server.offerTls(QStringLiteral("shop-server.example"));
    sync->nudge();
    EXPECT_TRUE(TestEnv::waitFor([&] {
        return section->problemText() == trKey("settings.shopServer.problem.certificateChanged");
    })) << section->problemText().toStdString();

    // Leaving forgets the pinned certificate with the link.
    QTest::mouseClick(section->leaveButton(), Qt::LeftButton);
    AppConfirmDialog* leaving = shownDialog(QStringLiteral("ShopServerLeaveDialog"));
    ASSERT_NE(leaving, nullptr);
    leaving->confirmButton()->click();
    ASSERT_TRUE(TestEnv::waitFor([&] { return !QFile::exists(store->path()); }));
    EXPECT_TRUE(keptCertificates().isEmpty());
}

// With the shop's CA file there is no fingerprint to confirm: the server's certificate must be
// signed by it for the address typed. A certificate the CA signed cannot be pinned alone, and
// the dialog says to give the CA file; a CA file that cannot be read is named.
TEST_F(ServerCertificateJoinTest, TheShopsCaFileIsCheckedWithoutAFingerprintToConfirm) {
    shop.server.offerTls(QStringLiteral("127.0.0.1"), true);

    fill();
    join();
    AppConfirmDialog* asked = shownFingerprintDialog();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->titleLabel()->text(), trKey("settings.shopServer.certificate.needsCaTitle"));
    EXPECT_EQ(shownFingerprint(asked), administratorsFingerprint(shop.server.certificateFile()));
    EXPECT_FALSE(asked->confirmButton()->isVisible());
    QPointer<AppConfirmDialog> closed(asked);
    QTest::mouseClick(asked->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(TestEnv::waitFor([&] { return closed.isNull(); }));
    TestEnv::flushEvents();
    EXPECT_FALSE(QFile::exists(store->path()));

    fill(dir.filePath(QStringLiteral("no-such-ca.pem")));
    join();
    ASSERT_TRUE(TestEnv::waitFor([&] {
        return section->problemText() == trKey("settings.shopServer.joinProblem.certificateUnreadable");
    })) << section->problemText().toStdString();
    EXPECT_FALSE(QFile::exists(store->path()));

    fill(shop.server.authorityFile());
    join();
    ASSERT_TRUE(TestEnv::waitFor([&] { return section->stateText() == onlineTls(); }))
        << section->stateText().toStdString() << " " << section->problemText().toStdString();
    const auto link = store->load();
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->address.trustedCertificates, shop.server.authorityFile());
    EXPECT_TRUE(link->address.verifyHostName);
    EXPECT_TRUE(link->fingerprint.isEmpty());
    EXPECT_TRUE(keptCertificates().isEmpty());
    EXPECT_EQ(section->caFileField()->text(), shop.server.authorityFile());
}

// The fingerprint to confirm, and the certificate that needs the shop's CA file, over the card
// in both themes and languages.
TEST_F(ServerCertificateJoinTest, Screenshots) {
    const QString out = Screenshots::directory();
    if (out.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    ServerCertificate certificate;
    certificate.fingerprint =
        "3F:A2:9C:01:7B:E4:55:D0:18:6C:B3:92:4E:AF:07:61:C8:2D:95:3A:E1:70:BC:4F:66:09:D7:8E:21:5B:C4:FA";
    for (const bool selfSigned : {true, false}) {
        certificate.selfSigned = selfSigned;
        for (const bool dark : {false, true}) {
            for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
                AppTheme::apply(dark, false);
                Localization::instance().setLocale(locale);
                auto asking = askServerFingerprint(section, certificate);
                AppConfirmDialog* dialog = shownFingerprintDialog();
                ASSERT_NE(dialog, nullptr);
                TestEnv::waitForAnimations(dialog);
                EXPECT_TRUE(Screenshots::save(
                    window.get(), out,
                    selfSigned ? QStringLiteral("shop_server_fingerprint") : QStringLiteral("shop_server_needs_ca"),
                    dark, locale));
                QPointer<AppConfirmDialog> closing(dialog);
                dialog->reject();
                ASSERT_TRUE(TestEnv::waitFor([&] { return closing.isNull(); }));
            }
        }
    }
}
