#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace suppliers {

// Asks whether to delete the named supplier; onConfirm runs after the dialog has closed,
// only on confirmation. Completes when the dialog is gone.
class DeleteConfirmDialog {
public:
    static QCoro::Task<> show(QWidget* context, QString companyName, std::function<void()> onConfirm);
};

}  // namespace suppliers
