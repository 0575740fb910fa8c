#include "features/shifts/presentation/widgets/z_report_document.h"

#include <QJsonObject>

namespace shifts {

ReceiptData zReportDocument(const ZReport& report) {
    using Kind = ReceiptData::ReportLine::Kind;
    ReceiptData data;
    data.invoiceNumber = report.numberText;
    data.time = report.issuedAt;
    for (const QJsonValue& value : report.document) {
        const QJsonObject line = value.toObject();
        const QString kind = line.value(QStringLiteral("kind")).toString();
        ReceiptData::ReportLine drawn;
        if (kind == QLatin1String("title"))
            drawn.kind = Kind::title;
        else if (kind == QLatin1String("text"))
            drawn.kind = Kind::text;
        else if (kind == QLatin1String("total"))
            drawn.kind = Kind::total;
        else if (kind == QLatin1String("rule"))
            drawn.kind = Kind::rule;
        else if (kind == QLatin1String("stamp"))
            drawn.kind = Kind::stamp;
        drawn.label = line.value(QStringLiteral("label")).toString();
        drawn.value = line.value(QStringLiteral("value")).toString();
        data.reportLines.push_back(drawn);
    }
    return data;
}

}  // namespace shifts
