#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The text of a simplified tax invoice's QR code as the Saudi tax authority reads it
// (its first phase): five fields, each a tag byte, a length byte holding the value's UTF-8
// byte count and the value's UTF-8 bytes; the fields one after another, Base64-encoded.
// A value of more than 255 bytes has no length byte: it is refused, never cut.
namespace TaxInvoiceCode {

inline constexpr int kMaxValueBytes = 255;

enum Tag : unsigned char { sellerName = 1, vatNumber = 2, timeStamp = 3, totalWithVat = 4, vatTotal = 5 };

struct Fields {
    QString sellerName;
    QString vatNumber;
    QString timeStamp;     // ISO 8601, the moment of issue
    QString totalWithVat;  // as printed: "115.00"
    QString vatTotal;
    bool operator==(const Fields&) const = default;
};

// Whether the text fits one field's length byte.
bool fits(const QString& value);
// The concatenated fields; none when a value does not fit.
std::optional<QByteArray> tlv(const Fields& fields);
// The QR code's text: the fields Base64-encoded; none when a value does not fit.
std::optional<QString> encode(const Fields& fields);
// Reads a code's text back; none unless it is Base64 of well-formed fields 1 to 5.
std::optional<Fields> decode(const QString& text);

// The moment of issue as the code carries it: ISO 8601 with the offset from UTC.
QString timeStampOf(const QDateTime& issued);
// Smallest units of money as a plain decimal: 11500 at 2 decimals is "115.00".
QString amountText(qint64 units, int decimals);

// A Saudi VAT registration number: 15 digits, the first and the last a 3.
bool isSaudiVatNumber(const QString& number);

}  // namespace TaxInvoiceCode
