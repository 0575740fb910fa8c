#include "features/auth/presentation/dialogs/auth_message_dialog.h"

#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/material_icon_view.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace auth {

AuthMessageDialog::AuthMessageDialog(const QString& icon, const QString& title, const QString& text,
                                     const QString& button, QWidget* parent)
    : AppDialog(parent) {
    setObjectName(QStringLiteral("AuthMessageDialog"));
    setMaxCardWidth(420);
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addWidget(new MaterialIconView(icon, 40, ThemeColor(&AppThemeColors::success), card()), 0,
                      Qt::AlignHCenter);
    column->addSpacing(16);
    auto* titleLabel = new AppLabel(title, AppTextStyles::headline(), card());
    titleLabel->setColor(&AppThemeColors::onSurface);
    titleLabel->setAlignment(Qt::AlignHCenter);
    titleLabel->setMaxLines(2);
    column->addWidget(titleLabel);
    column->addSpacing(12);
    auto* textLabel = new AppLabel(text, AppTextStyles::body(), card());
    textLabel->setColor(&AppThemeColors::onSurfaceVariant);
    textLabel->setAlignment(Qt::AlignHCenter);
    textLabel->setMaxLines(0);
    column->addWidget(textLabel);
    column->addSpacing(24);
    button_ = new PrimaryButton(
        button, [this] { accept(); }, {}, card());
    button_->setObjectName(QStringLiteral("AuthDialogButton"));
    button_->setMinimumWidth(180);
    column->addWidget(button_, 0, Qt::AlignHCenter);
}

void AuthMessageDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && onEscape_) {
        event->accept();
        onEscape_();
        return;
    }
    AppDialog::keyPressEvent(event);
}

}  // namespace auth
