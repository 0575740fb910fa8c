#pragma once

#include "features/characteristics/domain/entities/characteristic.h"
#include "features/characteristics/presentation/dialogs/fixed_size_dialog.h"

#include <QCoro/QCoroTask>
#include <QTimer>

#include <memory>
#include <optional>

class AppButton;
class AppLabel;
class CustomTextField;
class QAbstractButton;
class QComboBox;
class QVBoxLayout;

namespace characteristics {

class CharacteristicsCubit;
class ProgressiveDisclosurePanel;

// Creates a characteristic, or edits one, through the library's state holder. The form
// stays open with its input until the store has taken the save.
class CharacteristicFormDialog : public AppDialog {
    Q_OBJECT
public:
    CharacteristicFormDialog(std::shared_ptr<CharacteristicsCubit> cubit, std::optional<Characteristic> characteristic,
                             QWidget* parent = nullptr);
    ~CharacteristicFormDialog() override;

    CustomTextField* nameField() const { return name_; }
    CustomTextField* idField() const { return internalId_; }
    CustomTextField* descriptionField() const { return description_; }
    QComboBox* typeBox() const { return type_; }
    QAbstractButton* activeSwitch() const { return active_; }
    ProgressiveDisclosurePanel* advancedPanel() const { return advanced_; }
    AppButton* saveButton() const { return save_; }
    QAbstractButton* manageValuesButton() const { return manageValues_; }
    QWidget* similarWarning() const { return warningHost_; }
    // The names on the similar-name chips, in order.
    QStringList similarNames() const;
    QStringList similarToolTips() const;
    QString errorText() const;
    QString typeSectionTitle() const { return sectionTitle_; }
    bool isNameCheckPending() const { return nameTimer_.isActive(); }
    // The pause after the last change to the name before the similar-name check (350 ms).
    // A new pause applies to a pending check at once, counted from now.
    int nameCheckDelay() const { return nameTimer_.interval(); }
    void setNameCheckDelay(int ms) { nameTimer_.setInterval(ms); }

    QCoro::Task<> save();

    // The tooltip of a similar-name chip ("Number · used in 2 categories").
    static QString similarToolTip(const Characteristic& characteristic);

protected:
    void done(int result) override;

private:
    void _onNameChanged();
    void renderWarning();
    void buildTypeSection();
    CharacteristicType selectedType() const;

    std::shared_ptr<CharacteristicsCubit> cubit_;
    std::optional<Characteristic> edited_;
    QTimer nameTimer_;
    QString pendingName_;
    bool saving_ = false;
    bool closed_ = false;
    QList<Characteristic> shownSimilar_;
    bool shownChecking_ = false;
    CustomTextField* name_;
    CustomTextField* internalId_;
    CustomTextField* description_;
    QComboBox* type_;
    QAbstractButton* active_;
    ProgressiveDisclosurePanel* advanced_;
    QWidget* warningHost_;
    QVBoxLayout* warningLayout_;
    QWidget* warningContent_ = nullptr;
    QWidget* typeSection_;
    QVBoxLayout* typeLayout_;
    QWidget* typeContent_ = nullptr;
    QString sectionTitle_;
    QAbstractButton* manageValues_ = nullptr;
    AppLabel* error_;
    AppButton* save_;
    QStringList similarNames_;
    QStringList similarToolTips_;
};

// Completes when the form has closed: true when a save succeeded.
QCoro::Task<bool> showCharacteristicFormDialog(QWidget* context, std::shared_ptr<CharacteristicsCubit> cubit,
                                               std::optional<Characteristic> characteristic);

}  // namespace characteristics
