#pragma once

#include "core/dialogs/app_dialog.h"

class AppLabel;

namespace backup {

// A spinner with a message while a backup action runs. Neither a click outside nor Esc
// closes it; at most one is open in the process.
class BackupProgressDialog : public AppDialog {
    Q_OBJECT
public:
    // Opens one unless one is open already; returns at once.
    static void show(QWidget* context, const QString& message);
    // Closes the open one, if any.
    static void dismiss(QWidget* context = nullptr);
    static bool isOpen();
    static BackupProgressDialog* current();

    AppLabel* messageLabel() const { return message_; }
    void reject() override;

private:
    BackupProgressDialog(const QString& message, QWidget* parent);

    AppLabel* message_;
    bool closing_ = false;
};

}  // namespace backup
