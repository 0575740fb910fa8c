#include "features/settings/presentation/widgets/settings_divider.h"

#include "core/theme/app_theme.h"

#include <QPainter>

namespace settings {

SettingsDivider::SettingsDivider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ThemeContext::colors(this).outlineVariant);
}

}  // namespace settings
