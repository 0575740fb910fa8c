#include "features/suppliers/presentation/dialogs/supplier_form_dialog.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/form_dialog_header.h"
#include "core/widgets/return_key_save.h"
#include "core/widgets/themed_divider.h"
#include "features/suppliers/presentation/cubit/suppliers_cubit.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

CustomTextField* field(const char* label, const char* hint, CustomTextField::KeyboardType keyboard, int lines,
                       CustomTextField::Validator validator, QWidget* parent) {
    CustomTextField::Options options;
    options.hint = trKey(hint);
    options.keyboardType = keyboard;
    options.maxLines = lines;
    options.validator = std::move(validator);
    return new CustomTextField(trKey(label), options, parent);
}

}  // namespace

std::optional<QString> SupplierFormDialog::validateRequired(const QString& value) {
    if (value.trimmed().isEmpty()) return trKey("suppliers.requiredField");
    return std::nullopt;
}

std::optional<QString> SupplierFormDialog::validateEmail(const QString& value) {
    if (value.trimmed().isEmpty()) return trKey("suppliers.emailRequired");
    if (value.contains(QLatin1Char('@')) && value.contains(QLatin1Char('.'))) return std::nullopt;
    return trKey("suppliers.emailInvalid");
}

SupplierFormDialog::SupplierFormDialog(std::shared_ptr<SuppliersCubit> cubit, std::optional<SupplierModel> supplier,
                                       QWidget* parent)
    : AppDialog(parent), cubit_(std::move(cubit)), supplier_(std::move(supplier)) {
    setBarrierDismissible(false);
    setMaxCardWidth(520);
    setMinCardWidth(std::min(520, parent ? parent->width() - 80 : 520));
    const bool editing = supplier_.has_value();
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);
    column->addWidget(new FormDialogHeader(
        editing ? QStringLiteral("edit") : QStringLiteral("add_business"),
        trKey(editing ? "suppliers.edit" : "suppliers.add"), QString(), [this] { closeForm(); }, card()));
    column->addWidget(themedDivider(card()));

    using K = CustomTextField::KeyboardType;
    name_ = field("suppliers.nameLabel", "suppliers.namehint", K::text, 1, &validateRequired, card());
    phone_ = field("suppliers.phoneLabel", "suppliers.phoneHint", K::number, 1, &validateRequired, card());
    email_ = field("suppliers.emailLabel", "suppliers.emailHint", K::emailAddress, 1, &validateEmail, card());
    address_ = field("suppliers.addressLabel", "suppliers.addressHint", K::text, 2, &validateRequired, card());
    notes_ = field("suppliers.notesLabel", "suppliers.notesHint", K::text, 3, {}, card());
    if (supplier_) {
        name_->setText(supplier_->companyName);
        phone_->setText(supplier_->phone);
        email_->setText(supplier_->email);
        address_->setText(supplier_->address);
        notes_->setText(supplier_->note.value_or(QString()));
    }
    column->addWidget(name_);
    auto* contactRow = new QHBoxLayout;
    contactRow->setSpacing(12);
    contactRow->addWidget(phone_, 1);
    contactRow->addWidget(email_, 1);
    column->addLayout(contactRow);
    column->addWidget(address_);
    column->addWidget(notes_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    cancel_ = SecondaryButton::cancel([this] { closeForm(); }, card());
    buttons->addWidget(cancel_);
    save_ = new PrimaryButton(
        trKey(editing ? "suppliers.saveChanges" : "suppliers.add"), [this] { submit(); }, QString(), card());
    save_->setMinimumWidth(140);
    buttons->addWidget(save_);
    column->addLayout(buttons);
    // Return in a single-line field saves; the address and the notes keep it for a new line.
    new ReturnKeySave(this, [this] {
        if (save_->isEnabled()) save_->click();
    });
}

void SupplierFormDialog::closeForm() {
    QPointer<SupplierFormDialog> self(this);
    cubit_->closeForm();
    if (self) reject();
}

QCoro::Task<> SupplierFormDialog::submit() {
    // every field shows its message, not only the first failing one
    bool valid = name_->validate();
    valid = phone_->validate() && valid;
    valid = email_->validate() && valid;
    valid = address_->validate() && valid;
    if (!valid || submitting_) co_return;
    submitting_ = true;

    QPointer<SupplierFormDialog> self(this);
    auto cubit = cubit_;
    const QDateTime now = QDateTime::currentDateTime();
    const QString notes = notes_->text().trimmed();
    const std::optional<QString> note = notes.isEmpty() ? std::nullopt : std::optional<QString>(notes);
    bool saved = false;
    if (supplier_) {
        SupplierModel edited = supplier_->copyWith(name_->text().trimmed(), phone_->text().trimmed(),
                                                   email_->text().trimmed(), address_->text().trimmed(), note, now);
        auto pending = cubit->updateSupplier(std::move(edited));
        saved = co_await pending;
    } else {
        SupplierModel added;
        added.id = QString::number(now.toMSecsSinceEpoch());
        added.companyName = name_->text().trimmed();
        added.phone = phone_->text().trimmed();
        added.email = email_->text().trimmed();
        added.address = address_->text().trimmed();
        added.note = note;
        added.createdAt = now;
        added.updatedAt = now;
        auto pending = cubit->addSupplier(std::move(added));
        saved = co_await pending;
    }
    if (!self) co_return;
    submitting_ = false;
    if (!isVisible()) co_return;
    if (saved) {
        AppSnackBar::showSuccess(this, trKey("suppliers.savedSuccess"));
        accept();
    } else {
        AppSnackBar::showError(this, cubit->state().errorMessage.value_or(trKey("suppliers.genericError")));
    }
}
