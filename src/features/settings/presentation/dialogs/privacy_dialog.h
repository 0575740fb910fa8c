#pragma once

#include "core/dialogs/app_dialog.h"

class AppLabel;
class QAbstractButton;

namespace settings {

// What the application keeps, where, and what it sends: opened from the about card.
class PrivacyDialog : public AppDialog {
    Q_OBJECT
public:
    explicit PrivacyDialog(QWidget* parent = nullptr);

    // The headings and paragraphs, in order (tests).
    QList<AppLabel*> texts() const { return texts_; }
    QAbstractButton* closeButton() const { return close_; }

private:
    QList<AppLabel*> texts_;
    QAbstractButton* close_;
};

}  // namespace settings
