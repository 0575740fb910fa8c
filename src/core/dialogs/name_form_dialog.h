#pragma once

#include "core/dialogs/app_dialog.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class CustomTextField;
class PrimaryButton;

// A small form that adds or edits one named record through its opener's state holder:
// a header, a rule, the fields, Cancel and a submit button that shows the saving state.
// Only the first field (the name) is required. Closes with the saved name (accepted) or
// without one (rejected); the opener's list shows the holder's failures itself.
class NameFormDialog : public AppDialog {
    Q_OBJECT
public:
    // Translation keys, except the icon's name.
    struct Texts {
        QString icon;
        QString title;
        QString subtitle;
        QString submit;
        QString saving;
        QString success;  // with {name}
    };

    CustomTextField* nameField() const { return fields_.value(0); }
    PrimaryButton* submitButton() const { return submit_; }
    QString savedName() const { return saved_; }
    QCoro::Task<> submit();

protected:
    NameFormDialog(Texts texts, QWidget* parent);

    // Places the fields below the rule and the buttons below them. Return in a field
    // moves to the next one and submits from the last.
    void setFields(QList<CustomTextField*> fields);
    // Hands the trimmed name (and the other fields) to the state holder and completes
    // when it has answered; must not touch the dialog after its own awaits.
    virtual QCoro::Task<> save(QString name) = 0;
    // Whether the state holder ended the save in its failure state.
    virtual bool saveFailed() const = 0;

    // Opens the dialog, awaits it and answers the saved name; the dialog is deleted.
    static QCoro::Task<std::optional<QString>> run(NameFormDialog* dialog);

private:
    void setSaving(bool saving);

    Texts texts_;
    QList<CustomTextField*> fields_;
    PrimaryButton* submit_ = nullptr;
    bool saving_ = false;
    QString saved_;
};
