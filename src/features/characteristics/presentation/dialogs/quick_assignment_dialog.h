#pragma once

#include "features/characteristics/domain/entities/characteristic.h"
#include "features/characteristics/presentation/dialogs/category_picker_dialog.h"

#include <QCoro/QCoroTask>

#include <memory>

class AppButton;
class AppLabel;
class QAbstractButton;
class QCheckBox;

namespace characteristics {

class CharacteristicsCubit;

// Sets the categories one characteristic is assigned to. Brings its own category list.
class QuickAssignmentDialog : public CategoryPickerDialog {
    Q_OBJECT
public:
    QuickAssignmentDialog(std::shared_ptr<CharacteristicsCubit> cubit, Characteristic characteristic,
                          QWidget* parent = nullptr);

    QList<qint64> selection() const { return selection_; }
    QList<QCheckBox*> rows() const { return checks_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    AppButton* assignButton() const { return assign_; }
    QString errorText() const;

    QCoro::Task<> _save();

protected:
    void clearRows() override { checks_.clear(); }
    void addRows(const QList<CategoryModel>& shown) override;

private:
    void setSaving(bool saving);

    std::shared_ptr<CharacteristicsCubit> cubit_;
    Characteristic characteristic_;
    QList<qint64> selection_;  // insertion order kept
    bool saving_ = false;
    QList<QCheckBox*> checks_;
    AppLabel* error_;
    QAbstractButton* cancel_;
    AppButton* assign_;
};

// Completes when the dialog has closed.
QCoro::Task<> showQuickAssignmentDialog(QWidget* context, std::shared_ptr<CharacteristicsCubit> cubit,
                                        Characteristic characteristic);

}  // namespace characteristics
