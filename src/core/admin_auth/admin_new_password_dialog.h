#pragma once

#include "core/dialogs/app_dialog.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class AppButton;
class AppIconButton;
class AppLabel;
class CustomTextField;
class QPushButton;

// The rule for a new administrator password: the problem's text, or nothing.
std::optional<QString> newAdminPasswordProblem(const QString& password);

// Asks for a new administrator password twice. Answers the first field's text exactly as
// typed, or nothing when cancelled (a click outside cancels too).
QCoro::Task<std::optional<QString>> showAdminNewPasswordDialog(QWidget* context, QString title);

class AdminNewPasswordDialog : public AppDialog {
    Q_OBJECT
public:
    explicit AdminNewPasswordDialog(const QString& title, QWidget* parent = nullptr);

    // Runs both checks; when they pass, closes with the password.
    void save();
    // Shows or hides the text of one field (0: new, 1: confirmation).
    void toggleVisibility(int field);
    bool isTextVisible(int field) const { return visible_[field]; }

    CustomTextField* newPasswordField() const { return first_; }
    CustomTextField* confirmField() const { return second_; }
    AppIconButton* visibilityButton(int field) const { return toggles_[field]; }
    QPushButton* cancelButton() const { return cancel_; }
    AppButton* saveButton() const { return save_; }
    AppLabel* titleLabel() const { return title_; }

    void done(int result) override;

Q_SIGNALS:
    void passwordChosen(const QString& password);

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppLabel* title_ = nullptr;
    CustomTextField* first_;
    CustomTextField* second_;
    AppIconButton* toggles_[2] = {nullptr, nullptr};
    bool visible_[2] = {false, false};
    QPushButton* cancel_;
    AppButton* save_;
};
