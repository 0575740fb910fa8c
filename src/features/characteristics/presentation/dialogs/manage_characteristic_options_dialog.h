#pragma once

#include "features/characteristics/domain/entities/characteristic.h"
#include "features/characteristics/domain/entities/characteristic_option.h"
#include "features/characteristics/presentation/dialogs/fixed_size_dialog.h"

#include <QCoro/QCoroTask>

#include <memory>

class AppButton;
class AppInputField;
class AppLabel;
class QVBoxLayout;

namespace characteristics {

class CharacteristicsCubit;

// Lists, adds and archives the values of one selection characteristic through the
// library's state holder.
class ManageCharacteristicOptionsDialog : public FixedSizeDialog {
    Q_OBJECT
public:
    ManageCharacteristicOptionsDialog(std::shared_ptr<CharacteristicsCubit> cubit, Characteristic characteristic,
                                      QWidget* parent = nullptr);

    AppInputField* input() const { return input_; }
    AppButton* addButton() const { return add_; }
    QStringList listedValues() const;
    // Archives the listed value at index.
    void removeAt(int index);
    QString errorText() const;
    bool isBusy() const { return busy_; }

    QCoro::Task<> _addOption();

private:
    void renderList();

    std::shared_ptr<CharacteristicsCubit> cubit_;
    Characteristic characteristic_;
    QList<CharacteristicOption> shown_;
    bool busy_ = false;
    AppInputField* input_;
    AppButton* add_;
    AppLabel* error_;
    QWidget* listHost_;
    QVBoxLayout* list_;
    QList<QWidget*> items_;
};

QCoro::Task<> showManageCharacteristicOptionsDialog(QWidget* context, std::shared_ptr<CharacteristicsCubit> cubit,
                                                    Characteristic characteristic);

}  // namespace characteristics
