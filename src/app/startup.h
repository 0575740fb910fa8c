#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <optional>

class DeepLinkService;
class QMainWindow;

namespace Startup {

// "[a, b]" with link query and fragment values masked (auth links carry one-time codes).
QString describeArguments(const QStringList& arguments);
// The first argument as a link, when it parses as one with a scheme.
std::optional<QUrl> startupLink(const QStringList& arguments);

// The desktop entry installed with this executable ("../share/applications/<desktop file
// name>.desktop"), when there is one: it handles the links, so the program writes none.
std::optional<QString> installedDesktopEntry();
// Asset files the window needs that the assets folder lacks (relative paths).
QStringList missingAssets();

// Creates the application window when there is none and shows it where it was last.
QMainWindow* openWindow();
// The start-up sequence after the log is initialised; rethrows the first failure.
QCoro::Task<> run(QStringList arguments);

// Writes "========== <title> ==========", the error and, when known, the stack.
// The application window (created by run()).
QMainWindow* mainWindow();
// The one link service (created by run()).
DeepLinkService* deepLinkService();

void logErrorBanner(const QString& title, const QString& error);

// The start-up failure dialog's text for an error that ended run().
QString failureMessage(const std::exception& error);

}  // namespace Startup
