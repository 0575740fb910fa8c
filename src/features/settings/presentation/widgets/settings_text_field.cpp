#include "features/settings/presentation/widgets/settings_text_field.h"

#include "core/theme/app_decorations.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"

#include <QVBoxLayout>

namespace settings {

SettingsTextField::SettingsTextField(Options options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      label_(new AppLabel(options_.label, AppTextStyles::body().withWeight(500))) {
    const QString hint = options_.hint;
    input_ =
        new AppInputField([this, hint] { return AppDecorations::inputField(this, hint); }, options_.maxLines, this);
    label_->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    switch (options_.keyboardType) {
    case KeyboardType::text: break;
    case KeyboardType::emailAddress: input_->setInputMethodHints(Qt::ImhEmailCharactersOnly); break;
    case KeyboardType::phone: input_->setInputMethodHints(Qt::ImhDialableCharactersOnly); break;
    case KeyboardType::url: input_->setInputMethodHints(Qt::ImhUrlCharactersOnly); break;
    }
    input_->setText(options_.value);
    input_->setAccessibleName(options_.label);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(label_);
    column->addWidget(input_);
    connect(input_, &AppInputField::textChanged, this, [this](const QString& text) {
        if (applying_ || !options_.onChanged) return;
        options_.onChanged(text);
    });
}

void SettingsTextField::setValue(const QString& value) {
    options_.value = value;
    if (input_->text() == value) return;
    applying_ = true;
    input_->setText(value);
    applying_ = false;
}

QString SettingsTextField::text() const { return input_->text(); }

}  // namespace settings
