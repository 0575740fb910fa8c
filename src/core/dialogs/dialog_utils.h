#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

// Opens the dialog with open() and completes with its result code once it has closed;
// then deletes it. A dialog destroyed while open completes as rejected.
QCoro::Task<int> awaitDialog(QDialog* dialog);

// Asks whether to delete the named item; runs onConfirm (after the dialog has closed) only
// when the user confirms. Completes when the dialog has closed, whatever the answer.
QCoro::Task<> showDeleteConfirmation(QWidget* context, const QString& itemName, std::function<void()> onConfirm,
                                     const QString& title);
