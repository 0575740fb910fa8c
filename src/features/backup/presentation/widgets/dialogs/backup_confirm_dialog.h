#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace backup {

// Asks to confirm a backup action; a click outside answers false.
class BackupConfirmDialog {
public:
    static QCoro::Task<bool> show(QWidget* context, QString title, QString message, QString confirmLabel);
};

}  // namespace backup
