#include "features/reports/presentation/screens/report_value_texts.h"

#include "core/documents/report_export_service.h"
#include "core/format/date_time_format.h"
#include "core/utils/number_text.h"

#include <QLocale>

namespace reports::ReportTexts {

QString fixed(double value, int decimals) { return ReportExportService::fixed(value, decimals); }

QString wholeNumber(std::int64_t value) { return QString::number(value); }

QString date(const QDateTime& time) { return QLocale::c().toString(time.toLocalTime(), QStringLiteral("yyyy-MM-dd")); }

QString dateTime(const QDateTime& time) {
    return QLocale::c().toString(time.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString dateOrDash(const std::optional<QDateTime>& time) {
    return time && time->isValid() ? date(*time) : QStringLiteral("-");
}

QString shownDate(const QDateTime& time) { return DateTimeFormat::date(time.toLocalTime().date()); }

QString shownDateOrDash(const std::optional<QDateTime>& time) {
    return time && time->isValid() ? shownDate(*time) : QStringLiteral("-");
}

QString textOrDash(const std::optional<QString>& text) {
    return text && !text->trimmed().isEmpty() ? *text : QStringLiteral("-");
}

QString signedQuantity(double quantity) {
    // Weighed goods move by fractions: 2.6 kg is not 3.
    const QString text = quantityText(quantity);
    return quantity > 0 ? QLatin1Char('+') + text : text;
}

}  // namespace reports::ReportTexts
