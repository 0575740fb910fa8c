// Headless test entry point: offscreen widgets, a private home for preferences, log and
// data, and the translations from the build tree.
#include "core/admin_auth/admin_password_local_source.h"
#include "core/dependency_injection/service_locator.h"
#include "core/networking/backend_client.h"
#include "core/services/sound/sound_service.h"
#include "core/state/effective_settings.h"
#include "support/test_env.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {
// Every test starts from the default settings, whatever an earlier one saved, and silent:
// a test that listens for a sound puts its own player in place.
class DefaultSettingsPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        EffectiveSettings::instance().set({});
        SoundService::instance().setPlayer([](const QString&) {});
    }
};
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TestEnv::isolateProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ambrel"));
    TestEnv::afterApplication();
    // The cheapest Argon2id costs (1 pass, 8 KiB): tests set and check passwords often.
    AdminPasswordLocalSource::setCostsForTesting(1, 8192);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DefaultSettingsPerTest);
    const int result = RUN_ALL_TESTS();
    serviceLocator().reset();
    BackendClient::shutdown();
    return result;
}
