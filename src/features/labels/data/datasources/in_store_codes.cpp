#include "features/labels/data/datasources/in_store_codes.h"

#include "core/database/issued_numbers_file.h"
#include "core/utils/gs1_check_digit.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <stdexcept>

namespace labels::InStoreCodes {

namespace {

constexpr qint64 kLastSerial = 99'999'999'999;
const char* const kKey = "highest";

// The highest serial of the in-store codes the products hold.
qint64 highestHeld(SQLite::Database& db) {
    SQLite::Statement query(db, "SELECT barcode FROM products WHERE barcode GLOB "
                                "'2[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]' "
                                "ORDER BY barcode DESC");
    while (query.executeStep()) {
        const qint64 serial = serialOf(QString::fromStdString(query.getColumn(0).getString()));
        if (serial > 0) return serial;
    }
    return 0;
}

bool held(SQLite::Database& db, const QString& code) {
    SQLite::Statement query(db, "SELECT 1 FROM products WHERE barcode = ? LIMIT 1");
    query.bind(1, code.toStdString());
    return query.executeStep();
}

}  // namespace

QString codeOf(qint64 serial) {
    const QString first12 = QStringLiteral("2%1").arg(serial, 11, 10, QLatin1Char('0'));
    return first12 + QString::number(Gs1::checkDigit(first12));
}

qint64 serialOf(const QString& code) {
    if (code.size() != 13 || !code.startsWith(QLatin1Char('2')) || !Gs1::hasValidCheckDigit(code)) return 0;
    return code.mid(1, 11).toLongLong();
}

QString numbersFilePath(SQLite::Database& db) {
    return IssuedNumbersFile::beside(db, QStringLiteral("in_store_codes.json"));
}

QString next(SQLite::Database& db) {
    const QString path = numbersFilePath(db);
    qint64 serial = std::max(IssuedNumbersFile::read(path, {QLatin1String(kKey)}), highestHeld(db));
    QString code;
    do {
        if (++serial > kLastSerial) throw std::runtime_error("The in-store codes are used up.");
        code = codeOf(serial);
    } while (held(db, code));
    IssuedNumbersFile::raise(path, {QLatin1String(kKey)}, serial,
                             "The in-store codes could not be kept beside the database.");
    return code;
}

}  // namespace labels::InStoreCodes
