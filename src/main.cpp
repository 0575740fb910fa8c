#include "app/command_line.h"
#include "app/startup.h"
#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/networking/backend_client.h"
#include "core/startup/instance_lock.h"
#include "core/startup/startup_marks.h"
#include "core/storage/app_paths_service.h"
#include "core/utils/stored_time.h"

#include <QApplication>
#include <QMessageBox>

#include <chrono>
#include <cstdio>
#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

QtMessageHandler g_previousHandler = nullptr;

void frameworkErrorHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        Startup::logErrorBanner(QStringLiteral("FRAMEWORK ERROR"), message);
    if (type == QtFatalMsg) DebugLogger::flush();
    if (g_previousHandler) g_previousHandler(type, context, message);
}

QCoro::Task<> startGuarded(QStringList arguments) {
    try {
        co_await Startup::run(std::move(arguments));
    } catch (const std::exception& e) {
        Startup::logErrorBanner(QStringLiteral("UNCAUGHT ERROR"), QString::fromUtf8(e.what()));
        DebugLogger::flush();
        QMessageBox::critical(nullptr, trKey("app.title"), Startup::failureMessage(e));
        QApplication::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    StartupMarks::mark("main");
#ifdef __GLIBC__
    // Two heaps serve a window and its few helper threads; glibc's default, a heap per thread
    // up to eight per processor, held about 3 MiB more at the empty shop's start (the
    // products page's pictures, read on four threads, came no slower with two).
    mallopt(M_ARENA_MAX, 2);
#endif
    takeSystemTimeZoneOnce();
    QApplication::setApplicationName(QStringLiteral("Ambrel"));
    QApplication::setApplicationVersion(QStringLiteral(AMBREL_VERSION));

    // Options are answered without a display, a lock or a log: they work over a terminal
    // and beside a running window.
    if (const std::optional<int> code = CommandLine::handle(argc, argv)) return *code;

    QApplication app(argc, argv);
    StartupMarks::mark("application");
    // Names the installed desktop entry, which also handles the links.
    QApplication::setDesktopFileName(QStringLiteral(AMBREL_APP_ID));

    // A second launch hands its link to the running window and leaves before it touches
    // the log, the database or the profiles. The lock is held until the process ends.
    const QStringList arguments = QApplication::arguments().mid(1);
    InstanceLock instance(InstanceLock::pathIn(AppPathsService::baseFolder()));
    try {
        switch (InstanceClaim::claim(instance, arguments.value(0), std::chrono::seconds(20))) {
        case InstanceClaim::Outcome::run: break;
        case InstanceClaim::Outcome::handedOver: return 0;
        case InstanceClaim::Outcome::busy:
            std::fprintf(stderr, "Ambrel is already running for this data folder and did not answer.\n");
            return 1;
        }
    } catch (const std::exception& e) {
        // Without a lock file the database open reports what is wrong with the folder.
        std::fprintf(stderr, "Ambrel: instance lock unavailable: %s\n", e.what());
    }

    // The window's first frame before the log, the database and the screens.
    Startup::openWindow();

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
