#include "features/stock_take/domain/entities/scan_entry.h"

#include "core/utils/latin_digits.h"

namespace stock_take {

std::optional<ScanEntry> ScanEntry::parse(const QString& text) {
    const QString trimmed = text.trimmed();
    ScanEntry entry;
    const qsizetype star = trimmed.indexOf(QLatin1Char('*'));
    if (star < 0) {
        entry.code = trimmed;
    } else {
        bool ok = false;
        // A count keyed under the Arabic layout reads as one in Western digits.
        const qlonglong count = latinDigits(trimmed.left(star)).trimmed().toLongLong(&ok);
        if (!ok || count <= 0 || count > 1000000) return std::nullopt;
        entry.quantity = static_cast<double>(count);
        entry.code = trimmed.mid(star + 1).trimmed();
    }
    if (entry.code.isEmpty()) return std::nullopt;
    return entry;
}

}  // namespace stock_take
