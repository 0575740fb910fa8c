#pragma once

#include "core/dialogs/name_form_dialog.h"
#include "features/unit/data/models/unit_model.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class CustomTextField;
class UnitCubit;

// Adds a unit, or edits the one given, through the opener's state holder. Closes with
// the saved name (accepted) or without one (rejected).
class AddUnitDialog : public NameFormDialog {
    Q_OBJECT
public:
    AddUnitDialog(std::shared_ptr<UnitCubit> cubit, std::optional<UnitModel> unit, QWidget* parent = nullptr);

    static QCoro::Task<std::optional<QString>> show(QWidget* context, std::shared_ptr<UnitCubit> cubit,
                                                    std::optional<UnitModel> unit);

    CustomTextField* symbolField() const { return symbol_; }

protected:
    QCoro::Task<> save(QString name) override;
    bool saveFailed() const override;

private:
    std::shared_ptr<UnitCubit> cubit_;
    std::optional<UnitModel> unit_;
    CustomTextField* symbol_;
};
