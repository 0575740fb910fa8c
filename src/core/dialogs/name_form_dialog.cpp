#include "core/dialogs/name_form_dialog.h"

#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/form_dialog_header.h"
#include "core/widgets/screen_scale.h"
#include "core/widgets/themed_divider.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

NameFormDialog::NameFormDialog(Texts texts, QWidget* parent) : AppDialog(parent), texts_(std::move(texts)) {
    const int width = std::clamp(int(ScreenScale::instance().w(420)), 280, 460);
    setMaxCardWidth(width);
    setMinCardWidth(width);
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);
    column->addWidget(new FormDialogHeader(texts_.icon, trKey(texts_.title), trKey(texts_.subtitle)));
    column->addWidget(themedDivider(card()));
}

void NameFormDialog::setFields(QList<CustomTextField*> fields) {
    fields_ = std::move(fields);
    auto* column = static_cast<QVBoxLayout*>(card()->layout());
    for (CustomTextField* field : fields_) column->addWidget(field);
    for (int i = 0; i < fields_.size(); ++i) {
        QLineEdit* edit = fields_[i]->field()->lineEdit();
        if (!edit) continue;
        if (i + 1 < fields_.size()) {
            CustomTextField* next = fields_[i + 1];
            connect(edit, &QLineEdit::returnPressed, this, [next] {
                if (auto* nextEdit = next->field()->lineEdit()) nextEdit->setFocus();
            });
        } else {
            connect(edit, &QLineEdit::returnPressed, this, [this] { submit(); });
        }
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* cancel = SecondaryButton::cancel([this] { reject(); }, card());
    buttons->addWidget(cancel);
    submit_ = new PrimaryButton(
        trKey(texts_.submit), [this] { submit(); }, QStringLiteral("add"), card());
    buttons->addWidget(submit_);
    column->addLayout(buttons);
    if (auto* edit = nameField()->field()->lineEdit()) edit->setFocus();
}

void NameFormDialog::setSaving(bool saving) {
    saving_ = saving;
    submit_->setLoading(saving);
    submit_->setLabel(trKey(saving ? texts_.saving : texts_.submit));
}

QCoro::Task<> NameFormDialog::submit() {
    if (saving_) co_return;
    if (!nameField()->validate()) co_return;
    QPointer<NameFormDialog> self(this);
    const QString name = nameField()->text().trimmed();
    setSaving(true);
    auto saving = save(name);
    co_await saving;
    if (!self) co_return;
    setSaving(false);
    if (!isVisible()) co_return;
    if (saveFailed()) co_return;
    AppSnackBar::showSuccess(this, trKey(texts_.success, {{"name", name}}));
    saved_ = name;
    accept();
}

QCoro::Task<std::optional<QString>> NameFormDialog::run(NameFormDialog* dialog) {
    // awaitDialog deletes the dialog, so read its result through a signal first
    auto saved = std::make_shared<QString>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, saved] { *saved = dialog->savedName(); });
    auto done = awaitDialog(dialog);
    const int code = co_await done;
    if (code != QDialog::Accepted) co_return std::nullopt;
    const std::optional<QString> result = *saved;
    co_return result;
}
