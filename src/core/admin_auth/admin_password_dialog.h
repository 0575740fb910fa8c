#pragma once

#include <QCoro/QCoroTask>

class QWidget;

// Minimal stand-in until the administrator password dialog lands: it asks nothing and
// passes only when the session was already unlocked in this run.
QCoro::Task<bool> showAdminPasswordDialog(QWidget* parent);
QCoro::Task<bool> requireAdminVerification(QWidget* parent);
