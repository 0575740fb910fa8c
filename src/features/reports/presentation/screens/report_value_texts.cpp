#include "features/reports/presentation/screens/report_value_texts.h"

#include "core/utils/number_text.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <string>

namespace reports::ReportTexts {

namespace {

// Rounds the exact decimal expansion of a non-negative double, halves upwards.
// printf alone rounds a tie to even (2.5 -> "2").
std::string roundedDigits(double magnitude, int decimals) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals + 40, magnitude);
    std::string text = buffer;
    const std::size_t point = text.find('.');
    std::string kept = text.substr(0, point + (decimals > 0 ? decimals + 1 : 0));
    const char next = text[point + decimals + 1];
    if (next >= '5') {
        // carry into the kept digits, right to left
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[i] == '.') continue;
            if (kept[i] == '9') {
                kept[i] = '0';
                continue;
            }
            ++kept[i];
            break;
        }
        if (i < 0) kept.insert(kept.begin(), '1');
    }
    return kept;
}

}  // namespace

QString fixed(double value, int decimals) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value) || std::fabs(value) >= 1e21) return standardNumberText(value);
    const std::string digits = roundedDigits(std::fabs(value), decimals);
    // Only a value below zero carries the sign, as "-0" for -0.4 at no decimals.
    return QString::fromStdString((value < 0 ? "-" : "") + digits);
}

QString wholeNumber(std::int64_t value) { return QString::number(value); }

QString date(const QDateTime& time) { return QLocale::c().toString(time.toLocalTime(), QStringLiteral("yyyy-MM-dd")); }

QString dateTime(const QDateTime& time) {
    return QLocale::c().toString(time.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString dateOrDash(const std::optional<QDateTime>& time) {
    return time && time->isValid() ? date(*time) : QStringLiteral("-");
}

QString textOrDash(const std::optional<QString>& text) {
    return text && !text->trimmed().isEmpty() ? *text : QStringLiteral("-");
}

QString signedQuantity(double quantity) {
    const QString text = fixed(quantity, 0);
    return quantity > 0 ? QLatin1Char('+') + text : text;
}

}  // namespace reports::ReportTexts
