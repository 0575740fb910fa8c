#include "core/widgets/sidebar/sidebar_toggle_button.h"

#include "core/localization/localization.h"
#include "core/theme/app_motion.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

namespace {
QString chevron(bool expanded) {
    return expanded ? QStringLiteral("chevron_left_rounded") : QStringLiteral("chevron_right_rounded");
}
}  // namespace

SidebarToggleButton::SidebarToggleButton(bool expanded, std::function<void()> onToggle, QWidget* parent)
    : AppIconButton(chevron(expanded), 20, ThemeColor(&AppThemeColors::sidebarForegroundMuted), parent),
      expanded_(expanded),
      fade_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("SidebarToggleButton"));
    setHighlightColor(ThemeColor(&AppThemeColors::sidebarItemHover));
    setCornerRadius(8);
    setPadding(6);
    fade_->setDuration(150);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(1.0);
    setGraphicsEffect(effect);
    connect(fade_, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant& value) { effect->setOpacity(value.toReal()); });
    connect(this, &QAbstractButton::clicked, this, [onToggle = std::move(onToggle)] {
        if (onToggle) onToggle();
    });
    retranslate();
}

void SidebarToggleButton::setExpanded(bool expanded) {
    if (expanded == expanded_) return;
    expanded_ = expanded;
    setIconName(chevron(expanded));
    retranslate();
    fade_->stop();
    AppMotion::start(fade_);
}

void SidebarToggleButton::retranslate() { setToolTip(trKey(expanded_ ? "nav.collapseSidebar" : "nav.expandSidebar")); }
