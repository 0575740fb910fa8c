#include "features/product/presentation/widgets/dynamic_characteristics_form.h"

#include "core/dialogs/app_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_theme.h"
#include "core/utils/latin_digits.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString noValuesText() { return trKey("productForm.characteristics.noValues"); }

InputDecoration compactDecoration(const QWidget* context, const QString& hint, const QString& suffixIcon = {}) {
    InputDecoration d = AppDecorations::inputField(context, hint, {}, suffixIcon);
    d.dense = true;
    for (OutlineBorder* border :
         {&d.enabledBorder, &d.focusedBorder, &d.errorBorder, &d.focusedErrorBorder, &d.disabledBorder})
        border->radius = 4;
    return d;
}

// Runs an action when the read-only field is clicked.
class ClickFilter : public QObject {
public:
    ClickFilter(std::function<void()> onClick, QObject* parent) : QObject(parent), onClick_(std::move(onClick)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) onClick_();
        return false;
    }

private:
    std::function<void()> onClick_;
};

QStringList withoutRepeats(const QStringList& ids) {
    QStringList out;
    for (const auto& id : ids)
        if (!out.contains(id)) out.append(id);
    return out;
}

}  // namespace

DynamicCharacteristicsForm::DynamicCharacteristicsForm(ChangeReport onChanged, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
}

QString DynamicCharacteristicsForm::numberText(double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString DynamicCharacteristicsForm::dateText(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000");
}

void DynamicCharacteristicsForm::setData(const QList<Characteristic>& characteristics,
                                         const QList<ProductCharacteristicValue>& values,
                                         const OptionsByCharacteristicId& options, const QMap<QString, QString>& errors,
                                         const QHash<qint64, QString>& unitSymbols) {
    bool lostValue = false;
    for (const auto& old : values_) {
        bool kept = false;
        for (const auto& v : values) kept = kept || v.characteristicId == old.characteristicId;
        lostValue = lostValue || !kept;
    }
    const bool same = built_ && characteristics == characteristics_ && options == options_ &&
                      unitSymbols == unitSymbols_ && !lostValue;
    characteristics_ = characteristics;
    values_ = values;
    options_ = options;
    errors_ = errors;
    unitSymbols_ = unitSymbols;
    if (same) {
        refreshInPlace();
    } else {
        rebuild();
    }
}

ProductCharacteristicValue DynamicCharacteristicsForm::valueOf(const Characteristic& characteristic) const {
    for (const auto& value : values_)
        if (value.characteristicId == characteristic.id) return value;
    ProductCharacteristicValue fresh;
    fresh.characteristicId = characteristic.id;
    fresh.type = characteristic.type;
    return fresh;
}

const Characteristic* DynamicCharacteristicsForm::find(const QString& id) const {
    for (const auto& c : characteristics_)
        if (c.id == id) return &c;
    return nullptr;
}

void DynamicCharacteristicsForm::report(const ProductCharacteristicValue& value) {
    if (syncing_) return;
    if (onChanged_) onChanged_(value);
}

void DynamicCharacteristicsForm::rebuild() {
    built_ = true;
    controls_.clear();
    errorLabels_.clear();
    delete body_;
    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (characteristics_.isEmpty()) {
        auto* empty = new AppLabel(trKey("productForm.characteristics.noneForCategory"), AppTextStyles::body(), body_);
        empty->setColor(&AppThemeColors::onSurfaceVariant);
        empty->setAlignment(Qt::AlignHCenter);
        empty->setContentsMargins(24, 24, 24, 24);
        column->addWidget(empty);
    }
    syncing_ = true;
    for (const auto& characteristic : characteristics_)
        column->addWidget(buildField(characteristic, valueOf(characteristic)));
    syncing_ = false;
    column_->addWidget(body_);
    refreshInPlace();
}

QWidget* DynamicCharacteristicsForm::buildField(const Characteristic& characteristic,
                                                const ProductCharacteristicValue& value) {
    auto* entry = new QWidget(body_);
    auto* column = new QVBoxLayout(entry);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QString labelText = characteristic.name;
    if (characteristic.isRequired) labelText += QStringLiteral(" *");
    auto* label = new AppLabel(labelText, AppTextStyles::caption(), entry);
    label->setColor(&AppThemeColors::onSurfaceMuted);
    column->addWidget(label);

    const QString id = characteristic.id;
    QWidget* control = nullptr;
    switch (characteristic.type) {
    case CharacteristicType::text: {
        auto* field = new AppInputField([entry] { return compactDecoration(entry, {}); }, 1, entry);
        field->setText(value.textVal.value_or(QString()));
        connect(field, &AppInputField::textChanged, this, [this, id](const QString& text) {
            const Characteristic* c = find(id);
            if (!c) return;
            report(valueOf(*c).copyWith({.textVal = text}));
        });
        control = field;
        break;
    }
    case CharacteristicType::number: {
        auto* field = new AppInputField([entry] { return compactDecoration(entry, {}); }, 1, entry);
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        if (value.numberVal) field->setText(numberText(*value.numberVal));
        if (characteristic.unitId && unitSymbols_.contains(*characteristic.unitId)) {
            auto* suffix = new AppLabel(unitSymbols_.value(*characteristic.unitId), AppTextStyles::body(), field);
            suffix->setColor(&AppThemeColors::onSurfaceVariant);
            field->setSuffixWidget(suffix);
        }
        connect(field, &AppInputField::textChanged, this, [this, id](const QString& text) {
            const Characteristic* c = find(id);
            if (!c) return;
            bool ok = false;
            const double number = latinDigits(text).trimmed().toDouble(&ok);
            // An emptied or unreadable field holds no number rather than the last one typed.
            ProductCharacteristicValue next = valueOf(*c);
            next.numberVal = ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
            report(next);
        });
        control = field;
        break;
    }
    case CharacteristicType::date: {
        auto* field = new AppInputField(
            [entry] {
                return compactDecoration(entry, trKey("productForm.characteristics.selectDate"),
                                         QStringLiteral("calendar_month_outlined"));
            },
            1, entry);
        field->setReadOnly(true);
        field->setText(value.dateVal.value_or(QString()));
        field->lineEdit()->setCursor(Qt::PointingHandCursor);
        field->lineEdit()->installEventFilter(new ClickFilter([this, id] { openDatePicker(id); }, field));
        control = field;
        break;
    }
    case CharacteristicType::boolean:
    case CharacteristicType::selection: {
        auto* combo = new QComboBox(entry);
        combo->setMinimumHeight(40);
        if (characteristic.type == CharacteristicType::boolean) {
            combo->addItem(trKey("common.yes"), true);
            combo->addItem(trKey("common.no"), false);
            combo->setPlaceholderText(QString());
        } else {
            const auto options = options_.value(id);
            for (const auto& option : options) combo->addItem(option.value, option.id);
            combo->setPlaceholderText(options.isEmpty() ? noValuesText()
                                                        : trKey("productForm.characteristics.selectOne"));
        }
        combo->setCurrentIndex(-1);
        connect(combo, &QComboBox::currentIndexChanged, this, [this, id, combo](int index) {
            const Characteristic* c = find(id);
            if (!c || index < 0) return;
            const QVariant data = combo->itemData(index);
            if (c->type == CharacteristicType::boolean) {
                report(valueOf(*c).copyWith({.booleanVal = data.toBool()}));
            } else {
                report(valueOf(*c).copyWith({.optionIds = QStringList{data.toString()}}));
            }
        });
        control = combo;
        break;
    }
    case CharacteristicType::multiSelection: {
        auto* button = new SecondaryButton(
            QString(), [this, id] { openMultiSelection(id); }, QStringLiteral("list"), entry);
        control = button;
        break;
    }
    }
    column->addWidget(control);
    controls_.insert(id, control);
    if (!qobject_cast<AppInputField*>(control)) {
        auto* error = new AppLabel(QString(), AppTextStyles::bodySmall().withSize(12), entry);
        error->setColor(&AppThemeColors::error);
        error->setContentsMargins(12, 0, 12, 0);
        error->hide();
        column->addWidget(error);
        errorLabels_.insert(id, error);
    }
    return entry;
}

void DynamicCharacteristicsForm::refreshInPlace() {
    syncing_ = true;
    for (const auto& characteristic : characteristics_) {
        const QString id = characteristic.id;
        const ProductCharacteristicValue value = valueOf(characteristic);
        const QString error = errors_.value(id);
        QWidget* control = controls_.value(id);
        if (auto* field = qobject_cast<AppInputField*>(control)) {
            if (characteristic.type == CharacteristicType::date) field->setText(value.dateVal.value_or(QString()));
            field->setErrorText(error);
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            int index = -1;
            if (characteristic.type == CharacteristicType::boolean && value.booleanVal) {
                index = *value.booleanVal ? 0 : 1;
            } else if (characteristic.type == CharacteristicType::selection && !value.optionIds.isEmpty()) {
                index = combo->findData(value.optionIds.first());
            }
            combo->setCurrentIndex(index);
        } else if (auto* button = qobject_cast<AppButton*>(control)) {
            const bool none = options_.value(id).isEmpty();
            button->setLabel(none ? noValuesText()
                                  : trPlural("productForm.characteristics.selectOptions", value.optionIds.size()));
            button->setOnPressed(none ? std::function<void()>() : [this, id] { openMultiSelection(id); });
        }
        if (QWidget* label = errorLabels_.value(id)) {
            static_cast<AppLabel*>(label)->setText(error);
            label->setVisible(!error.isEmpty());
        }
    }
    syncing_ = false;
}

QString DynamicCharacteristicsForm::errorShown(const QString& characteristicId) const {
    if (auto* field = qobject_cast<AppInputField*>(controls_.value(characteristicId))) return field->errorText();
    auto* label = static_cast<AppLabel*>(errorLabels_.value(characteristicId));
    return label && !label->isHidden() ? label->text() : QString();
}

void DynamicCharacteristicsForm::chooseOptions(const QString& characteristicId, const QStringList& optionIds) {
    const Characteristic* c = find(characteristicId);
    if (c) report(valueOf(*c).copyWith({.optionIds = optionIds}));
}

void DynamicCharacteristicsForm::chooseDate(const QString& characteristicId, const QDate& day) {
    const Characteristic* c = find(characteristicId);
    if (c) report(valueOf(*c).copyWith({.dateVal = dateText(day)}));
}

void DynamicCharacteristicsForm::openDatePicker(const QString& characteristicId) {
    [](QPointer<DynamicCharacteristicsForm> self, QString id) -> QCoro::Task<> {
        auto* dialog = new AppDialog(self->window());
        auto* column = new QVBoxLayout(dialog->card());
        column->setContentsMargins(16, 16, 16, 16);
        auto* calendar = new QCalendarWidget(dialog->card());
        calendar->setDateRange(QDate(2000, 1, 1), QDate(2100, 1, 1));
        calendar->setSelectedDate(QDate::currentDate());
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        column->addWidget(calendar);
        column->addLayout(dialog->okCancelRow());
        QDate picked;
        QObject::connect(dialog, &QDialog::accepted, calendar,
                         [&picked, calendar] { picked = calendar->selectedDate(); });
        auto pending = awaitDialog(dialog);
        const int code = co_await pending;
        if (!self || code != QDialog::Accepted || !picked.isValid()) co_return;
        self->chooseDate(id, picked);
    }(this, characteristicId);
}

void DynamicCharacteristicsForm::openMultiSelection(const QString& characteristicId) {
    const Characteristic* c = find(characteristicId);
    if (!c) return;
    const auto options = options_.value(characteristicId);
    if (options.isEmpty()) return;
    const QStringList start = withoutRepeats(valueOf(*c).optionIds);
    [](QPointer<DynamicCharacteristicsForm> self, QString id, QList<CharacteristicOption> options,
       QStringList start) -> QCoro::Task<> {
        auto* dialog = new AppDialog(self->window());
        dialog->setMinCardWidth(320);
        auto working = std::make_shared<QStringList>(start);
        auto* column = new QVBoxLayout(dialog->card());
        column->setContentsMargins(16, 12, 16, 8);
        for (const auto& option : options) {
            auto* box = new QCheckBox(option.value, dialog->card());
            box->setChecked(working->contains(option.id));
            QObject::connect(box, &QCheckBox::toggled, box, [working, optionId = option.id](bool on) {
                working->removeAll(optionId);
                if (on) working->append(optionId);
            });
            column->addWidget(box);
        }
        auto* done = new PrimaryButton(
            trKey("common.done"), [dialog] { dialog->accept(); }, {}, dialog->card());
        column->addSpacing(8);
        column->addWidget(done);
        auto pending = awaitDialog(dialog);
        const int code = co_await pending;
        if (!self || code != QDialog::Accepted) co_return;
        self->chooseOptions(id, *working);
    }(this, characteristicId, options, start);
}
