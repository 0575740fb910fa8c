#pragma once

#include "core/theme/app_text_styles.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AdminSessionUnlockNotifier;
class AppLabel;
class QStackedLayout;

// A money figure that stays masked until the administrator password was entered in this
// run. Masked, it shows the placeholder (a run of bullets); a click asks for the password,
// and once the session unlocks every protected value shows its child. Without a registered
// session (a view built on its own) it shows its child.
class AdminProtectedValue : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of child. Without a style: the small body text, semi-bold, in the
    // on-surface-variant colour.
    AdminProtectedValue(QWidget* child, const QString& placeholder, std::optional<AppTextStyle> style = std::nullopt,
                        Qt::Alignment alignment = Qt::AlignLeading, QWidget* parent = nullptr);
    ~AdminProtectedValue() override;

    bool isRevealed() const;
    QWidget* child() const { return child_; }
    AppLabel* placeholderLabel() const { return placeholder_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    std::shared_ptr<AdminSessionUnlockNotifier> notifier_;
    QWidget* child_;
    AppLabel* placeholder_;
    QStackedLayout* stack_;
    bool asking_ = false;
};

// The rule every protected figure follows, also for figures a view paints itself (chart
// axes, bars): shown only while the administrator session is unlocked. Without a
// registered session (a view built on its own) nothing is locked.
namespace AdminProtection {

bool revealed();
// Runs onChange (within receiver's life) whenever the session locks or unlocks.
void watch(QObject* receiver, std::function<void()> onChange);
// What stands in for a hidden figure.
QString mask();
// An amount with its currency while revealed; the mask with the currency otherwise.
QString money(double value);

}  // namespace AdminProtection
