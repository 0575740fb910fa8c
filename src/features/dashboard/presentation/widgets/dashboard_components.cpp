#include "features/dashboard/presentation/widgets/dashboard_components.h"

#include "core/localization/localization.h"
#include "core/theme/app_motion.h"
#include "core/theme/material_icons.h"
#include "core/widgets/app_label.h"
#include "core/widgets/material_icon_view.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace dashboard {

QString groupedCount(long long count) {
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(count);
}

namespace DashboardText {
AppTextStyle labelSmall() { return AppTextStyles::body().withSize(11).withWeight(600).withLineHeight(1.45); }
AppTextStyle bodySmall() { return AppTextStyles::body().withSize(12).withLineHeight(1.35); }
AppTextStyle titleSmall() { return AppTextStyles::body().withSize(14).withWeight(600); }
AppTextStyle titleMedium() { return AppTextStyles::body().withSize(16).withWeight(600).withLineHeight(1.5); }
AppTextStyle headlineSmall() { return AppTextStyles::body().withSize(24).withWeight(700).withLineHeight(1.33); }
AppTextStyle headlineMedium() { return AppTextStyles::body().withSize(28).withWeight(700).withLineHeight(1.29); }
}  // namespace DashboardText

BoxDecoration DashboardCard::box() {
    const AppThemeColors& colors = AppTheme::colors();
    BoxDecoration box;
    box.fill = colors.surface;
    box.border = colors.outlineVariant;
    box.radii = CornerRadii::all(12);
    return box;
}

DashboardCard::DashboardCard(QWidget* child, int padding, QWidget* parent)
    : DecoratedBox([](const DecoratedBox&) { return box(); }, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(0);
    layout->addWidget(child);
}

SectionHeader::SectionHeader(const QString& title, QWidget* trailing, const QString& icon, const ThemeColor& iconColor,
                             QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (!icon.isEmpty()) row->addWidget(new MaterialIconView(icon, 18, iconColor));
    auto* label = new AppLabel(title, DashboardText::titleMedium());
    row->addWidget(label, 1);
    if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
}

EmptyState::EmptyState(const QString& message, const QString& icon, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 24, 16, 24);
    column->setSpacing(8);
    column->addWidget(new MaterialIconView(icon, 36, ThemeColor(&AppThemeColors::outline)), 0, Qt::AlignHCenter);
    auto* label = new AppLabel(message, DashboardText::bodySmall());
    label->setColor(ThemeColor(&AppThemeColors::onSurfaceVariant));
    label->setAlignment(Qt::AlignHCenter);
    label->setMaxLines(2);
    column->addWidget(label);
}

LoadingCard::LoadingCard(int height, QWidget* parent) : QWidget(parent), animation_(new QVariantAnimation(this)) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // One cycle is 0.4 to 0.9 and back, 1200 ms each way.
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(2400);
    animation_->setLoopCount(-1);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        const double leg = t < 0.5 ? t * 2 : (1 - t) * 2;
        opacity_ = 0.4 + 0.5 * QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(leg);
        update();
    });
}

bool LoadingCard::isPulsing() const { return animation_->state() == QAbstractAnimation::Running; }

void LoadingCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    AppMotion::start(animation_);
}

void LoadingCard::hideEvent(QHideEvent* event) {
    animation_->stop();
    QWidget::hideEvent(event);
}

void LoadingCard::paintEvent(QPaintEvent*) {
    const AppThemeColors& colors = AppTheme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.outlineVariant, 1));
    painter.setBrush(withOpacity(colors.surfaceContainerHighest, opacity_));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

DashboardTextButton::DashboardTextButton(const QString& text, const ThemeColor& color, std::function<void()> onPressed,
                                         QWidget* parent)
    : QAbstractButton(parent), color_(color), style_(DashboardText::titleSmall().withSize(13)) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    if (onPressed) connect(this, &QAbstractButton::clicked, this, [fn = std::move(onPressed)] { fn(); });
}

QSize DashboardTextButton::sizeHint() const {
    const QFontMetrics metrics(style_.font);
    return {metrics.horizontalAdvance(text()) + 24, 32};
}

bool DashboardTextButton::event(QEvent* event) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) update();
    return QAbstractButton::event(event);
}

void DashboardTextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = color_.resolve();
    if (underMouse() || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(color, isDown() ? 0.16 : 0.08));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    painter.setPen(color);
    painter.setFont(style_.font);
    painter.drawText(rect(), Qt::AlignCenter,
                     QFontMetrics(style_.font).elidedText(text(), Qt::ElideRight, width() - 8));
}

DashboardChip::DashboardChip(const QString& text, const QColor& background, const QColor& foreground, int radius,
                             QWidget* parent)
    : QWidget(parent), text_(text), background_(background), foreground_(foreground), radius_(radius) {
    setToolTip(text);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize DashboardChip::sizeHint() const {
    const QFont font = DashboardText::labelSmall().withWeight(700).font;
    return {QFontMetrics(font).horizontalAdvance(text_) + 20, 24};
}

void DashboardChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background_);
    const QRectF box(QPointF(0, (height() - 24) / 2.0), QSizeF(width(), 24));
    painter.drawRoundedRect(box, radius_, radius_);
    const QFont font = DashboardText::labelSmall().withWeight(700).font;
    painter.setFont(font);
    painter.setPen(foreground_);
    painter.drawText(box.adjusted(8, 0, -8, 0), Qt::AlignCenter,
                     QFontMetrics(font).elidedText(text_, Qt::ElideRight, int(box.width()) - 16));
}

ColumnsBox::ColumnsBox(const QList<QWidget*>& children, ColumnsFor columnsFor, QWidget* parent)
    : QWidget(parent), children_(children), columnsFor_(std::move(columnsFor)) {
    for (QWidget* child : children_) child->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int ColumnsBox::rowHeight(const QList<QWidget*>& row, int cardWidth) const {
    int height = 0;
    for (QWidget* child : row) {
        const int h = child->hasHeightForWidth() ? child->heightForWidth(cardWidth) : child->sizeHint().height();
        height = std::max({height, h, child->minimumHeight()});
    }
    return height;
}

int ColumnsBox::heightForWidth(int width) const {
    const int columns = std::max(1, columnsFor_(width));
    const int cardWidth = (width - (columns - 1) * 12) / columns;
    int height = 0;
    for (qsizetype i = 0; i < children_.size(); i += columns) {
        if (i > 0) height += 12;
        height += rowHeight(children_.mid(i, columns), cardWidth);
    }
    return height;
}

QSize ColumnsBox::sizeHint() const { return {400, heightForWidth(400)}; }
QSize ColumnsBox::minimumSizeHint() const { return {0, 0}; }

void ColumnsBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place(width());
}

void ColumnsBox::place(int width) {
    columns_ = std::max(1, columnsFor_(width));
    const double cardWidth = (width - (columns_ - 1) * 12.0) / columns_;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int y = 0;
    for (qsizetype i = 0; i < children_.size(); i += columns_) {
        const QList<QWidget*> row = children_.mid(i, columns_);
        const int h = rowHeight(row, int(cardWidth));
        for (qsizetype c = 0; c < row.size(); ++c) {
            const int left = int(std::lround(c * (cardWidth + 12)));
            const int right = int(std::lround(c * (cardWidth + 12) + cardWidth));
            const int x = rtl ? width - right : left;
            row[c]->setGeometry(x, y, right - left, h);
        }
        y += h + 12;
    }
}

}  // namespace dashboard
