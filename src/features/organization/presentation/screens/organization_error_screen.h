#pragma once

#include "core/components/message_screen.h"

#include <functional>

class PrimaryButton;
class SecondaryButton;
class QPushButton;

// The bootstrap failed: what went wrong, a button to run it again, and the two ways on
// without it: the shop offline (as without an account) or signing out.
class OrganizationErrorScreen : public MessageScreen {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> retry;
        std::function<void()> continueOffline;
        std::function<void()> signOut;
    };

    // messageKey: a translation key (OrganizationErrorMapper). A way without its action is
    // not offered.
    OrganizationErrorScreen(QString messageKey, Actions actions, QWidget* parent = nullptr);

    PrimaryButton* retryButton() const { return retry_; }
    SecondaryButton* offlineButton() const { return offline_; }
    QPushButton* signOutButton() const { return signOut_; }

private:
    void retranslate();

    QString messageKey_;
    PrimaryButton* retry_;
    SecondaryButton* offline_ = nullptr;
    QPushButton* signOut_ = nullptr;
};
