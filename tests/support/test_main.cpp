// Headless test entry point: offscreen widgets, a private home for preferences, log and
// data, and the translations from the build tree.
#include "support/test_env.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TestEnv::isolateProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ambrel"));
    TestEnv::afterApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
