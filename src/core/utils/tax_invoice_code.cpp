#include "core/utils/tax_invoice_code.h"

#include <QTimeZone>

#include <array>

namespace TaxInvoiceCode {

bool fits(const QString& value) { return value.toUtf8().size() <= kMaxValueBytes; }

std::optional<QByteArray> tlv(const Fields& fields) {
    const std::array<std::pair<Tag, const QString*>, 5> ordered{{{Tag::sellerName, &fields.sellerName},
                                                                 {Tag::vatNumber, &fields.vatNumber},
                                                                 {Tag::timeStamp, &fields.timeStamp},
                                                                 {Tag::totalWithVat, &fields.totalWithVat},
                                                                 {Tag::vatTotal, &fields.vatTotal}}};
    QByteArray bytes;
    for (const auto& [tag, value] : ordered) {
        const QByteArray utf8 = value->toUtf8();
        if (utf8.size() > kMaxValueBytes) return std::nullopt;
        bytes.append(char(tag));
        bytes.append(char(static_cast<unsigned char>(utf8.size())));
        bytes.append(utf8);
    }
    return bytes;
}

std::optional<QString> encode(const Fields& fields) {
    const auto bytes = tlv(fields);
    if (!bytes) return std::nullopt;
    return QString::fromLatin1(bytes->toBase64());
}

std::optional<Fields> decode(const QString& text) {
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    const QByteArray& bytes = *decoded;
    Fields fields;
    QString* const slots[] = {&fields.sellerName, &fields.vatNumber, &fields.timeStamp, &fields.totalWithVat,
                              &fields.vatTotal};
    qsizetype at = 0;
    for (int expected = 1; expected <= 5; ++expected) {
        if (at + 2 > bytes.size() || static_cast<unsigned char>(bytes[at]) != expected) return std::nullopt;
        const int length = static_cast<unsigned char>(bytes[at + 1]);
        at += 2;
        if (at + length > bytes.size()) return std::nullopt;
        *slots[expected - 1] = QString::fromUtf8(bytes.mid(at, length));
        at += length;
    }
    if (at != bytes.size()) return std::nullopt;
    return fields;
}

QString timeStampOf(const QDateTime& issued) {
    const QDateTime withOffset = issued.toOffsetFromUtc(issued.offsetFromUtc());
    return withOffset.toString(Qt::ISODate);
}

QString amountText(qint64 units, int decimals) {
    const bool negative = units < 0;
    const quint64 magnitude = negative ? quint64(-(units + 1)) + 1 : quint64(units);
    QString digits = QString::number(magnitude);
    if (decimals > 0) {
        if (digits.size() <= decimals) digits = QString(decimals - digits.size() + 1, QLatin1Char('0')) + digits;
        digits.insert(digits.size() - decimals, QLatin1Char('.'));
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

bool isSaudiVatNumber(const QString& number) {
    if (number.size() != 15 || number.front() != QLatin1Char('3') || number.back() != QLatin1Char('3')) return false;
    for (const QChar c : number)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace TaxInvoiceCode
