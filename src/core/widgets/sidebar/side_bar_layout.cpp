/*
 * Builds the sidebar column and keeps its fixed width and its three children in step with the
 * cubit's expanded state. A toggle in the header goes to the cubit, and its stateChanged signal
 * comes back to render(), which updates the children and moves the width. Crossing the compact
 * boundary takes the same path through applyResponsive(). A locale change refreshes the texts and
 * looks the profile up again.
 */
#include "core/widgets/sidebar/side_bar_layout.h"

#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/storage/storage_service.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/responsive.h"
#include "core/widgets/sidebar/sidebar_cubit.h"
#include "core/widgets/sidebar/sidebar_footer.h"
#include "core/widgets/sidebar/sidebar_header.h"
#include "core/widgets/sidebar/sidebar_navigation.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

SideBarLayout::SideBarLayout(std::shared_ptr<SidebarCubit> sidebar, int selectedIndex,
                             std::function<void(int)> onSelect, std::function<void()> onSignOut, QWidget* parent)
    : QWidget(parent), sidebar_(std::move(sidebar)), widthAnimation_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("SideBarLayout"));
    expanded_ = sidebar_->state().isExpanded;
    // The button changes only the cubit; the header itself follows when render() runs. The
    // callback holds its own reference to the cubit.
    header_ = new SidebarHeader(
        expanded_, [sidebar = sidebar_] { sidebar->toggle(); }, this);
    navigation_ = new SidebarNavigation(SidebarNavEntry::all(), selectedIndex, expanded_, std::move(onSelect), this);
    auto* divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("SidebarDivider"));
    divider->setFixedHeight(1);
    divider->setAttribute(Qt::WA_TransparentForMouseEvents);
    footer_ = new SidebarFooter(QString(), QString(), expanded_, std::move(onSignOut), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header_);
    column->addWidget(navigation_, 1);
    column->addWidget(divider);
    column->addWidget(footer_);
    setFixedWidth(expanded_ ? expandedWidth : collapsedWidth);

    widthAnimation_->setDuration(250);
    widthAnimation_->setEasingCurve(QEasingCurve::InOutCubic);
    // Each step fixes a new width, so the children get resize events on the way and can switch
    // arrangement in mid-animation.
    connect(widthAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setFixedWidth(value.toInt()); });

    connect(sidebar_.get(), &CubitBase::stateChanged, this, [this] { render(true); });
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] { retranslate(); });
    AppTheme::onChange(this, [this] { update(); });
    // Crossing the 1280 boundary applies or lifts the compact override.
    new WindowSizeWatcher(this, [this] { applyResponsive(); });
    loadProfile();
}

SideBarLayout::~SideBarLayout() = default;

void SideBarLayout::setSelectedIndex(int index) { navigation_->setSelectedIndex(index); }

void SideBarLayout::render(bool animate) {
    const bool expanded = sidebar_->state().isExpanded;
    if (expanded == expanded_) return;
    expanded_ = expanded;
    const int target = expanded ? expandedWidth : collapsedWidth;
    // The children learn the new state before the width moves: when collapsing they go narrow at
    // once, when expanding they wait until there is room.
    header_->setExpanded(expanded);
    navigation_->setExpanded(expanded);
    footer_->setExpanded(expanded);
    // Stopped even when no animation follows, as a running one would overwrite the width set
    // below.
    widthAnimation_->stop();
    if (!animate || !isVisible()) {
        setFixedWidth(target);
        return;
    }
    // Starting from the current width keeps a reversal smooth: toggled back at 150 while
    // expanding, it runs from 150 to 80.
    widthAnimation_->setStartValue(width());
    widthAnimation_->setEndValue(target);
    AppMotion::start(widthAnimation_);
}

void SideBarLayout::applyResponsive() {
    const bool compact = Responsive::isCompact(this);
    header_->setCompact(compact);
    // After the frame, like a post-frame callback: the cubit may rebuild this view.
    QTimer::singleShot(0, this, [this, compact] { sidebar_->applyResponsiveOverride(compact); });
}

// Shows the first stored user; with no storage service or no users, the translated default name
// and no picture.
void SideBarLayout::loadProfile() {
    QString name = trKey("nav.defaultUserName");
    QString picture;
    if (serviceLocator().isRegistered<StorageService>()) {
        const auto users = serviceLocator().get<StorageService>()->getAllUsers();
        if (!users.empty()) {
            name = users.front().name;
            picture = users.front().imagePath;
        }
    }
    footer_->setUser(name, picture);
}

void SideBarLayout::retranslate() {
    header_->retranslate();
    navigation_->retranslate();
    footer_->retranslate();
    // The default name is translated text, so it has to be looked up again for the new locale.
    loadProfile();
}

void SideBarLayout::paintEvent(QPaintEvent*) {
    const AppThemeColors& colors = AppTheme::colors();
    QPainter painter(this);
    painter.fillRect(rect(), colors.sidebarBackground);
    // The divider is a plain widget that only reserves a one-pixel row; its colour is painted
    // here, at its geometry within this widget.
    if (QWidget* divider = findChild<QWidget*>(QStringLiteral("SidebarDivider")))
        painter.fillRect(divider->geometry(), colors.sidebarDivider);
}

void SideBarLayout::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) update();
}
