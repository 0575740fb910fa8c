#include "core/utils/number_text.h"

#include <QLocale>

#include <cmath>

QString standardNumberText(double value) {
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NaN")
                                 : (value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
    const double magnitude = std::fabs(value);
    if (value != 0 && (magnitude >= 1e21 || magnitude < 1e-6)) {
        QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
        text.replace(QLatin1String("e+0"), QLatin1String("e+")).replace(QLatin1String("e-0"), QLatin1String("e-"));
        return text;
    }
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

QString quantityText(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
