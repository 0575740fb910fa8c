#include "features/pos/data/models/sale_number.h"

#include "core/format/record_number.h"

namespace pos {

QString saleNumber(const QString& saleId) { return RecordNumber::shortOf(saleId); }

QString saleNumber(const QString& saleId, const QString& tillNumber) {
    return tillNumber.isEmpty() ? saleNumber(saleId) : tillNumber;
}

}  // namespace pos
