#include "features/settings/presentation/widgets/settings_dropdown.h"

#include "core/localization/localization.h"
#include "core/widgets/app_label.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace settings {

SettingsDropdown::SettingsDropdown(Options options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      label_(new AppLabel(options_.label, AppTextStyles::body().withWeight(500))),
      combo_(new QComboBox) {
    label_->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setMinimumContentsLength(6);
    combo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    combo_->setMinimumHeight(44);
    combo_->setAccessibleName(options_.label);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(label_);
    column->addWidget(combo_);
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < options_.items.size() && options_.onChanged)
            options_.onChanged(options_.items.at(index));
    });
    rebuild();
}

void SettingsDropdown::rebuild() {
    const QSignalBlocker block(combo_);
    combo_->clear();
    for (const QVariant& item : options_.items)
        combo_->addItem(options_.itemLabel ? options_.itemLabel(item) : item.toString());
    if (options_.items.isEmpty()) {
        combo_->setEnabled(false);
        combo_->setPlaceholderText(options_.emptyHint.value_or(options_.hint.value_or(QString())));
    } else {
        combo_->setEnabled(true);
        combo_->setPlaceholderText(options_.hint.value_or(trKey("common.selectOption")));
    }
    setValue(options_.value);
}

void SettingsDropdown::setValue(const std::optional<QVariant>& value) {
    options_.value = value;
    const int index = value ? static_cast<int>(options_.items.indexOf(*value)) : -1;
    const QSignalBlocker block(combo_);
    combo_->setCurrentIndex(index);
}

void SettingsDropdown::setItems(const QList<QVariant>& items, const std::optional<QVariant>& value) {
    options_.items = items;
    options_.value = value;
    rebuild();
}

void SettingsDropdown::setHints(std::optional<QString> hint, std::optional<QString> emptyHint) {
    options_.hint = std::move(hint);
    options_.emptyHint = std::move(emptyHint);
    rebuild();
}

std::optional<QVariant> SettingsDropdown::selected() const {
    const int index = combo_->currentIndex();
    if (index < 0 || index >= options_.items.size()) return std::nullopt;
    return options_.items.at(index);
}

QString SettingsDropdown::placeholder() const { return combo_->placeholderText(); }

void SettingsDropdown::choose(int index) {
    if (!combo_->isEnabled() || index < 0 || index >= options_.items.size()) return;
    combo_->setCurrentIndex(index);
    Q_EMIT combo_->activated(index);
}

}  // namespace settings
