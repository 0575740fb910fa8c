/*
 * Builds the shared layout and controls of the administrator dialogs. A dialog calls frame() first
 * to get the column inside its card, adds its own fields, and closes the column with
 * addCancelAndPrimary(), which is itself made from actionsRow() and textButton().
 */
#include "core/admin_auth/admin_dialog_parts.h"

#include "core/dialogs/app_dialog.h"
#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/text_button_style.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace AdminDialogParts {

QPushButton* textButton(const QString& label, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    // Push buttons in a QDialog are auto-default and could be clicked by Enter while a text field
    // has the focus.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    styleTextButton(button);
    return button;
}

// Installs the column as the card's layout, so it is meant to be called once per dialog.
// titleLabel may be null when the caller has no use for the label.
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

// The row has no parent until it is added to a layout, which then owns it. The leading stretch
// pushes later widgets to the trailing edge.
QHBoxLayout* actionsRow() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 24, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    return row;
}

// Only the primary button gets its action here. Cancel is returned unconnected, so the caller has
// to connect it.
CancelAndPrimary addCancelAndPrimary(QVBoxLayout* column, QWidget* card, const QString& primaryLabel,
                                     std::function<void()> onPrimary) {
    QHBoxLayout* actions = actionsRow();
    auto* cancel = textButton(trKey("common.cancel"), card);
    auto* primary = new PrimaryButton(primaryLabel, std::move(onPrimary), {}, card);
    primary->setMinimumWidth(120);
    actions->addWidget(cancel);
    actions->addWidget(primary);
    column->addLayout(actions);
    return {cancel, primary};
}

}  // namespace AdminDialogParts
