#pragma once

#include <QCoro/QCoroTask>

class QWidget;

// The settings page's change of the administrator password: asks for the new password
// and reports the outcome with a snack bar. Cancelling reports nothing.
QCoro::Task<> showAdminChangePasswordFlow(QWidget* context);
