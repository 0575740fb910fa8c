#include "core/widgets/custom_text_field.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"

#include <QVBoxLayout>

CustomTextField::CustomTextField(const QString& label, QWidget* parent) : CustomTextField(label, Options(), parent) {}

CustomTextField::CustomTextField(const QString& label, Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    label_ = new AppLabel(label, AppTextStyles::body().withWeight(500), this);
    label_->setColor(&AppThemeColors::onSurface);
    label_->setToolTipMode(AppLabel::ToolTipMode::always);
    column->addWidget(label_);

    const bool singleLine = options_.obscureText || options_.maxLines.value_or(0) == 1;
    const int maxLines = singleLine ? 1 : options_.maxLines.value_or(0);
    field_ = new AppInputField([this] { return buildDecoration(); }, maxLines, this);
    field_->setObscureText(options_.obscureText);
    switch (options_.keyboardType) {
    case KeyboardType::emailAddress: field_->setInputMethodHints(Qt::ImhEmailCharactersOnly); break;
    case KeyboardType::number: field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly); break;
    case KeyboardType::text: break;
    }
    if (options_.prefixIcon) field_->setPrefixWidget(options_.prefixIcon);
    if (options_.suffixIcon) field_->setSuffixWidget(options_.suffixIcon);
    column->addWidget(field_);
    connect(field_, &AppInputField::textChanged, this, &CustomTextField::textChanged);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

InputDecoration CustomTextField::buildDecoration() const {
    if (options_.decoration) return *options_.decoration;
    const AppThemeColors& c = ThemeContext::colors(this);
    InputDecoration d = AppDecorations::inputField(this, options_.hint);
    d.prefixText = options_.prefixText;
    d.supportingText = options_.supportingText;
    d.hintStyle = options_.hintStyle ? *options_.hintStyle : AppTextStyles::body().withColor(c.onSurfaceVariant);
    d.errorBorder = {c.error, 1, 6};
    d.focusedErrorBorder = {c.error, 2, 6};
    d.focusedBorder = {c.primary, 2, 6};
    return d;
}

QString CustomTextField::text() const { return field_->text(); }

void CustomTextField::setText(const QString& text) { field_->setText(text); }

bool CustomTextField::validate() {
    const std::optional<QString> error = options_.validator ? options_.validator(text()) : std::nullopt;
    field_->setErrorText(error.value_or(QString()));
    return !error.has_value();
}

QString CustomTextField::errorText() const { return field_->errorText(); }

void CustomTextField::setLabel(const QString& label) { label_->setText(label); }
