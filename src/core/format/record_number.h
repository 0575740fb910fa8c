#pragma once

#include <QString>

namespace RecordNumber {

// The number shown for a record stored without a till's number: the first eight hexadecimal
// digits of its id, upper-cased ("3F2A9C1B"), as the sales history shows such a sale.
QString shortOf(const QString& id);

// The till's number where the record has one, else shortOf(id).
QString shown(const QString& id, const QString& number);

}  // namespace RecordNumber
