#pragma once

#include "core/widgets/custom_text_field.h"

#include <QPushButton>
#include <QWidget>

#include <chrono>
#include <functional>

class AppButton;
class AppIconButton;
class QScrollArea;
class QVBoxLayout;

// Small pieces the account screens share.
namespace auth {

// A flat button in the primary colour, restyled with the theme.
class AuthTextButton : public QPushButton {
    Q_OBJECT
public:
    explicit AuthTextButton(const QString& text, QWidget* parent = nullptr);
};

// A field with a leading icon, its label and validator.
struct FieldSetup {
    QString label;
    QString hint;
    QString icon;
    bool obscure = false;
    CustomTextField::KeyboardType keyboard = CustomTextField::KeyboardType::text;
    CustomTextField::Validator validator;
};
CustomTextField* makeField(const FieldSetup& field, QWidget* parent);

// The e-mail check of the account forms. The address is sent trimmed, so blanks around a
// pasted address do not make it invalid.
std::optional<QString> validateEmailField(const QString& value);

// Checks the field whenever the user moves the focus out of it.
void validateOnFocusLoss(CustomTextField* field);

// Runs every field's validator (all of them, so each shows its message); true when all pass.
bool validateAll(std::initializer_list<CustomTextField*> fields);

// Disables the button for the wait the service asked for and then gives it its action back;
// a later hold replaces a running one. While held the button has no action (hasAction()).
void holdButton(AppButton* button, std::chrono::seconds wait, std::function<void()> action);

// The page of the password screens: a bare top bar (with a back control when onBack is
// given) over one centred column at most 400 wide, scrollable when the window is low.
class AuthPlainPage : public QWidget {
    Q_OBJECT
public:
    explicit AuthPlainPage(std::function<void()> onBack, QWidget* parent = nullptr);

    QVBoxLayout* column() const { return column_; }
    AppIconButton* backButton() const { return back_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_;
    AppIconButton* back_ = nullptr;
};

}  // namespace auth
