// Who a sale names as its cashier, with the real profile store and the local backend.
#include "core/services/cashier/cashier.h"
#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/networking/backend_client.h"
#include "core/storage/app_paths_service.h"
#include "core/storage/box_store.h"
#include "core/storage/storage_service.h"
#include "support/backend_test_server.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CashierTest : public ::testing::Test {
protected:
    void SetUp() override {
        serviceLocator().reset();
        qputenv("LOCALAPPDATA", QFile::encodeName(root_.path()));
        paths_.init();
    }
    void TearDown() override {
        BackendClient::shutdown();  // before the server stops
        server_.reset();
        serviceLocator().reset();
        qputenv("LOCALAPPDATA", QFile::encodeName(TestEnv::root() + "/localappdata"));
        Localization::instance().setLocale(QStringLiteral("en"));
    }

    void addProfile(const QString& name) {
        auto storage = std::make_shared<StorageService>(store_);
        TestEnv::wait(storage->init(paths_));
        const QString picture = QDir(root_.path()).filePath(QStringLiteral("me.png"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        image.save(picture, "PNG");
        ASSERT_TRUE(TestEnv::wait(storage->saveUser(picture, name)).isSuccess());
        serviceLocator().registerInstance<StorageService>(storage);
    }
    void signIn(nlohmann::ordered_json metadata) {
        server_ = std::make_unique<BackendTestServer>();
        server_->addUser("owner@shop.test", "account-pass", true, std::move(metadata));
        BackendClient::initialize(BackendConfig::make(server_->url(), BackendTestServer::kApiKey),
                                  QDir(root_.path()).filePath(QStringLiteral("session.json")));
        TestEnv::wait(BackendClient::instance()->signInWithPassword("owner@shop.test", "account-pass"));
        ASSERT_TRUE(BackendClient::instance()->currentUser());
    }

    QTemporaryDir root_;
    AppPathsService paths_;
    BoxStore store_;
    std::unique_ptr<BackendTestServer> server_;
};

}  // namespace

TEST_F(CashierTest, NobodyKnownIsTheAdmin) {
    EXPECT_EQ(Cashier::current(), QStringLiteral("Admin"));
    signIn(nlohmann::ordered_json::object());  // an account without a name
    EXPECT_EQ(Cashier::current(), QStringLiteral("Admin"));
}

TEST_F(CashierTest, TheLocalProfileWithoutAnAccount) {
    addProfile(QStringLiteral("Mona"));
    EXPECT_EQ(Cashier::current(), QStringLiteral("Mona"));
    signIn({{"name", "   "}});  // a blank account name does not count
    EXPECT_EQ(Cashier::current(), QStringLiteral("Mona"));
}

TEST_F(CashierTest, TheSignedInAccountsNameFirst) {
    addProfile(QStringLiteral("Mona"));
    signIn({{"name", " Karim Adel "}});
    EXPECT_EQ(Cashier::current(), QStringLiteral("Karim Adel"));
    TestEnv::wait(BackendClient::instance()->signOut());
    EXPECT_EQ(Cashier::current(), QStringLiteral("Mona"));
}

// The stored name stays plain; only the default one is translated for the reader.
TEST_F(CashierTest, TheDefaultNameIsShownInTheUsersLanguage) {
    struct Case {
        const char* locale;
        const char* stored;
        const char* shown;
    };
    for (const Case& c :
         {Case{"en", "Admin", "Shop owner"}, Case{"en", "", "Shop owner"}, Case{"en", "Mona", "Mona"},
          Case{"ar", "Admin", "صاحب المتجر"}, Case{"ar", "", "صاحب المتجر"}, Case{"ar", "Mona", "Mona"}}) {
        Localization::instance().setLocale(QString::fromLatin1(c.locale));
        EXPECT_EQ(Cashier::shown(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown))
            << c.locale << " " << c.stored;
    }
}
