/*
 * Declares a dialog that edits which categories a characteristic belongs to, and a coroutine that
 * shows it and waits for it to close. The dialog loads the categories through a cubit of its own
 * and sends the chosen ids to the shared characteristics cubit when saving.
 */
#pragma once

#include "features/characteristics/domain/entities/characteristic.h"
#include "features/characteristics/presentation/widgets/fixed_size_dialog.h"

#include <QCoro/QCoroTask>

#include <memory>

class AppButton;
class AppInputField;
class AppLabel;
class CategoryCubit;
class QAbstractButton;
class QCheckBox;
class QVBoxLayout;

namespace characteristics {

class CharacteristicsCubit;

// Sets the categories one characteristic is assigned to. Brings its own category list.
class QuickAssignmentDialog : public FixedSizeDialog {
    Q_OBJECT
public:
    QuickAssignmentDialog(std::shared_ptr<CharacteristicsCubit> cubit, Characteristic characteristic,
                          QWidget* parent = nullptr);
    ~QuickAssignmentDialog() override;

    QList<qint64> selection() const { return selection_; }
    AppInputField* searchField() const { return search_; }
    // Holds just the rows matching the current search; the next render() replaces them, so the
    // pointers should not be kept.
    QList<QCheckBox*> rows() const { return checks_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    AppButton* assignButton() const { return assign_; }
    QString errorText() const;
    std::shared_ptr<CategoryCubit> categoryCubit() const { return categories_; }

    // Does nothing while an earlier save is still running.
    QCoro::Task<> _save();

private:
    void render();
    void setSaving(bool saving);

    std::shared_ptr<CharacteristicsCubit> cubit_;
    Characteristic characteristic_;
    std::shared_ptr<CategoryCubit> categories_;
    QList<qint64> selection_;  // insertion order kept
    QString searchText_;
    bool saving_ = false;
    AppInputField* search_;
    QWidget* listHost_;
    QVBoxLayout* list_;
    // Every widget placed in the list, including the spinner or a message; checks_ holds the
    // category rows alone.
    QList<QWidget*> items_;
    QList<QCheckBox*> checks_;
    AppLabel* error_;
    QAbstractButton* cancel_;
    AppButton* assign_;
};

// Completes when the dialog has closed.
QCoro::Task<> showQuickAssignmentDialog(QWidget* context, std::shared_ptr<CharacteristicsCubit> cubit,
                                        Characteristic characteristic);

}  // namespace characteristics
