#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace backup {

// Asks to confirm a backup action; a click outside answers false. In the theme's colours.
class BackupConfirmDialog {
public:
    static QCoro::Task<bool> show(QWidget* context, QString title, QString message, QString confirmLabel);
    // An outcome the user reads and closes with its one button (or a click outside).
    static QCoro::Task<> showResult(QWidget* context, QString title, QString message, bool succeeded);
};

}  // namespace backup
