#include "core/utils/scale_code.h"

#include "core/utils/money.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace ScaleCode {

namespace {

bool allDigits(QStringView text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

int digit(QChar c) { return c.unicode() - u'0'; }

struct Range {
    QString from;
    QString to;
};

std::optional<Range> rangeOf(const QString& prefix) {
    const QString text = prefix.trimmed();
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    Range range{text, text};
    if (dash >= 0) range = {text.left(dash).trimmed(), text.mid(dash + 1).trimmed()};
    if (!allDigits(range.from) || !allDigits(range.to) || range.from.size() != range.to.size() ||
        range.from > range.to || range.from.size() > 3)
        return std::nullopt;
    return range;
}

// The GS1 weightings of a price's digits, as tables: digit -> weighted digit.
constexpr int kTwoMinus[10] = {0, 2, 4, 6, 8, 9, 1, 3, 5, 7};
constexpr int kThree[10] = {0, 3, 6, 9, 2, 5, 8, 1, 4, 7};
constexpr int kFivePlus[10] = {0, 5, 1, 6, 2, 7, 3, 8, 4, 9};
constexpr int kFiveMinus[10] = {0, 5, 9, 4, 8, 3, 7, 2, 6, 1};

const char* valueName(Value value) {
    switch (value) {
    case Value::units: return "units";
    case Value::price: return "price";
    case Value::grams: break;
    }
    return "grams";
}

std::optional<Value> valueOf(const QString& name) {
    for (const Value value : {Value::grams, Value::units, Value::price})
        if (name == QLatin1String(valueName(value))) return value;
    return std::nullopt;
}

int decimalsOf(const Pattern& pattern) { return pattern.value == Value::grams ? 3 : pattern.decimals; }

}  // namespace

Fault fault(const Pattern& p) {
    const auto range = rangeOf(p.prefix);
    if (!range) return Fault::prefix;
    const int check = p.priceCheckDigit ? 1 : 0;
    if (p.itemDigits < 1 || p.valueDigits < 1 || range->from.size() + p.itemDigits + check + p.valueDigits != 12)
        return Fault::length;
    if (p.priceCheckDigit && (p.value != Value::price || (p.valueDigits != 4 && p.valueDigits != 5)))
        return Fault::priceCheckDigit;
    if (p.value != Value::grams && (p.decimals < 0 || p.decimals > 6 || p.decimals > p.valueDigits))
        return Fault::decimals;
    return Fault::none;
}

QString toText(const std::vector<Pattern>& patterns) {
    QJsonArray array;
    for (const Pattern& p : patterns)
        array.append(QJsonObject{{QStringLiteral("prefix"), p.prefix},
                                 {QStringLiteral("itemDigits"), p.itemDigits},
                                 {QStringLiteral("valueDigits"), p.valueDigits},
                                 {QStringLiteral("value"), QLatin1String(valueName(p.value))},
                                 {QStringLiteral("decimals"), p.decimals},
                                 {QStringLiteral("priceCheckDigit"), p.priceCheckDigit}});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

std::vector<Pattern> fromText(const QString& text) {
    std::vector<Pattern> patterns;
    for (const QJsonValue& entry : QJsonDocument::fromJson(text.toUtf8()).array()) {
        const QJsonObject o = entry.toObject();
        const auto value = valueOf(o.value(QStringLiteral("value")).toString());
        const QJsonValue item = o.value(QStringLiteral("itemDigits"));
        const QJsonValue digits = o.value(QStringLiteral("valueDigits"));
        if (!value || !o.value(QStringLiteral("prefix")).isString() || !item.isDouble() || !digits.isDouble()) continue;
        Pattern p;
        p.prefix = o.value(QStringLiteral("prefix")).toString();
        p.itemDigits = item.toInt();
        p.valueDigits = digits.toInt();
        p.value = *value;
        p.decimals = o.value(QStringLiteral("decimals")).toInt(p.value == Value::price ? 2 : 3);
        p.priceCheckDigit = o.value(QStringLiteral("priceCheckDigit")).toBool();
        patterns.push_back(std::move(p));
    }
    return patterns;
}

int eanCheckDigit(QStringView twelve) {
    int sum = 0;
    for (qsizetype i = 0; i < twelve.size(); ++i) sum += digit(twelve[i]) * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

int priceCheckDigit(QStringView digits) {
    if (!allDigits(digits)) return -1;
    if (digits.size() == 4) {
        const int sum = kTwoMinus[digit(digits[0])] + kTwoMinus[digit(digits[1])] + kThree[digit(digits[2])] +
                        kFiveMinus[digit(digits[3])];
        return (sum * 3) % 10;
    }
    if (digits.size() == 5) {
        const int sum = kFivePlus[digit(digits[0])] + kTwoMinus[digit(digits[1])] + kFiveMinus[digit(digits[2])] +
                        kFivePlus[digit(digits[3])] + kTwoMinus[digit(digits[4])];
        const int wanted = (10 - sum % 10) % 10;
        // The check digit is the one whose 5- weighting gives what the sum lacks.
        for (int d = 0; d < 10; ++d)
            if (kFiveMinus[d] == wanted) return d;
    }
    return -1;
}

double Reading::amount() const { return double(number) / std::pow(10.0, decimals); }

Reading read(const QString& code, const std::vector<Pattern>& patterns) {
    Reading reading;
    if (code.size() != 13 || !allDigits(code)) return reading;
    for (const Pattern& p : patterns) {
        if (fault(p) != Fault::none) continue;
        const Range range = *rangeOf(p.prefix);
        const QString prefix = code.left(range.from.size());
        if (prefix < range.from || prefix > range.to) continue;
        qsizetype at = range.from.size();
        reading.item = code.mid(at, p.itemDigits);
        at += p.itemDigits;
        const int priceCheck = p.priceCheckDigit ? digit(code[at++]) : -1;
        const QString value = code.mid(at, p.valueDigits);
        reading.value = p.value;
        reading.number = value.toLongLong();
        reading.decimals = decimalsOf(p);
        if (eanCheckDigit(QStringView(code).left(12)) != digit(code[12]))
            reading.status = Reading::Status::wrongCheckDigit;
        else if (p.priceCheckDigit && priceCheckDigit(value) != priceCheck)
            reading.status = Reading::Status::wrongPriceCheckDigit;
        else
            reading.status = Reading::Status::read;
        return reading;
    }
    return reading;
}

bool sameItem(const QString& productCode, const QString& item) {
    const QString code = productCode.trimmed();
    if (!allDigits(code) || !allDigits(item)) return false;
    const auto significant = [](const QString& digits) {
        qsizetype first = 0;
        while (first < digits.size() - 1 && digits[first] == QLatin1Char('0')) ++first;
        return QStringView(digits).mid(first);
    };
    return significant(code) == significant(item);
}

std::optional<Line> lineOf(const Reading& reading, double unitPrice, int moneyDecimals) {
    if (reading.status != Reading::Status::read) return std::nullopt;
    if (reading.value != Value::price) {
        if (reading.number <= 0) return std::nullopt;
        return Line{reading.amount(), unitPrice};
    }
    if (unitPrice <= 0 || reading.number <= 0) return std::nullopt;
    const qint64 amount = Money::toUnits(reading.amount(), moneyDecimals);
    const double bought = reading.amount() / unitPrice;
    const double shown = std::pow(10.0, kQuantityDecimals);
    const double readable = std::round(bought * shown) / shown;
    if (readable <= 0) return std::nullopt;
    // The quantity to kQuantityDecimals reads well on the receipt; when no unit price brings
    // it to the label's amount (a large quantity at a currency of 3 decimals), the finer
    // quantity of the money rule does.
    for (const double quantity : {readable, Money::quantity(bought)}) {
        const double at = unitPriceFor(amount, quantity, unitPrice, moneyDecimals);
        if (Money::lineUnits(at, quantity, moneyDecimals) == amount) return Line{quantity, at};
    }
    return Line{readable, unitPriceFor(amount, readable, unitPrice, moneyDecimals)};
}

double unitPriceFor(qint64 amount, double quantity, double preferred, int moneyDecimals) {
    if (quantity <= 0 || amount <= 0 || Money::lineUnits(preferred, quantity, moneyDecimals) == amount)
        return preferred;
    // In millionths of a price P and of a quantity Q, the line is P × Q / S rounded half
    // up, S = 10^(12 - decimals); it comes to amount A when (2A - 1) S <= 2 P Q < (2A + 1) S.
    using Wide = __int128;
    Wide scale = 1;
    for (int i = 0; i < Money::kPriceDecimals + Money::kQuantityDecimals - Money::decimalsOf(moneyDecimals); ++i)
        scale *= 10;
    const Wide q = std::llround(quantity * 1e6);
    if (q <= 0) return preferred;
    const auto ceilDivide = [](Wide numerator, Wide denominator) {
        return (numerator + denominator - 1) / denominator;
    };
    const Wide lowest = ceilDivide((2 * Wide(amount) - 1) * scale, 2 * q);
    const Wide highest = ceilDivide((2 * Wide(amount) + 1) * scale, 2 * q) - 1;
    const Wide nearest = (2 * Wide(amount) * scale + q) / (2 * q);
    const Wide price = lowest <= highest ? std::clamp(nearest, lowest, highest) : nearest;
    return price > 0 ? double(qint64(price)) / 1e6 : preferred;
}

Found find(const QString& code, const std::vector<Pattern>& patterns, qsizetype count,
           const std::function<bool(qsizetype, const QString&)>& hasCode,
           const std::function<double(qsizetype)>& priceOf, int moneyDecimals) {
    Found found;
    const Reading reading = read(code, patterns);
    if (reading.status == Reading::Status::notScale) return found;
    found.label = true;
    found.item = reading.item;
    if (reading.status != Reading::Status::read) {
        found.refusal = reading.status == Reading::Status::wrongCheckDigit ? Found::Refusal::checkDigit
                                                                           : Found::Refusal::priceCheckDigit;
        return found;
    }
    for (qsizetype i = 0; i < count; ++i) {
        if (!hasCode(i, reading.item)) continue;
        const auto line = lineOf(reading, priceOf(i), moneyDecimals);
        if (!line) {
            found.refusal = Found::Refusal::noQuantity;
            return found;
        }
        found.index = i;
        found.line = *line;
        return found;
    }
    found.refusal = Found::Refusal::noItem;
    return found;
}

}  // namespace ScaleCode
