#include "core/components/auth_layout.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_scroll_behavior.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/responsive.h"
#include "core/widgets/screen_scale.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace {

// A vertical scroll view whose content is centred when it is smaller than the view. The
// padding is worked out again whenever the screen scale changes.
QScrollArea* centredScroll(QWidget* owner, QWidget* content, const std::function<QMargins()>& padding, int maxWidth) {
    auto* scroll = makeScrollArea(Qt::Vertical, owner);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(padding());
    QObject::connect(&ScreenScale::instance(), &ScreenScale::changed, owner,
                     [column, padding] { column->setContentsMargins(padding()); });
    column->setSpacing(0);
    column->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    content->setMaximumWidth(maxWidth);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(content, 100);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    scroll->setWidget(inner);
    makeScrollAreaTransparent(scroll);
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return scroll;
}

int px(qreal v) { return static_cast<int>(std::lround(v)); }

}  // namespace

DesktopAuthLayout::DesktopAuthLayout(QWidget* child, QWidget* parent) : QWidget(parent) {
    scroll_ = centredScroll(
        this, child, [] { return QMargins(48, 32, 48, 32); }, 900);
}

TabletAuthLayout::TabletAuthLayout(QWidget* child, QWidget* parent) : QWidget(parent) {
    auto* card = new DecoratedBox([](const DecoratedBox&) {
        const AppThemeColors& c = AppTheme::colors();
        BoxDecoration d;
        d.fill = c.surface;
        d.radii = CornerRadii::all(Scale::r(24));
        d.shadows = {BoxShadow{withOpacity(c.primary, 0.10), QPointF(0, Scale::h(10)), Scale::r(30)}};
        return d;
    });
    card_ = card;
    auto* inside = new QVBoxLayout(card);
    auto cardPadding = [inside] {
        const int pad = px(Scale::r(48));
        inside->setContentsMargins(pad, pad, pad, pad);
    };
    cardPadding();
    connect(&ScreenScale::instance(), &ScreenScale::changed, this, cardPadding);
    inside->addWidget(child);
    const QMargins extent = card->contentsMargins();
    scroll_ = centredScroll(
        this, card, [] { return QMargins(px(Scale::w(48)), px(Scale::h(48)), px(Scale::w(48)), px(Scale::h(48))); },
        550 + extent.left() + extent.right());
}

MobileAuthLayout::MobileAuthLayout(QWidget* child, QWidget* parent) : QWidget(parent) {
    scroll_ = centredScroll(
        this, child, [] { return QMargins(px(Scale::w(24)), px(Scale::h(32)), px(Scale::w(24)), px(Scale::h(32))); },
        400);
}

AuthLayout::AuthLayout(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    responsive_ = new Responsive([this]() -> QWidget* { return new MobileAuthLayout(child_); },
                                 [this]() -> QWidget* { return new TabletAuthLayout(child_); },
                                 [this]() -> QWidget* { return new DesktopAuthLayout(child_); }, this);
    layout->addWidget(responsive_);
}

QWidget* AuthLayout::frame() const { return responsive_->currentView(); }

void AuthLayout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::colors().background);
}
