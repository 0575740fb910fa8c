#pragma once

#include "core/dialogs/app_dialog.h"

#include <QCoro/QCoroTask>
#include <QTime>

#include <optional>

class QPushButton;
class QTimeEdit;

namespace backup {

// Picks a time of day; answers nothing when cancelled.
class TimePickerDialog : public AppDialog {
    Q_OBJECT
public:
    static QCoro::Task<std::optional<QTime>> pick(QWidget* context, QTime initial);

    QTimeEdit* editor() const { return editor_; }
    QPushButton* confirmButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    TimePickerDialog(QTime initial, QWidget* parent);

    QTimeEdit* editor_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace backup
