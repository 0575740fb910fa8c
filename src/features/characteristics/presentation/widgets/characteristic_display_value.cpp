#include "features/characteristics/presentation/widgets/characteristic_display_value.h"

#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/utils/number_text.h"
#include "core/widgets/app_label.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/wrap_layout.h"

#include <QDate>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>

namespace {

// A rounded pill painted in one colour: tinted fill, tinted border, optional dot, text.
class Pill : public QWidget {
public:
    Pill(const QString& text, ThemeColor color, ThemeColor fill, ThemeColor border, QFont font, bool dot, qreal radius,
         QWidget* parent)
        : QWidget(parent),
          text_(text),
          color_(color),
          fill_(fill),
          border_(border),
          font_(font),
          dot_(dot),
          radius_(radius) {
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        setToolTip(text);
    }
    // Text and font never change: measured once, though a layout pass asks many times.
    QSize sizeHint() const override {
        if (!hint_.isValid()) {
            const QFontMetrics fm(font_);
            const int dot = dot_ ? 12 : 0;
            hint_ = {fm.horizontalAdvance(text_) + dot + 18, fm.height() + 6};
        }
        return hint_;
    }
    QSize minimumSizeHint() const override { return {24, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal r = radius_ < 0 ? box.height() / 2 : radius_;
        p.setPen(QPen(border_.resolve(), 1));
        p.setBrush(fill_.resolve());
        p.drawRoundedRect(box, r, r);
        qreal x = 9;
        if (dot_) {
            p.setPen(Qt::NoPen);
            p.setBrush(color_.resolve());
            p.drawEllipse(QRectF(x, box.center().y() - 3.5, 7, 7));
            x += 12;
        }
        p.setFont(font_);
        p.setPen(color_.resolve());
        const QFontMetrics fm(font_);
        const QString shown = fm.elidedText(text_, Qt::ElideRight, int(width() - x - 8));
        p.drawText(QRectF(x, 0, width() - x - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    }

private:
    QString text_;
    ThemeColor color_, fill_, border_;
    QFont font_;
    bool dot_;
    qreal radius_;
    mutable QSize hint_;
};

QWidget* dashLabel(qreal size, QWidget* parent) {
    auto* label = new AppLabel(QStringLiteral("—"), AppTextStyles::body().withSize(size), parent);
    label->setColor(&AppThemeColors::outlineVariant);
    return label;
}

std::optional<QDate> readIsoDate(const QString& text) {
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid()) return std::nullopt;
    if (text.size() == 10) return date;
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (time.isValid()) return time.date();
    const QDateTime spaced = QDateTime::fromString(QString(text).replace(10, 1, QLatin1Char('T')), Qt::ISODateWithMs);
    if (spaced.isValid()) return spaced.date();
    return std::nullopt;
}

const CharacteristicOption* findOption(const QList<CharacteristicOption>& options, const QString& id) {
    for (const auto& option : options)
        if (option.id == id) return &option;
    return nullptr;
}

}  // namespace

QString CharacteristicDisplayValue::formatNumber(double value) {
    if (!std::isfinite(value)) return ::standardNumberText(value);
    if (std::trunc(value) == value && std::fabs(value) < 1e21) return QString::number(value, 'f', 0);
    return ::standardNumberText(value);
}

CharacteristicDisplayValue CharacteristicDisplayValue::resolve(
    const Characteristic& characteristic, const CharacteristicOptionsMap& optionsByCharacteristicId,
    const QList<ProductCharacteristicValue>& values) {
    CharacteristicDisplayValue out;
    out.characteristic = characteristic;
    for (const auto& value : values) {
        if (value.characteristicId == characteristic.id) {
            out.productValue = value;
            break;
        }
    }
    QString text;
    bool empty = true;
    if (out.productValue) {
        const auto& v = *out.productValue;
        switch (characteristic.type) {
        case CharacteristicType::text:
            if (v.textVal) text = v.textVal->trimmed();
            empty = text.isEmpty();
            break;
        case CharacteristicType::number:
            if (v.numberVal) text = ::standardNumberText(*v.numberVal);
            empty = !v.numberVal.has_value();
            break;
        case CharacteristicType::date:
            if (v.dateVal) text = *v.dateVal;
            empty = text.isEmpty();
            break;
        case CharacteristicType::boolean:
            if (v.booleanVal) text = *v.booleanVal ? QStringLiteral("yes") : QStringLiteral("no");
            empty = !v.booleanVal.has_value();
            break;
        case CharacteristicType::selection:
        case CharacteristicType::multiSelection: {
            empty = v.optionIds.isEmpty();
            const auto options = optionsByCharacteristicId.value(characteristic.id);
            QStringList parts;
            for (const auto& id : v.optionIds) {
                const auto* option = findOption(options, id);
                parts << (option ? option->value : QString());
            }
            text = parts.join(QLatin1Char(' '));
            break;
        }
        }
    }
    out.isEmpty = empty;
    out.searchText = empty ? QString() : text.toLower();
    return out;
}

std::optional<QColor> tryParseHexColor(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    QString hex = text->trimmed();
    const int hash = hex.indexOf(QLatin1Char('#'));
    if (hash >= 0) hex.remove(hash, 1);
    if (hex.size() == 6) hex.prepend(QStringLiteral("FF"));
    if (hex.size() != 8) return std::nullopt;
    bool ok = false;
    const uint argb = hex.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return QColor::fromRgba(argb);
}

QString CharacteristicDisplayValue::widgetKey(const CharacteristicOptionsMap& optionsByCharacteristicId) const {
    QStringList parts{QString::number(int(characteristic.type))};
    if (isEmpty || !productValue) return parts.join(QChar(0x1F));
    // what the widget shows, as buildValueWidget words it now (language, date format)
    const auto& v = *productValue;
    switch (characteristic.type) {
    case CharacteristicType::text: parts << v.textVal.value_or(QString()).trimmed(); break;
    case CharacteristicType::number: parts << (v.numberVal ? formatNumber(*v.numberVal) : QString()); break;
    case CharacteristicType::date: {
        const auto date = v.dateVal ? readIsoDate(*v.dateVal) : std::nullopt;
        parts << (date ? DateTimeFormat::date(*date) : v.dateVal.value_or(QString()));
        break;
    }
    case CharacteristicType::boolean:
        parts << (v.booleanVal && *v.booleanVal ? QStringLiteral("1") + trKey("common.yes")
                                                : QStringLiteral("0") + trKey("common.no"));
        break;
    case CharacteristicType::selection:
    case CharacteristicType::multiSelection: {
        const auto options = optionsByCharacteristicId.value(characteristic.id);
        for (const auto& id : v.optionIds)
            if (const auto* option = findOption(options, id))
                parts << option->value << option->colorHex.value_or(QStringLiteral("-"));
        break;
    }
    }
    return parts.join(QChar(0x1F));
}

QWidget* CharacteristicDisplayValue::buildValueWidget(const CharacteristicOptionsMap& optionsByCharacteristicId,
                                                      int maxLines, qreal valueFontSize, QWidget* parent) const {
    if (isEmpty) return dashLabel(valueFontSize, parent);
    const auto& v = *productValue;
    const AppTextStyle base = AppTextStyles::body().withSize(valueFontSize);
    switch (characteristic.type) {
    case CharacteristicType::text:
    case CharacteristicType::number:
    case CharacteristicType::date: {
        QString text;
        AppTextStyle style = base;
        if (characteristic.type == CharacteristicType::text) {
            text = v.textVal->trimmed();
        } else if (characteristic.type == CharacteristicType::number) {
            text = formatNumber(*v.numberVal);
            style = AppTextStyles::mono().withSize(valueFontSize).withWeight(600);
        } else {
            const auto date = readIsoDate(*v.dateVal);
            text = date ? DateTimeFormat::date(*date) : *v.dateVal;
        }
        auto* label = new AppLabel(text, style, parent);
        label->setMaxLines(maxLines);
        return label;
    }
    case CharacteristicType::boolean: {
        const bool yes = *v.booleanVal;
        const ThemeColor color = yes ? ThemeColor(&AppThemeColors::success) : ThemeColor(&AppThemeColors::error);
        auto* row = new QWidget(parent);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        layout->addWidget(new MaterialIconView(yes ? QStringLiteral("check_circle") : QStringLiteral("cancel"),
                                               int(valueFontSize + 2), color, row));
        auto* word = new AppLabel(yes ? trKey("common.yes") : trKey("common.no"), base.withWeight(600), row);
        word->setColor(color);
        layout->addWidget(word);
        layout->addStretch(1);
        return row;
    }
    case CharacteristicType::selection:
    case CharacteristicType::multiSelection: {
        const auto options = optionsByCharacteristicId.value(characteristic.id);
        QList<const CharacteristicOption*> found;
        for (const auto& id : v.optionIds)
            if (const auto* option = findOption(options, id)) found << option;
        if (found.isEmpty()) return dashLabel(valueFontSize, parent);
        auto* box = new QWidget(parent);
        auto* flow = new WrapLayout(box, 6, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const auto* option : found) {
            const auto parsed = tryParseHexColor(option->colorHex);
            const ThemeColor color = parsed ? ThemeColor(*parsed) : ThemeColor(&AppThemeColors::primary);
            const QColor c = parsed ? *parsed : QColor();
            const ThemeColor fill = parsed ? ThemeColor(QColor(c.red(), c.green(), c.blue(), int(c.alpha() * 0.12)))
                                           : ThemeColor(&AppThemeColors::primary, 0.12);
            const ThemeColor border = parsed ? ThemeColor(QColor(c.red(), c.green(), c.blue(), int(c.alpha() * 0.40)))
                                             : ThemeColor(&AppThemeColors::primary, 0.40);
            flow->addWidget(
                new Pill(option->value, color, fill, border, AppFonts::ui(valueFontSize - 1, 600), true, -1, box));
        }
        return box;
    }
    }
    return dashLabel(valueFontSize, parent);
}

QString characteristicTypeChipLabel(CharacteristicType type) {
    switch (type) {
    case CharacteristicType::text: return trKey("characteristics.library.chipText");
    case CharacteristicType::number: return trKey("characteristics.library.chipNumber");
    case CharacteristicType::date: return trKey("characteristics.library.chipDate");
    case CharacteristicType::boolean: return trKey("characteristics.library.chipBoolean");
    case CharacteristicType::selection: return trKey("characteristics.library.chipSelection");
    case CharacteristicType::multiSelection: return trKey("characteristics.library.chipMultiSelection");
    }
    return {};
}

QString characteristicTypeLabel(CharacteristicType type) {
    return trKey(QStringLiteral("documents.characteristics.types.") + characteristicTypeName(type));
}

QString characteristicTypeLongLabel(CharacteristicType type) {
    switch (type) {
    case CharacteristicType::text: return trKey("characteristics.library.longText");
    case CharacteristicType::number: return trKey("characteristics.library.longNumber");
    case CharacteristicType::date: return trKey("characteristics.library.longDate");
    case CharacteristicType::boolean: return trKey("characteristics.library.longBoolean");
    case CharacteristicType::selection: return trKey("characteristics.library.longSelection");
    case CharacteristicType::multiSelection: return trKey("characteristics.library.longMultiSelection");
    }
    return {};
}

QString characteristicTypeIcon(CharacteristicType type) {
    switch (type) {
    case CharacteristicType::text: return QStringLiteral("short_text");
    case CharacteristicType::number: return QStringLiteral("tag");
    case CharacteristicType::date: return QStringLiteral("calendar_today");
    case CharacteristicType::boolean: return QStringLiteral("toggle_on");
    case CharacteristicType::selection: return QStringLiteral("radio_button_checked");
    case CharacteristicType::multiSelection: return QStringLiteral("checklist");
    }
    return {};
}

CharacteristicTypeChip::CharacteristicTypeChip(CharacteristicType type, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Pill(characteristicTypeChipLabel(type), &AppThemeColors::onSurfaceVariant,
                               &AppThemeColors::surfaceContainer, &AppThemeColors::outlineVariant,
                               AppFonts::mono(10, 500), false, 4, this));
}

CharacteristicRequirementBadge::CharacteristicRequirementBadge(bool required, QWidget* parent)
    : QWidget(parent), required_(required) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QFont font = AppFonts::mono(8.5, 700);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    if (required)
        layout->addWidget(new Pill(text(), &AppThemeColors::warning, ThemeColor(&AppThemeColors::warning, 0.10),
                                   ThemeColor(&AppThemeColors::warning, 0.40), font, false, -1, this));
    else
        layout->addWidget(new Pill(text(), &AppThemeColors::onSurfaceMuted, &AppThemeColors::surfaceContainerLow,
                                   &AppThemeColors::outlineVariant, font, false, -1, this));
}

QString CharacteristicRequirementBadge::text() const {
    return required_ ? trKey("characteristics.library.badgeRequired") : trKey("characteristics.library.badgeOptional");
}
