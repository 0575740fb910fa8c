#include "core/utils/scan_text.h"

#include <QRegularExpression>

namespace ScanText {

Scan read(const QString& text) {
    Scan scan;
    scan.code = text.trimmed();
    static const QRegularExpression times(QStringLiteral("^(\\d{1,4})\\s*\\*\\s*(\\S.*)$"));
    if (const auto match = times.match(scan.code); match.hasMatch()) {
        scan.quantity = match.captured(1).toInt();
        scan.code = match.captured(2).trimmed();
    }
    return scan;
}

}  // namespace ScanText
