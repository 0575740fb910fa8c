#pragma once

#include "core/components/message_screen.h"

#include <functional>

class PrimaryButton;

// The bootstrap failed: what went wrong and a button to run it again.
class OrganizationErrorScreen : public MessageScreen {
    Q_OBJECT
public:
    OrganizationErrorScreen(QString message, std::function<void()> onRetry, QWidget* parent = nullptr);

    PrimaryButton* retryButton() const { return retry_; }

private:
    void retranslate();

    PrimaryButton* retry_;
};
