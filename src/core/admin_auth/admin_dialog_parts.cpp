#include "core/admin_auth/admin_dialog_parts.h"

#include "core/dialogs/app_dialog.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace AdminDialogParts {

namespace {

QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

void styleTextButton(QPushButton* button) {
    const AppThemeColors& c = AppTheme::colors();
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: none; border-radius: 8px;"
                       " min-height: 36px; padding: 0px 12px; font-size: 14px; font-weight: 600; }"
                       "QPushButton:hover { background-color: %2; }"
                       "QPushButton:disabled { color: %3; }")
            .arg(rgba(c.primary), rgba(withOpacity(c.primary, 0.08)), rgba(withOpacity(c.onSurface, 0.38))));
}

}  // namespace

QPushButton* textButton(const QString& label, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    styleTextButton(button);
    AppTheme::onChange(button, [button] { styleTextButton(button); });
    return button;
}

QVBoxLayout* frame(AppDialog* dialog, const QString& title, AppLabel** titleLabel) {
    dialog->setMinCardWidth(360);
    dialog->setMaxCardWidth(420);
    auto* column = new QVBoxLayout(dialog->card());
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(0);
    auto* label = new AppLabel(title, AppTextStyles::headline(), dialog->card());
    label->setColor(&AppThemeColors::onSurface);
    label->setMaxLines(2);
    column->addWidget(label);
    column->addSpacing(16);
    if (titleLabel) *titleLabel = label;
    return column;
}

AppLabel* errorLabel(QWidget* parent) {
    auto* label = new AppLabel(QString(), AppTextStyles::bodySmall(), parent);
    label->setColor(&AppThemeColors::error);
    label->setMaxLines(0);
    label->hide();
    return label;
}

void setError(AppLabel* label, const QString& text) {
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

QHBoxLayout* actionsRow() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 24, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    return row;
}

}  // namespace AdminDialogParts
