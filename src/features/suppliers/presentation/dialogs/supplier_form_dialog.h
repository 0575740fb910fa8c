#pragma once

#include "core/dialogs/app_dialog.h"
#include "features/suppliers/data/models/supplier_model.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppButton;
class CustomTextField;
class SuppliersCubit;

// Adds a supplier, or edits the one given, through the page's state holder. Fields are
// checked only on save; a refused save keeps the dialog open with the input.
class SupplierFormDialog : public AppDialog {
    Q_OBJECT
public:
    SupplierFormDialog(std::shared_ptr<SuppliersCubit> cubit, std::optional<SupplierModel> supplier,
                       QWidget* parent = nullptr);

    // "suppliers.requiredField" for an empty or blank text.
    static std::optional<QString> validateRequired(const QString& value);
    // "suppliers.emailRequired" when blank; passes with both "@" and "." anywhere;
    // "suppliers.emailInvalid" otherwise.
    static std::optional<QString> validateEmail(const QString& value);

    QCoro::Task<> submit();

    CustomTextField* nameField() const { return name_; }
    CustomTextField* phoneField() const { return phone_; }
    CustomTextField* emailField() const { return email_; }
    CustomTextField* addressField() const { return address_; }
    CustomTextField* notesField() const { return notes_; }
    AppButton* saveButton() const { return save_; }
    AppButton* cancelButton() const { return cancel_; }

private:
    void closeForm();

    std::shared_ptr<SuppliersCubit> cubit_;
    std::optional<SupplierModel> supplier_;
    CustomTextField* name_;
    CustomTextField* phone_;
    CustomTextField* email_;
    CustomTextField* address_;
    CustomTextField* notes_;
    AppButton* save_;
    AppButton* cancel_;
    // A second Return or click while the first save runs adds nothing twice.
    bool submitting_ = false;
};
