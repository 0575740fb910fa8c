#include "app/startup.h"

#include "app/my_app.h"
#include "app/setup_service_locator.h"
#include "app/window_placement.h"
#include "core/database/database_service.h"
#include "core/database/kept_totals_watch.h"
#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/networking/backend_client.h"
#include "core/services/deep_link/deep_link_service.h"
#include "core/startup/after_paint.h"
#include "core/startup/startup_marks.h"
#include "core/storage/storage_service.h"
#include "core/theme/app_assets.h"
#include "core/utils/link_masking.h"
#include "core/utils/user_idle.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/screen_scale.h"
#include "features/backup/presentation/cubit/backup_cubit.h"
#include "features/backup/presentation/services/backup_scheduler.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/presentation/widgets/picture_copies.h"
#include "features/shop_server/data/services/shop_server_link.h"
#include "features/shop_server/data/sync/sync_service.h"
#include "features/shop_server/presentation/cubit/shop_server_cubit.h"
#include "features/stock_take/data/datasources/stock_take_datasource.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QFutureInterface>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <SQLiteCpp/Database.h>

namespace {

QPointer<QMainWindow> g_window;
QPointer<DeepLinkService> g_deepLinks;

// The kept totals' figures are compared with the rows, the whole history in short turns,
// once the first page has read its own.
constexpr int kKeptTotalsAfterStartMs = 5000;
// When nobody has touched the program for this long, the whole history is compared again if
// the file was opened since (a restore) or the last comparison is a day old.
constexpr std::chrono::minutes kIdleAfter{3};

void watchKeptTotals(QMainWindow* window) {
    auto watch = serviceLocator().get<KeptTotalsWatch>();
    QTimer::singleShot(kKeptTotalsAfterStartMs, window, [watch] { watch->afterStart(); });
    auto* idle = new UserIdle(kIdleAfter, window);
    QObject::connect(idle, &UserIdle::idle, window, [watch] { watch->whenIdle(); });
}

// The pictures' small copies are made once the first page has read its own data.
constexpr int kPictureCopiesAfterStartMs = 2000;

void makePictureCopies(QMainWindow* window) {
    QTimer::singleShot(kPictureCopiesAfterStartMs, window, [window] {
        if (serviceLocator().isRegistered<ProductLocalDatasource>())
            ProductPictureCopies::start(serviceLocator().get<ProductLocalDatasource>(), window);
    });
}

// The backup reminder stays until it is answered or ten seconds pass.
constexpr int kReminderMs = 10000;

// The reminder's "Back up now": the outcome shows where the reminder did.
QCoro::Task<> backUpNow(std::shared_ptr<BackupCubit> cubit) {
    auto running = cubit->createManualBackup();
    co_await running;
    QWidget* shown = g_window.data();
    if (!shown) co_return;
    if (const auto& error = cubit->state().errorMessage)
        AppSnackBar::showError(shown, *error, kReminderMs);
    else if (const auto& done = cubit->state().successMessage)
        AppSnackBar::showSuccess(shown, *done);
}

// A window that never paints (hidden, or a platform without a screen) holds the start up no
// longer than this.
constexpr int kFirstFrameWaitMs = 1000;

// Resumes once the window's first frame has been handed to the window system.
QCoro::Task<> firstFrame(QWidget* window) {
    if (!window || !window->isVisible()) co_return;
    QFutureInterface<void> painted;
    painted.reportStarted();
    afterNextPaint(window, [painted]() mutable { painted.reportFinished(); });
    QTimer::singleShot(kFirstFrameWaitMs, [painted]() mutable { painted.reportFinished(); });
    auto shown = painted.future();
    co_await shown;
}

void prepareWindow(QMainWindow* window) {
    WindowPlacement::restore(window);
    window->show();
    window->activateWindow();
    window->setFocus();
}

}  // namespace

namespace Startup {

QMainWindow* mainWindow() { return g_window; }
DeepLinkService* deepLinkService() { return g_deepLinks; }

QString describeArguments(const QStringList& arguments) {
    QStringList shown;
    for (const QString& argument : arguments) shown << maskLink(argument);
    return QLatin1Char('[') + shown.join(QStringLiteral(", ")) + QLatin1Char(']');
}

std::optional<QUrl> startupLink(const QStringList& arguments) {
    if (arguments.isEmpty()) return std::nullopt;
    QUrl url(arguments.first(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    return url;
}

std::optional<QString> installedDesktopEntry() {
    const QString name = QGuiApplication::desktopFileName();
    if (name.isEmpty()) return std::nullopt;
    const QString entry =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/applications/") + name +
                        QStringLiteral(".desktop"));
    if (!QFileInfo(entry).isFile()) return std::nullopt;
    return entry;
}

QStringList missingAssets() {
    QStringList needed;
    for (const QString& locale : Localization::supportedLocales())
        needed << QStringLiteral("assets/translations/") + locale + QStringLiteral(".json");
    for (const char* asset :
         {AppAssets::logo, AppAssets::dashboardIcon, AppAssets::productIcon, AppAssets::categoryIcon,
          AppAssets::supplierIcon, AppAssets::stockReceiptsIcon, AppAssets::posIcon, AppAssets::saleHistoryIcon,
          AppAssets::stockAdjustmentIcon, AppAssets::reportIcon, AppAssets::settingsIcon})
        needed << QString::fromLatin1(asset);
    QStringList missing;
    for (const QString& asset : needed)
        if (!AppAssets::exists(asset)) missing << asset;
    return missing;
}

void logErrorBanner(const QString& title, const QString& error) {
    DebugLogger::log(QStringLiteral("========== %1 ==========").arg(title));
    DebugLogger::log(error);
}

QString failureMessage(const std::exception& error) {
    if (const auto* version = dynamic_cast<const DatabaseVersionError*>(&error)) {
        return trKey("app.databaseVersionUnsupported", {{QStringLiteral("path"), version->path()},
                                                        {QStringLiteral("found"), version->fileVersion()},
                                                        {QStringLiteral("supported"), version->buildVersion()}});
    }
    return trKey("app.startupFailed", {{QStringLiteral("error"), QString::fromUtf8(error.what())},
                                       {QStringLiteral("path"), DebugLogger::path()}});
}

QMainWindow* openWindow() {
    if (!g_window) {
        g_window = new QMainWindow;
        g_window->setAttribute(Qt::WA_DeleteOnClose);
        g_window->setWindowTitle(QStringLiteral("Ambrel"));
        StartupMarks::afterNextPaint(g_window, "first-frame");
        prepareWindow(g_window);
    }
    return g_window;
}

QCoro::Task<> run(QStringList arguments) {
    // The window's first frame comes before anything else; the rest of the start fills it.
    QPointer<QMainWindow> window = openWindow();
    auto framed = firstFrame(window);
    co_await framed;
    co_await DebugLogger::logAwaited(QStringLiteral("========== APP START =========="));
    // Operands are built before each co_await: GCC 12 mishandles temporaries and
    // conditionals inside a co_await expression.
    const QString argsLine = QStringLiteral("Args: ") + describeArguments(arguments);
    co_await DebugLogger::logAwaited(argsLine);
    const std::optional<QUrl> link = startupLink(arguments);
    const QString uriLine =
        QStringLiteral("StartupUri: ") + (link ? maskLink(link->toString(QUrl::FullyEncoded)) : QStringLiteral("null"));
    co_await DebugLogger::logAwaited(uriLine);

    Localization::instance().init();
    co_await DebugLogger::logAwaited(QStringLiteral("Localization initialized"));
    // A broken installation shows keys instead of texts and blank icons: the log says why.
    const QStringList missing = missingAssets();
    const QString assetsLine =
        QStringLiteral("Assets: ") + AppAssets::root() +
        (missing.isEmpty() ? QString() : QStringLiteral("; missing: ") + missing.join(QStringLiteral(", ")));
    co_await DebugLogger::logAwaited(assetsLine);

    co_await DebugLogger::logAwaited(QStringLiteral("Window initialized"));

    { SQLite::Database probe(":memory:"); }
    co_await DebugLogger::logAwaited(QStringLiteral("SQLite initialized"));

    co_await DebugLogger::logAwaited(QStringLiteral("Service locator initialized"));
    co_await setupServiceLocator();
    StartupMarks::mark("services");
    // Queued before the first page reads its products, so a blind count's stay hidden.
    if (serviceLocator().isRegistered<stock_take::StockTakeDatasource>())
        serviceLocator().get<stock_take::StockTakeDatasource>()->publishBlindCounts();

    const bool isFirstRun =
        !serviceLocator().isRegistered<StorageService>() || !serviceLocator().get<StorageService>()->hasAnyUser();

    BackendClient::initialize();
    co_await DebugLogger::logAwaited(QStringLiteral("Supabase initialized"));

    delete g_deepLinks;
    g_deepLinks = new DeepLinkService(link, QCoreApplication::instance());
    // Links from e-mails are a convenience: a start must not fail over them.
    QString registration = QStringLiteral("Protocol registered");
    if (const std::optional<QString> installed = installedDesktopEntry()) {
        // A per-user entry of our own would shadow the installed one for every later version.
        registration = QStringLiteral("Protocol registered by ") + *installed;
    } else {
        try {
            g_deepLinks->registerWindowsProtocol();
        } catch (const std::exception& e) {
            registration = QStringLiteral("Protocol registration failed: ") + QString::fromUtf8(e.what());
        }
    }
    co_await DebugLogger::logAwaited(registration);
    co_await g_deepLinks->init();
    QObject::connect(g_deepLinks, &DeepLinkService::activationRequested, window, [window] {
        if (!window) return;
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->raise();
        window->activateWindow();
    });
    co_await DebugLogger::logAwaited(QStringLiteral("DeepLinkService initialized"));

    co_await DebugLogger::logAwaited(QStringLiteral("Starting UI"));
    if (window) {
        ScreenScale::instance().track(window);
        window->setCentralWidget(new MyApp(g_deepLinks, link, isFirstRun));
        StartupMarks::mark("ui");
    }
    // Automatic backups run whether or not the settings page is ever opened.
    auto scheduler = serviceLocator().get<BackupScheduler>();
    scheduler->setReminder([] {
        QWidget* shown = mainWindow();
        if (!shown) return;
        AppSnackBar::showSuccessWithAction(
            shown, trKey("settings.backup.reminder.message"), trKey("settings.backup.reminder.action"),
            [] { backUpNow(serviceLocator().get<BackupCubit>()); }, kReminderMs);
    });
    scheduler->start();
    if (window) {
        watchKeptTotals(window);
        makePictureCopies(window);
    }
    auto syncing = shop_server::resumeSync(serviceLocator().get<shop_server::ShopServerLinkStore>(),
                                           serviceLocator().get<shop_server::SyncService>(),
                                           serviceLocator().get<DatabaseService>());
    co_await syncing;
    co_await DebugLogger::logAwaited(QStringLiteral("runApp returned"));
}

}  // namespace Startup
