#include "features/shifts/data/models/z_report_text.h"

#include "core/format/currency_formatter.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/localization/user_names.h"
#include "core/utils/ui_thread.h"
#include "core/utils/vat.h"

#include <QJsonObject>

#include <cmath>

namespace shifts::ZReportText {

namespace {

// A typed value keeps its own direction inside a line of either language.
QString isolated(const QString& text) { return QChar(0x2068) + text + QChar(0x2069); }

QJsonObject line(const char* kind, const QString& label = QString(), const QString& value = QString()) {
    QJsonObject object{{QStringLiteral("kind"), QLatin1String(kind)}};
    if (!label.isEmpty()) object.insert(QStringLiteral("label"), label);
    if (!value.isEmpty()) object.insert(QStringLiteral("value"), value);
    return object;
}

}  // namespace

QString numberText(const QString& tillCode, qint64 number) {
    return QStringLiteral("%1-Z-%2").arg(tillCode).arg(number, 6, 10, QLatin1Char('0'));
}

QString methodName(const QString& method) {
    if (method == QLatin1String("cash")) return trKey("shifts.method.cash");
    if (method == QLatin1String("card")) return trKey("shifts.method.card");
    return method;
}

QJsonArray document(const ZReportData& report) {
    AMBREL_ASSERT_UI_THREAD("ZReportText::document");
    const Shift& closed = report.closed;
    const ShiftFigures& f = report.figures;
    const ShiftCount& count = report.count;
    const auto money = [&f](qint64 units) { return isolated(CurrencyFormatter::format(f.money(units))); };
    const auto time = [](const QDateTime& at) { return isolated(DateTimeFormat::dateTime(at)); };
    QJsonArray lines;
    lines.append(line("title", trKey("shifts.z.title")));
    if (!report.storeName.trimmed().isEmpty()) lines.append(line("text", report.storeName));
    if (closed.closedByAdmin) lines.append(line("stamp", trKey("shifts.z.closedByAdmin")));
    lines.append(line("rule"));
    lines.append(line("row", trKey("shifts.z.number"), isolated(report.numberText)));
    lines.append(line("row", trKey("shifts.z.opened"), time(closed.openedAt)));
    lines.append(line("row", trKey("shifts.z.openedBy"), UserNames::shown(closed.openedBy)));
    if (closed.closedAt) lines.append(line("row", trKey("shifts.z.closed"), time(*closed.closedAt)));
    lines.append(line("row", trKey("shifts.z.closedBy"), UserNames::shown(closed.closedBy)));
    lines.append(line("rule"));
    lines.append(line("row", trKey("shifts.x.salesCount"), CurrencyFormatter::formatNumber(f.salesCount, 0)));
    lines.append(line("total", trKey("shifts.x.salesAmount"), money(f.salesAmount)));
    lines.append(line("row", trKey("shifts.x.vatAmount"), money(f.vatAmount)));
    lines.append(line("rule"));
    lines.append(line("row", trKey("shifts.x.openingFloat"), money(f.openingFloat)));
    lines.append(line("row", trKey("shifts.x.cashSales"), money(f.cashSales)));
    lines.append(line("row", trKey("shifts.x.cashRefunds"), money(-f.cashRefunds)));
    lines.append(line("row", trKey("shifts.x.paidIn"), money(f.paidIn)));
    lines.append(line("row", trKey("shifts.x.paidOut"), money(-f.paidOut)));
    lines.append(line("total", trKey("shifts.x.expectedCash"), money(f.expectedCash())));
    if (count.countedCash) {
        const qint64 counted = Vat::toUnits(*count.countedCash, f.decimals);
        lines.append(line("total", trKey("shifts.z.countedCash"), money(counted)));
        lines.append(line("row", trKey("shifts.z.difference"), money(counted - f.expectedCash())));
    } else {
        lines.append(line("row", trKey("shifts.z.countedCash"), trKey("shifts.z.notCounted")));
    }
    if (!count.denominations.empty()) {
        lines.append(line("rule"));
        lines.append(line("text", trKey("shifts.z.denominations")));
        for (const auto& [value, pieces] : count.denominations) {
            if (pieces <= 0) continue;
            lines.append(line("row",
                              trKey("shifts.z.denominationLine",
                                    {{QStringLiteral("value"), CurrencyFormatter::format(value)},
                                     {QStringLiteral("count"), CurrencyFormatter::formatNumber(pieces, 0)}}),
                              isolated(CurrencyFormatter::format(value * pieces))));
        }
    }
    if (!count.note.trimmed().isEmpty()) lines.append(line("row", trKey("shifts.z.note"), count.note.trimmed()));
    if (!f.otherMethods.empty()) {
        lines.append(line("rule"));
        for (const MethodTotals& method : f.otherMethods) {
            const QVariantMap name{{QStringLiteral("method"), methodName(method.method)}};
            lines.append(line("row", trKey("shifts.x.methodSales", name), money(method.sales)));
            lines.append(line("row", trKey("shifts.x.methodRefunds", name), money(-method.refunds)));
            lines.append(line("row", trKey("shifts.x.methodNet", name), money(method.net())));
        }
    }
    lines.append(line("rule"));
    lines.append(line("row", trKey("shifts.x.refundsCount"), CurrencyFormatter::formatNumber(f.refundsCount, 0)));
    lines.append(line("row", trKey("shifts.x.drawerOpenings"), CurrencyFormatter::formatNumber(f.drawerOpenings, 0)));
    return lines;
}

}  // namespace shifts::ZReportText
