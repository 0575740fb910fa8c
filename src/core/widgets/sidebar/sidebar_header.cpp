/*
 * Shows the logo, the title block and the toggle button, in a row when expanded and wide enough,
 * otherwise stacked without the titles. The expanded flag, the compact flag and the width all feed
 * arrange(), which rebuilds the layout. The toggle only reports clicks through its callback; the
 * new state arrives later through setExpanded().
 */
#include "core/widgets/sidebar/sidebar_header.h"

#include "core/localization/localization.h"
#include "core/theme/app_assets.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/sidebar/sidebar_text.h"
#include "core/widgets/sidebar/sidebar_toggle_button.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kWideMinimum = 160;

// The logo on a small white rounded box.
class SidebarLogo : public QWidget {
public:
    explicit SidebarLogo(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(path, Qt::white);
        // The inset of 6 on each side leaves a 28x28 area for the logo inside the 40x40 box.
        AppAssets::paint(painter, QRectF(rect()).adjusted(6, 6, -6, -6), AppAssets::logo);
    }
};

}  // namespace

SidebarHeader::SidebarHeader(bool expanded, std::function<void()> onToggle, QWidget* parent)
    : QWidget(parent), expanded_(expanded) {
    setObjectName(QStringLiteral("SidebarHeader"));
    logo_ = new SidebarLogo(this);
    // Holds both text lines, so arrange() can show or hide them as one.
    titleBlock_ = new QWidget(this);
    auto* titles = new QVBoxLayout(titleBlock_);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(2);
    name_ = new SidebarText(AppFonts::ui(16, 700), ThemeColor(&AppThemeColors::sidebarForeground), titleBlock_);
    name_->setText(QStringLiteral("Ambrel"));
    tagline_ = new SidebarText(AppFonts::ui(12), ThemeColor(&AppThemeColors::sidebarForegroundMuted, 125 / 255.0),
                               titleBlock_);
    titles->addWidget(name_);
    titles->addWidget(tagline_);
    toggle_ = new SidebarToggleButton(expanded, std::move(onToggle), this);
    layout_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
    layout_->setContentsMargins(12, 16, 12, 12);
    retranslate();
    arrange();
}

void SidebarHeader::setExpanded(bool expanded) {
    expanded_ = expanded;
    toggle_->setExpanded(expanded);
    // The width may still be the old one here. Expanding from 80 keeps the stacked form until a
    // resize reaches 160; collapsing switches to it at once.
    arrange();
}

void SidebarHeader::setCompact(bool compact) {
    // Called for window size changes, so an unchanged value skips the rebuild.
    if (compact == compact_) return;
    compact_ = compact;
    arrange();
}

void SidebarHeader::retranslate() {
    tagline_->setText(trKey("nav.tagline"));
    toggle_->retranslate();
}

void SidebarHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if ((expanded_ && width() >= kWideMinimum) != wide_) arrange();
}

void SidebarHeader::arrange() {
    wide_ = expanded_ && width() >= kWideMinimum;
    while (layout_->count() > 0) delete layout_->takeAt(0);
    // In compact mode the toggle is also left out of the layout below. It has to be hidden
    // explicitly, because a child taken out of a layout stays visible at its last position.
    toggle_->setVisible(!compact_);
    titleBlock_->setVisible(wide_);
    if (wide_) {
        layout_->setDirection(QBoxLayout::LeftToRight);
        layout_->setSpacing(10);
        layout_->addWidget(logo_, 0, Qt::AlignVCenter);
        // The stretch of 1 gives the titles the spare width and pushes the toggle to the far edge.
        layout_->addWidget(titleBlock_, 1, Qt::AlignVCenter);
        if (!compact_) layout_->addWidget(toggle_, 0, Qt::AlignVCenter);
    } else {
        layout_->setDirection(QBoxLayout::TopToBottom);
        layout_->setSpacing(8);
        layout_->addWidget(logo_, 0, Qt::AlignHCenter);
        if (!compact_) layout_->addWidget(toggle_, 0, Qt::AlignHCenter);
    }
}
