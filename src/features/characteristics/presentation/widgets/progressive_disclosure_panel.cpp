/*
 * Builds a titled frame whose header click shows or hides a content widget handed in by the
 * caller. Mouse releases on the header reach toggle() through an event filter, and toggle() flips
 * expanded_, which decides the header's corners, the animations' end values and whether the body
 * is shown. The arrow's angle lives in turn_: one animation writes it and the arrow reads it
 * through a pointer when it paints. Closing hides the body at once, so only opening runs the fade.
 */
#include "features/characteristics/presentation/widgets/progressive_disclosure_panel.h"

#include "core/theme/app_motion.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace characteristics {

namespace {

// The expand arrow, turned by the panel.
class TurningArrow : public QWidget {
public:
    // Keeps a pointer, not a copy, so the pointed-to value must outlive the arrow, and whoever
    // changes it must call update() for the new angle to show.
    TurningArrow(const qreal* turn, QWidget* parent) : QWidget(parent), turn_(turn) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // QPainter rotates about its origin, so the origin moves to the centre, (10, 10) here, and
        // back afterwards. A turn of 0.5 gives 180 degrees.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(*turn_ * 360.0);
        painter.translate(-width() / 2.0, -height() / 2.0);
        MaterialIcons::paint(painter, QRectF(rect()), QStringLiteral("expand_more"), AppTheme::colors().onSurfaceMuted,
                             20);
    }

private:
    const qreal* turn_;
};

}  // namespace

ProgressiveDisclosurePanel::ProgressiveDisclosurePanel(const QString& title, const QString& icon, QWidget* content,
                                                       QWidget* parent)
    : QWidget(parent) {
    auto* frame = makeOutlinedBox(8, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto* header = new DecoratedBox(
        [this](const DecoratedBox&) {
            BoxDecoration d;
            d.fill = AppTheme::colors().surfaceContainerLow;
            // While open, the body carries the rounded bottom corners, so the header keeps only
            // its top ones.
            d.radii = expanded_ ? CornerRadii::top(7) : CornerRadii::all(7);
            return d;
        },
        frame);
    header_ = header;
    header->setCursor(Qt::PointingHandCursor);
    header->installEventFilter(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    row->addWidget(new MaterialIconView(icon, 18, &AppThemeColors::onSurfaceMuted, header));
    auto* label = new AppLabel(title, AppTextStyles::bodySmall().withWeight(600), header);
    label->setColor(&AppThemeColors::onSurfaceMuted);
    row->addWidget(label, 1);
    arrow_ = new TurningArrow(&turn_, header);
    row->addWidget(arrow_);
    column->addWidget(header);

    auto* body = new DecoratedBox(
        [](const DecoratedBox&) {
            BoxDecoration d;
            d.fill = AppTheme::colors().disclosureBackground;
            d.radii = CornerRadii::bottom(7);
            return d;
        },
        frame);
    body_ = body;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(12, 12, 12, 12);
    // A null content leaves just the padding. Adding to the layout also makes the body the
    // content's parent, and so its owner.
    if (content) bodyLayout->addWidget(content);
    body->hide();
    column->addWidget(body);
    fade_ = new QGraphicsOpacityEffect(body);
    fade_->setOpacity(1.0);
    body->setGraphicsEffect(fade_);

    turnAnimation_ = new QVariantAnimation(this);
    turnAnimation_->setDuration(250);
    connect(turnAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        turn_ = v.toReal();
        arrow_->update();
    });
    fadeAnimation_ = new QVariantAnimation(this);
    fadeAnimation_->setDuration(250);
    connect(fadeAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { fade_->setOpacity(v.toReal()); });
    connect(fadeAnimation_, &QVariantAnimation::finished, this, [this] {
        if (!expanded_) body_->hide();
    });
}

void ProgressiveDisclosurePanel::toggle() {
    expanded_ = !expanded_;
    turnAnimation_->stop();
    // Starting from the present angle avoids a jump when a click comes mid-turn: closing at 0.3
    // runs from 0.3 to 0.0.
    turnAnimation_->setStartValue(turn_);
    turnAnimation_->setEndValue(expanded_ ? 0.5 : 0.0);
    AppMotion::start(turnAnimation_);
    fadeAnimation_->stop();
    fadeAnimation_->setStartValue(fade_->opacity());
    fadeAnimation_->setEndValue(expanded_ ? 1.0 : 0.0);
    if (expanded_) {
        // Opacity drops to zero before show(), so the body is not painted solid for a moment
        // before the fade begins.
        fade_->setOpacity(0.0);
        fadeAnimation_->setStartValue(0.0);
        body_->show();
    } else {
        // an empty box of no height at once; only the opening fades in
        body_->hide();
        fade_->setOpacity(0.0);
    }
    if (expanded_) AppMotion::start(fadeAnimation_);
    // The header's corner shape depends on expanded_, so it has to be repainted after the flip.
    header_->update();
}

bool ProgressiveDisclosurePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header_ && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A press that began on the header still delivers its release here after the pointer has
        // been dragged off, so the position check lets the user back out of a click.
        if (mouse->button() == Qt::LeftButton && header_->rect().contains(mouse->position().toPoint())) toggle();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace characteristics
