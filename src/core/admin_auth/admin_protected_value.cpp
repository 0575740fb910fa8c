#include "core/admin_auth/admin_protected_value.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/dependency_injection/service_locator.h"
#include "core/format/currency_formatter.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"

#include <QMouseEvent>
#include <QPointer>
#include <QStackedLayout>

namespace {

AppTextStyle defaultStyle() { return AppTextStyles::bodySmall().withWeight(600); }

}  // namespace

AdminProtectedValue::AdminProtectedValue(QWidget* child, const QString& placeholder, std::optional<AppTextStyle> style,
                                         Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent),
      notifier_(serviceLocator().isRegistered<AdminSessionUnlockNotifier>()
                    ? serviceLocator().get<AdminSessionUnlockNotifier>()
                    : nullptr),
      child_(child) {
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    placeholder_ = new AppLabel(placeholder, style.value_or(defaultStyle()), this);
    placeholder_->setMaxLines(1);
    placeholder_->setAlignment(alignment);
    placeholder_->setToolTipMode(AppLabel::ToolTipMode::none);
    if (!style) placeholder_->setColor(&AppThemeColors::onSurfaceVariant);
    placeholder_->setCursor(Qt::PointingHandCursor);
    stack_->addWidget(placeholder_);
    child_->setParent(this);
    stack_->addWidget(child_);
    if (notifier_)
        connect(notifier_.get(), &AdminSessionUnlockNotifier::unlockedChanged, this, &AdminProtectedValue::refresh);
    refresh();
}

AdminProtectedValue::~AdminProtectedValue() = default;

bool AdminProtectedValue::isRevealed() const { return !notifier_ || notifier_->unlocked(); }

void AdminProtectedValue::refresh() {
    stack_->setCurrentWidget(isRevealed() ? child_ : static_cast<QWidget*>(placeholder_));
}

void AdminProtectedValue::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || isRevealed() || asking_) return;
    if (!rect().contains(event->position().toPoint())) return;
    asking_ = true;
    QPointer<AdminProtectedValue> self(this);
    // Revealing follows from the unlock notification; the answer itself is not needed.
    [](QPointer<AdminProtectedValue> value) -> QCoro::Task<> {
        auto asked = showAdminPasswordDialog(value);
        co_await std::move(asked);
        if (value) value->asking_ = false;
    }(self);
}

namespace AdminProtection {

bool revealed() {
    return !serviceLocator().isRegistered<AdminSessionUnlockNotifier>() ||
           serviceLocator().get<AdminSessionUnlockNotifier>()->unlocked();
}

void watch(QObject* receiver, std::function<void()> onChange) {
    if (!serviceLocator().isRegistered<AdminSessionUnlockNotifier>()) return;
    const auto notifier = serviceLocator().get<AdminSessionUnlockNotifier>();
    QObject::connect(notifier.get(), &AdminSessionUnlockNotifier::unlockedChanged, receiver, std::move(onChange));
}

QString mask() { return QStringLiteral("••••"); }

QString money(double value) {
    return revealed() ? CurrencyFormatter::format(value) : CurrencyFormatter::withCurrency(mask());
}

}  // namespace AdminProtection
