#include "features/settings/presentation/widgets/settings_number_field.h"

#include "core/theme/app_decorations.h"
#include "core/utils/latin_digits.h"
#include "core/utils/number_text.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "features/settings/presentation/theme/settings_theme_extension.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace settings {

namespace {
QString css(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}
}  // namespace

SettingsNumberField::SettingsNumberField(Options options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      label_(new AppLabel(options_.label, AppTextStyles::body().withWeight(500))) {
    label_->setColor(AppThemeColors::Role(&AppThemeColors::secondary));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(label_);

    if (!options_.showSlider) {
        input_ = new AppInputField([this] { return AppDecorations::inputField(this); }, 1, this);
        input_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        input_->setAccessibleName(options_.label);
        if (!options_.suffix.isEmpty()) {
            auto* suffix = new AppLabel(options_.suffix, AppTextStyles::bodySmall());
            suffix->setColor(AppThemeColors::Role(&AppThemeColors::outline));
            input_->setSuffixWidget(suffix);
        }
        input_->setText(formatValue(options_.value));
        column->addWidget(input_);
        connect(input_, &AppInputField::textChanged, this, [this](const QString& text) {
            if (!applying_) onTextEdited(text);
        });
        return;
    }

    slider_ = new QSlider(Qt::Horizontal);
    slider_->setRange(0, steps());
    slider_->setAccessibleName(options_.label);
    badge_ = new DecoratedBox([this](const DecoratedBox& box) {
        BoxDecoration d;
        d.fill = options_.badgeColor ? options_.badgeColor()
                                     : withOpacity(SettingsThemeContext::settingsColors(&box).accent, 0.12);
        d.radii = CornerRadii::all(8);
        return d;
    });
    badgeText_ = new AppLabel(QString(), AppTextStyles::mono().withWeight(700));
    badgeText_->setColor(AppThemeColors::Role(&AppThemeColors::secondary));
    auto* badgeRow = new QHBoxLayout(badge_);
    badgeRow->setContentsMargins(10, 6, 10, 6);
    badgeRow->addWidget(badgeText_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(slider_, 1);
    row->addWidget(badge_);
    column->addLayout(row);
    styleSlider();
    AppTheme::onChange(this, [this] { styleSlider(); });
    showOnSlider();
    connect(slider_, &QSlider::valueChanged, this, [this](int step) {
        if (applying_) return;
        report(step * options_.max / steps());
    });
}

int SettingsNumberField::steps() const {
    if (options_.divisions && *options_.divisions > 0) return *options_.divisions;
    return 1000;
}

QString SettingsNumberField::formatValue(double value) {
    if (value == std::round(value) && std::isfinite(value))
        return QString::number(static_cast<qint64>(std::round(value)));
    return standardNumberText(value);
}

std::optional<double> SettingsNumberField::parse(const QString& text) {
    bool ok = false;
    const double value = latinDigits(text).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

void SettingsNumberField::onTextEdited(const QString& text) {
    const std::optional<double> parsed = parse(text);
    if (!parsed) return;
    report(std::clamp(*parsed, options_.min, options_.max));
}

void SettingsNumberField::report(double value) {
    if (!options_.onChanged) return;
    reporting_ = true;
    options_.onChanged(value);
    reporting_ = false;
}

void SettingsNumberField::setValue(double value) {
    const bool changed = value != options_.value;
    options_.value = value;
    if (slider_) {
        showOnSlider();
        return;
    }
    if (reporting_ || !changed) return;
    applying_ = true;
    input_->setText(formatValue(value));
    applying_ = false;
}

void SettingsNumberField::showOnSlider() {
    const double shown = std::clamp(options_.value, options_.min, options_.max);
    const int step = options_.max > 0 ? static_cast<int>(std::lround(shown / options_.max * steps())) : 0;
    applying_ = true;
    slider_->setValue(step);
    applying_ = false;
    QString text = formatValue(options_.value);
    if (!options_.suffix.isEmpty()) text += QLatin1Char(' ') + options_.suffix;
    if (options_.countText) text = options_.countText(std::llround(options_.value));
    badgeText_->setText(text);
}

void SettingsNumberField::slideTo(int step) { slider_->setValue(step); }

void SettingsNumberField::styleSlider() {
    const AppThemeColors& c = ThemeContext::colors(this);
    const QColor active = options_.sliderColor.isValid() ? options_.sliderColor.resolve() : c.primary;
    slider_->setStyleSheet(
        QStringLiteral(
            "QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
            "QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }"
            "QSlider::add-page:horizontal { background: %1; border-radius: 2px; }"
            "QSlider::handle:horizontal { background: %2; width: 18px; height: 18px;"
            " margin: -7px 0; border-radius: 9px; }"
            "QSlider::handle:horizontal:hover { border: 6px solid %3; margin: -13px -6px; border-radius: 15px; }")
            .arg(css(c.outlineVariant), css(active), css(withOpacity(active, 0.12))));
}

}  // namespace settings
