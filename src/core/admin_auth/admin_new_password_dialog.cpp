/*
 * Collects a password typed twice and passes it on only when both fields are valid. The save
 * button, or Enter in the second field, leads to save(), which validates, emits passwordChosen and
 * then calls done(). done() empties the fields, so the signal is the only way the text leaves the
 * dialog on closing. showAdminNewPasswordDialog() catches it in shared storage and returns it once
 * the dialog has closed.
 */
#include "core/admin_auth/admin_new_password_dialog.h"

#include "core/admin_auth/admin_dialog_parts.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/custom_text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// Counted as QString::size() counts, in UTF-16 units: a password of three is refused, one of four
// passes.
constexpr int kMinimumLength = 4;

QString visibilityIcon(bool visible) {
    return visible ? QStringLiteral("visibility") : QStringLiteral("visibility_off");
}

}  // namespace

std::optional<QString> newAdminPasswordProblem(const QString& password) {
    if (password.size() < kMinimumLength) return trKey("adminAuth.passwordTooShort");
    return std::nullopt;
}

AdminNewPasswordDialog::AdminNewPasswordDialog(const QString& title, QWidget* parent) : AppDialog(parent) {
    setBarrierDismissible(true);
    QVBoxLayout* column = AdminDialogParts::frame(this, title, &title_);

    // The toggles are made before the fields because each field takes its toggle as the suffix
    // icon in its options.
    for (int i = 0; i < 2; ++i) {
        toggles_[i] = new AppIconButton(visibilityIcon(false), 20, &AppThemeColors::onSurfaceVariant, card());
        toggles_[i]->setPadding(6);
        toggles_[i]->setCursor(Qt::PointingHandCursor);
        connect(toggles_[i], &QAbstractButton::clicked, this, [this, i] { toggleVisibility(i); });
    }

    CustomTextField::Options firstOptions;
    firstOptions.obscureText = true;
    firstOptions.suffixIcon = toggles_[0];
    firstOptions.validator = newAdminPasswordProblem;
    first_ = new CustomTextField(trKey("adminAuth.newPasswordLabel"), firstOptions, card());
    column->addWidget(first_);
    column->addSpacing(12);

    CustomTextField::Options secondOptions;
    secondOptions.obscureText = true;
    secondOptions.suffixIcon = toggles_[1];
    // Reads the first field each time it runs, so the confirmation is compared with the text as it
    // is then, also after the first field was edited again.
    secondOptions.validator = [this](const QString& value) -> std::optional<QString> {
        if (value != first_->text()) return trKey("adminAuth.passwordsDoNotMatch");
        return std::nullopt;
    };
    second_ = new CustomTextField(trKey("adminAuth.confirmPasswordLabel"), secondOptions, card());
    column->addWidget(second_);

    const auto actions =
        AdminDialogParts::addCancelAndPrimary(column, card(), trKey("adminAuth.save"), [this] { save(); });
    cancel_ = actions.cancel;
    save_ = actions.primary;

    connect(cancel_, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // Enter in the first field only moves on to the confirmation; Enter there saves.
    connect(first_->field()->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { second_->field()->lineEdit()->setFocus(Qt::OtherFocusReason); });
    connect(second_->field()->lineEdit(), &QLineEdit::returnPressed, this, [this] { save(); });
}

void AdminNewPasswordDialog::showEvent(QShowEvent* event) {
    AppDialog::showEvent(event);
    QPointer<AdminNewPasswordDialog> self(this);
    // The focus is set in the next event loop turn, after the show event has been handled. The
    // dialog may be gone by then, hence the guarded pointer.
    QTimer::singleShot(0, this, [self] {
        if (self) self->first_->field()->lineEdit()->setFocus(Qt::OtherFocusReason);
    });
}

// visible_ is the source for both the field and its icon. It is flipped first, and the field gets
// the inverse because it asks whether to obscure.
void AdminNewPasswordDialog::toggleVisibility(int field) {
    visible_[field] = !visible_[field];
    CustomTextField* target = field == 0 ? first_ : second_;
    target->field()->setObscureText(!visible_[field]);
    toggles_[field]->setIconName(visibilityIcon(visible_[field]));
}

void AdminNewPasswordDialog::save() {
    // Both checks run before either result is tested, so a too short password and a mismatch are
    // found in the same attempt.
    const bool firstOk = first_->validate();
    const bool secondOk = second_->validate();
    if (!firstOk || !secondOk) return;
    // The signal has to come before done(), which clears the text it carries.
    Q_EMIT passwordChosen(first_->text());
    done(QDialog::Accepted);
}

// Accepting and cancelling both end here, so the fields are emptied whatever the result. Anything
// that needs their text must read it earlier.
void AdminNewPasswordDialog::done(int result) {
    // Nothing typed here outlives the dialog.
    first_->setText(QString());
    second_->setText(QString());
    AppDialog::done(result);
}

QCoro::Task<std::optional<QString>> showAdminNewPasswordDialog(QWidget* context, QString title) {
    auto* dialog = new AdminNewPasswordDialog(title, context);
    // Shared between the slot and this coroutine, so the answer does not depend on the dialog
    // still existing after the wait.
    auto chosen = std::make_shared<std::optional<QString>>();
    QObject::connect(dialog, &AdminNewPasswordDialog::passwordChosen, dialog,
                     [chosen](const QString& password) { *chosen = password; });
    auto closed = awaitDialog(dialog);
    const int code = co_await std::move(closed);
    // Any result but Accepted answers nothing.
    if (code != QDialog::Accepted) co_return std::nullopt;
    const std::optional<QString> result = *chosen;
    co_return result;
}
