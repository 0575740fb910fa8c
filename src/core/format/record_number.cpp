#include "core/format/record_number.h"

namespace RecordNumber {

QString shortOf(const QString& id) {
    const QString digits = QString(id).remove(QLatin1Char('-')).trimmed();
    if (digits.isEmpty()) return id;
    return digits.left(8).toUpper();
}

QString shown(const QString& id, const QString& number) { return number.trimmed().isEmpty() ? shortOf(id) : number; }

}  // namespace RecordNumber
