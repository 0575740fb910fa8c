#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// Floating messages at the bottom of the main window. Each stays for its duration (600 ms
// unless the caller gives one), then hides; a message shown while another is visible
// waits behind it.
class AppSnackBar {
public:
    static constexpr int defaultDurationMs = 600;

    static void showSuccess(QWidget* context, const QString& message, int durationMs = defaultDurationMs);
    // A success message with one button (objectName "AppSnackBarAction") beside its text.
    static void showSuccessWithAction(QWidget* context, const QString& message, const QString& actionLabel,
                                      std::function<void()> onAction, int durationMs);
    static void showError(QWidget* context, const QString& message, int durationMs = defaultDurationMs);
    // Takes `message` off the screen now, or out of the queue if it still waits there.
    static void withdraw(QWidget* context, const QString& message);
    // A state's outcome: its error when it has one, else its success; whether it showed one.
    static bool showOutcome(QWidget* context, const std::optional<QString>& success,
                            const std::optional<QString>& error);

    // The fixed backgrounds: the brand blue and the standard red, both at alpha 200.
    static QColor successColor() { return QColor(0x00, 0x41, 0xC8, 200); }
    static QColor errorColor() { return QColor(0xF4, 0x43, 0x36, 200); }

    // The message showing in the window that serves `context`, if any (tests).
    static QWidget* current(QWidget* context);
    // The texts shown in that window so far, oldest first, the last few only (tests: a message
    // can come and go between two looks).
    static QStringList shown(QWidget* context);
    // Messages waiting behind the current one.
    static int queued(QWidget* context);
    // The window that shows the messages for `context`.
    static QWidget* hostWindow(QWidget* context);
};
