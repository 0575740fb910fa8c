#include "features/settings/presentation/widgets/scale_patterns_field.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace settings {

namespace {

using ScaleCode::Value;

const Value kValues[] = {Value::grams, Value::units, Value::price};

QString valueLabel(Value value) {
    switch (value) {
    case Value::units: return trKey("settings.scale.valueUnits");
    case Value::price: return trKey("settings.scale.valuePrice");
    case Value::grams: break;
    }
    return trKey("settings.scale.valueGrams");
}

QSpinBox* digitsBox(int value, int min, int max, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(min, max);
    box->setValue(value);
    return box;
}

// A label's digits for the pattern: its first prefix, item 1234..., a value of 1.250 kg, 1.25
// of the unit or 12.50 of the money.
QString exampleCode(const ScaleCode::Pattern& p) {
    QString prefix = p.prefix.trimmed();
    if (const qsizetype dash = prefix.indexOf(QLatin1Char('-')); dash >= 0) prefix = prefix.left(dash).trimmed();
    QString item;
    for (int i = 0; i < p.itemDigits; ++i) item += QChar(u'1' + char16_t(i % 9));
    const qint64 number = p.value == Value::grams ? 1250 : qint64(std::llround(1.25 * std::pow(10.0, p.decimals)));
    QString value = QString::number(number).rightJustified(p.valueDigits, QLatin1Char('0')).right(p.valueDigits);
    QString body = prefix + item;
    if (p.priceCheckDigit) body += QString::number(ScaleCode::priceCheckDigit(value));
    body += value;
    return body + QString::number(ScaleCode::eanCheckDigit(body));
}

}  // namespace

QString ScalePatternsField::noteOf(const ScaleCode::Pattern& pattern) {
    switch (ScaleCode::fault(pattern)) {
    case ScaleCode::Fault::prefix: return trKey("settings.scale.faultPrefix");
    case ScaleCode::Fault::length: return trKey("settings.scale.faultLength");
    case ScaleCode::Fault::priceCheckDigit: return trKey("settings.scale.faultPriceCheckDigit");
    case ScaleCode::Fault::decimals: return trKey("settings.scale.faultDecimals");
    case ScaleCode::Fault::none: break;
    }
    return trKey("settings.scale.example", {{QStringLiteral("code"), exampleCode(pattern)}});
}

ScalePatternsField::ScalePatternsField(const QString& text, std::function<void(const QString&)> onChanged,
                                       QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)), patterns_(ScaleCode::fromText(text)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    empty_ = new AppLabel(trKey("settings.scale.none"), AppTextStyles::bodySmall(), this);
    empty_->setColor(ThemeColor(&AppThemeColors::onSurfaceVariant));
    column->addWidget(empty_);
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(12);
    column->addLayout(rowsLayout_);
    add_ = new QPushButton(trKey("settings.scale.addPattern"), this);
    add_->setCursor(Qt::PointingHandCursor);
    column->addWidget(add_, 0, Qt::AlignLeading);
    connect(add_, &QPushButton::clicked, this, [this] {
        ScaleCode::Pattern next;
        // The next prefix after the last one, so that two rows do not read the same labels.
        if (!patterns_.empty()) {
            bool ok = false;
            const int last = patterns_.back().prefix.trimmed().right(2).toInt(&ok);
            if (ok && last >= 20 && last < 29) next.prefix = QString::number(last + 1);
        }
        patterns_.push_back(next);
        rebuild();
        report();
    });
    rebuild();
}

void ScalePatternsField::setValue(const QString& text) {
    if (text == ScaleCode::toText(patterns_)) return;
    patterns_ = ScaleCode::fromText(text);
    rebuild();
}

void ScalePatternsField::rebuild() {
    applying_ = true;
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    rows_.clear();
    for (std::size_t i = 0; i < patterns_.size(); ++i) {
        const ScaleCode::Pattern& p = patterns_[i];
        auto* host = new QWidget(this);
        auto* grid = new QGridLayout(host);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(4);
        Row row{};
        row.prefix = new QLineEdit(p.prefix, host);
        row.prefix->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,3}(-[0-9]{0,3})?")), row.prefix));
        row.prefix->setPlaceholderText(trKey("settings.scale.prefixHint"));
        row.prefix->setMaximumWidth(90);
        row.itemDigits = digitsBox(p.itemDigits, 1, 10, host);
        row.valueDigits = digitsBox(p.valueDigits, 1, 10, host);
        row.value = new QComboBox(host);
        for (const Value value : kValues) row.value->addItem(valueLabel(value));
        row.value->setCurrentIndex(int(p.value));
        row.decimals = digitsBox(p.decimals, 0, 6, host);
        row.decimals->setEnabled(p.value != Value::grams);
        row.priceCheckDigit = new QCheckBox(trKey("settings.scale.priceCheckDigit"), host);
        row.priceCheckDigit->setChecked(p.priceCheckDigit);
        row.remove = new QPushButton(trKey("settings.scale.remove"), host);
        row.remove->setCursor(Qt::PointingHandCursor);
        row.note = new AppLabel(noteOf(p), AppTextStyles::bodySmall(), host);
        row.note->setColor(ScaleCode::fault(p) == ScaleCode::Fault::none ? ThemeColor(&AppThemeColors::onSurfaceVariant)
                                                                         : ThemeColor(&AppThemeColors::error));
        const std::pair<const char*, QWidget*> fields[] = {
            {"settings.scale.prefix", row.prefix},           {"settings.scale.itemDigits", row.itemDigits},
            {"settings.scale.valueDigits", row.valueDigits}, {"settings.scale.value", row.value},
            {"settings.scale.decimals", row.decimals},
        };
        int at = 0;
        for (const auto& [key, field] : fields) {
            auto* label = new AppLabel(trKey(key), AppTextStyles::bodySmall(), host);
            grid->addWidget(label, 0, at);
            grid->addWidget(field, 1, at++);
        }
        grid->addWidget(row.priceCheckDigit, 1, at++);
        grid->addWidget(row.remove, 1, at++);
        grid->setColumnStretch(at, 1);
        grid->addWidget(row.note, 2, 0, 1, at + 1);
        rowsLayout_->addWidget(host);

        connect(row.prefix, &QLineEdit::textEdited, this, [this, i] { edited(i); });
        for (QSpinBox* box : {row.itemDigits, row.valueDigits, row.decimals})
            connect(box, &QSpinBox::valueChanged, this, [this, i] { edited(i); });
        connect(row.value, &QComboBox::currentIndexChanged, this, [this, i] { edited(i); });
        connect(row.priceCheckDigit, &QCheckBox::toggled, this, [this, i] { edited(i); });
        connect(row.remove, &QPushButton::clicked, this, [this, i] {
            patterns_.erase(patterns_.begin() + qsizetype(i));
            // Later: this click is still being delivered to the row's button.
            QMetaObject::invokeMethod(
                this, [this] { rebuild(); }, Qt::QueuedConnection);
            report();
        });
        rows_.push_back(row);
    }
    empty_->setVisible(patterns_.empty());
    applying_ = false;
}

void ScalePatternsField::edited(std::size_t index) {
    if (applying_ || index >= rows_.size()) return;
    const Row& row = rows_[index];
    ScaleCode::Pattern& p = patterns_[index];
    p.prefix = row.prefix->text().trimmed();
    p.itemDigits = row.itemDigits->value();
    p.valueDigits = row.valueDigits->value();
    const Value value = kValues[std::clamp(row.value->currentIndex(), 0, 2)];
    if (value != p.value) {
        // Grams have three decimals; a price starts at the money's two.
        if (value == Value::price && p.value != Value::price) {
            applying_ = true;
            row.decimals->setValue(2);
            applying_ = false;
        }
        p.value = value;
    }
    p.decimals = row.decimals->value();
    p.priceCheckDigit = row.priceCheckDigit->isChecked();
    row.decimals->setEnabled(p.value != Value::grams);
    row.note->setText(noteOf(p));
    row.note->setColor(ScaleCode::fault(p) == ScaleCode::Fault::none ? ThemeColor(&AppThemeColors::onSurfaceVariant)
                                                                     : ThemeColor(&AppThemeColors::error));
    report();
}

void ScalePatternsField::report() {
    if (onChanged_) onChanged_(ScaleCode::toText(patterns_));
}

}  // namespace settings
