#include "core/format/number_input.h"

#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/utils/latin_digits.h"

#include <QRegularExpression>

namespace NumberInput {

namespace {

// Sign, whole part and decimals; at least one digit somewhere.
const QRegularExpression& plainNumberPattern() {
    static const QRegularExpression plain(QStringLiteral("\\A([+-]?)([0-9]*)(?:\\.([0-9]*))?\\z"));
    return plain;
}

}  // namespace

Result read(const QString& text, Rules rules) {
    // Digits keyed under the Arabic layout (٠-٩, ۰-۹, with ٫ for the point) read as 0-9.
    const QString trimmed = latinDigits(text).trimmed();
    if (trimmed.isEmpty()) return rules.allowEmpty ? Result{} : Result{0, Problem::empty};
    const QRegularExpressionMatch match = plainNumberPattern().match(trimmed);
    if (!match.hasMatch()) return {0, Problem::invalid};
    QString whole = match.captured(2);
    QString decimals = match.captured(3);
    if (whole.isEmpty() && decimals.isEmpty()) return {0, Problem::invalid};
    while (whole.size() > 1 && whole.front() == QLatin1Char('0')) whole.remove(0, 1);
    while (!decimals.isEmpty() && decimals.back() == QLatin1Char('0')) decimals.chop(1);
    // Ten whole digits reach the limit; counting them first keeps huge texts away from
    // the conversion.
    if (whole.size() > 9) return {0, Problem::tooLarge};
    const bool negative = match.captured(1) == QLatin1String("-");
    QString digits = whole.isEmpty() ? QStringLiteral("0") : whole;
    if (!decimals.isEmpty()) digits += QLatin1Char('.') + decimals;
    bool ok = false;
    double value = digits.toDouble(&ok);
    if (!ok) return {0, Problem::invalid};
    if (negative) value = -value;
    if (value < 0 && !rules.allowNegative) return {0, Problem::negative};
    if (rules.maxDecimals == 0 && !decimals.isEmpty()) return {0, Problem::notWhole};
    if (rules.maxDecimals > 0 && decimals.size() > rules.maxDecimals) return {0, Problem::tooManyDecimals};
    if (value == 0) value = 0;  // no "-0"
    return {value, std::nullopt};
}

QString message(Problem problem, Rules rules) {
    switch (problem) {
    case Problem::empty: return trKey("errors.required_field");
    case Problem::invalid: return trKey("numberInput.invalid");
    case Problem::negative: return trKey("numberInput.negative");
    case Problem::tooLarge: return trKey("numberInput.tooLarge");
    case Problem::notWhole: return trKey("numberInput.notWhole");
    case Problem::tooManyDecimals: break;
    }
    return trPlural("numberInput.tooManyDecimals", rules.maxDecimals);
}

std::optional<QString> check(const QString& text, Rules rules) {
    const Result result = read(text, rules);
    if (result.problem) return message(*result.problem, rules);
    return std::nullopt;
}

}  // namespace NumberInput
