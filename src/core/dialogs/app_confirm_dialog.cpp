#include "core/dialogs/app_confirm_dialog.h"

#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "core/widgets/icon_badge.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

QString buttonSheet(const QColor& fill, const QColor& text, const QColor& border, const QColor& hover) {
    return QStringLiteral(
               "QPushButton { background-color: %1; color: %2; border: %3; border-radius: 8px; min-height: %4px;"
               " padding: 0px 16px; font-size: 14px; font-weight: 600; }"
               "QPushButton:hover { background-color: %5; }"
               "QPushButton:focus { background-color: %5; }"
               "QPushButton:disabled { background-color: rgba(0, 0, 0, 0.12); color: rgba(0, 0, 0, 0.38); }")
        .arg(rgba(fill), rgba(text),
             border.isValid() ? QStringLiteral("1px solid %1").arg(rgba(border)) : QStringLiteral("none"),
             QString::number(border.isValid() ? 42 : 44), rgba(hover));
}

QColor withOpacityOf(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

}  // namespace

QPushButton* AppConfirmDialog::makeButton(const QString& label, const QColor& fill, const QColor& text,
                                          const QColor& border, const QColor& hover, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(buttonSheet(fill, text, border, hover));
    return button;
}

AppConfirmDialog::AppConfirmDialog(Options options, QWidget* parent) : AppDialog(parent), options_(std::move(options)) {
    setInsets(QMargins(40, 120, 40, 120));
    setMaxCardWidth(400);
    const bool themed = options_.followsTheme;
    setCardDecoration([themed](const DecoratedBox& box) {
        BoxDecoration d;
        d.fill = themed ? ThemeContext::colors(&box).surface : QColor(Qt::white);
        d.radii = CornerRadii::all(12);
        return d;
    });

    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(
        makeIconBadge(options_.icon, options_.iconBackgroundColor, ThemeColor(options_.iconColor), 36, 18, 8), 0,
        Qt::AlignVCenter);
    title_ = new AppLabel(options_.title, AppTextStyles::title(), card());
    if (themed)
        title_->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    else
        title_->setColor(AppTextStyles::title().color);  // fixed: the card is white in both themes
    title_->setMaxLines(2);
    head->addWidget(title_, 1, Qt::AlignVCenter);
    column->addLayout(head);

    column->addSpacing(16);
    message_ = new AppLabel(options_.message, AppTextStyles::body(), card());
    if (themed)
        message_->setColor(AppThemeColors::Role(&AppThemeColors::onSurfaceVariant));
    else
        message_->setColor(QColor::fromRgba(0xFF434656));
    message_->setMaxLines(0);
    column->addWidget(message_);

    column->addSpacing(24);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    const QColor cancelText = themed ? AppTheme::current().colors.onSurface : QColor(Qt::black);
    cancel_ =
        makeButton(trKey("common.cancel"), Qt::transparent, cancelText, AppTheme::current().buttons.outlinedBorder,
                   themed ? withOpacityOf(cancelText, 0.06) : QColor(0, 0, 0, 14), card());
    confirm_ = makeButton(options_.confirmLabel, options_.iconColor, Qt::white, QColor(),
                          lerpColor(options_.iconColor, Qt::white, 0.08), card());
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    column->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(confirm_, &QPushButton::clicked, this, [this] {
        done(QDialog::Accepted);
        if (options_.onConfirm) options_.onConfirm();
    });
}
