#pragma once

#include "core/dialogs/app_dialog.h"
#include "features/unit/data/models/unit_model.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class CustomTextField;
class PrimaryButton;
class UnitCubit;

// Adds a unit, or edits the one given, through the opener's state holder. Closes with
// the saved name (accepted) or without one (rejected).
class AddUnitDialog : public AppDialog {
    Q_OBJECT
public:
    AddUnitDialog(std::shared_ptr<UnitCubit> cubit, std::optional<UnitModel> unit, QWidget* parent = nullptr);

    static QCoro::Task<std::optional<QString>> show(QWidget* context, std::shared_ptr<UnitCubit> cubit,
                                                    std::optional<UnitModel> unit);

    CustomTextField* nameField() const { return name_; }
    CustomTextField* symbolField() const { return symbol_; }
    PrimaryButton* submitButton() const { return submit_; }
    QString savedName() const { return saved_; }
    QCoro::Task<> submit();

private:
    void setSaving(bool saving);

    std::shared_ptr<UnitCubit> cubit_;
    std::optional<UnitModel> unit_;
    CustomTextField* name_;
    CustomTextField* symbol_;
    PrimaryButton* submit_;
    bool saving_ = false;
    QString saved_;
};
