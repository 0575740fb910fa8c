#include "app/startup.h"
#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/networking/backend_client.h"
#include "core/services/deep_link/deep_link_service.h"
#include "core/utils/heap_reuse.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

QtMessageHandler g_previousHandler = nullptr;

void frameworkErrorHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) Startup::logErrorBanner(QStringLiteral("FRAMEWORK ERROR"), message);
    if (type == QtFatalMsg) DebugLogger::flush();
    if (g_previousHandler) g_previousHandler(type, context, message);
}

QCoro::Task<> startGuarded(QStringList arguments) {
    try {
        co_await Startup::run(std::move(arguments));
    } catch (const std::exception& e) {
        Startup::logErrorBanner(QStringLiteral("UNCAUGHT ERROR"), QString::fromUtf8(e.what()));
        DebugLogger::flush();
        QMessageBox::critical(nullptr, trKey("app.title"),
                              trKey("app.startupFailed", {{QStringLiteral("error"), QString::fromUtf8(e.what())},
                                                          {QStringLiteral("path"), DebugLogger::path()}}));
        QApplication::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    keepFreedMemoryForReuse();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ambrel"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));

    // A second launch hands its link to the running window and leaves before it touches
    // the log, the database or the profiles.
    const QStringList arguments = QApplication::arguments().mid(1);
    if (DeepLinkService::handOverToRunningInstance(arguments.value(0))) return 0;

    try {
        DebugLogger::init();
    } catch (const std::exception& e) {
        // Without a log the application still works; say so where someone may look.
        std::fprintf(stderr, "Ambrel: debug log unavailable: %s\n", e.what());
    }
    g_previousHandler = qInstallMessageHandler(frameworkErrorHandler);

    startGuarded(arguments);
    const int code = QApplication::exec();
    // Services go before the application object they may still use.
    serviceLocator().reset();
    BackendClient::shutdown();
    DebugLogger::flush();
    return code;
}
