#include "features/settings/presentation/dialogs/privacy_dialog.h"

#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace settings {

PrivacyDialog::PrivacyDialog(QWidget* parent) : AppDialog(parent) {
    setObjectName(QStringLiteral("PrivacyDialog"));
    setMaxCardWidth(560);
    setCardDecoration([](const DecoratedBox& box) {
        AppDecorations::CardOptions o;
        o.context = &box;
        o.color = AppTheme::current().dialog.fill;
        o.radius = 12;
        o.borderColor = AppTheme::current().dialog.border;
        return AppDecorations::card(o);
    });
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(28, 28, 28, 24);
    column->setSpacing(8);

    const auto add = [&](const char* key, const AppTextStyle& style, int spaceBefore) {
        if (spaceBefore > 0) column->addSpacing(spaceBefore);
        auto* text = new AppLabel(trKey(key), style, card());
        text->setMaxLines(0);
        texts_ << text;
        column->addWidget(text);
    };
    add("settings.about.privacy.title", AppTextStyles::headline(), 0);
    add("settings.about.privacy.intro", AppTextStyles::body(), 0);
    add("settings.about.privacy.localTitle", AppTextStyles::title(), 12);
    add("settings.about.privacy.local", AppTextStyles::body(), 0);
    add("settings.about.privacy.backupsTitle", AppTextStyles::title(), 12);
    add("settings.about.privacy.backups", AppTextStyles::body(), 0);
    add("settings.about.privacy.accountTitle", AppTextStyles::title(), 12);
    add("settings.about.privacy.account", AppTextStyles::body(), 0);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new PrimaryButton(trKey("settings.about.privacy.close"), [this] { accept(); });
    close_ = close;
    buttons->addWidget(close);
    column->addSpacing(16);
    column->addLayout(buttons);
}

}  // namespace settings
