#include "core/utils/tax_invoice_code.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

TaxInvoiceCode::Fields fieldsFor(const QString& seller) {
    return {seller, QStringLiteral("300000000000003"), QStringLiteral("2026-12-17T09:30:00+03:00"),
            QStringLiteral("115.00"), QStringLiteral("15.00")};
}

// Expected texts worked out byte by byte outside this program.
TEST(TaxInvoiceCode, GoldenVectors) {
    const QString arabic64 = QStringLiteral("مؤسسةالنورللتجار").repeated(4);    // 64 letters, 128 bytes
    const QString exactly255 = QString(127, QChar(0x0628)) + QLatin1Char('A');  // 254 + 1 bytes
    struct Case {
        const char* name;
        TaxInvoiceCode::Fields fields;
        unsigned char lengthByte;
        QString expected;  // whole text, or its start and end joined by "…"
    };
    const Case cases[] = {
        {"ASCII seller",
         {QStringLiteral("Bobs Records"), QStringLiteral("310122393500003"), QStringLiteral("2022-04-25T15:30:00Z"),
          QStringLiteral("1000.00"), QStringLiteral("150.00")},
         12,
         QStringLiteral(
             "AQxCb2JzIFJlY29yZHMCDzMxMDEyMjM5MzUwMDAwMwMUMjAyMi0wNC0yNVQxNTozMDowMFoEBzEwMDAuMDAFBjE1MC4wMA==")},
        {"64 Arabic letters count 128 bytes", fieldsFor(arabic64), 0x80,
         QStringLiteral(
             "AYDZhdik2LPYs9ip2KfZhNmG2YjYsdmE2YTYqtis2KfYsdmF2KTYs9iz2KnYp9mE2YbZiNix2YTZhNiq2KzYp9ix2YXYpNiz2LPY"
             "qdin2YTZhtmI2LHZhNmE2KrYrNin2LHZhdik2LPYs9ip2KfZhNmG2YjYsdmE2YTYqtis2KfYsQIPMzAwMDAwMDAwMDAwMDAzAxk"
             "yMDI2LTEyLTE3VDA5OjMwOjAwKzAzOjAwBAYxMTUuMDAFBTE1LjAw")},
        {"a name of exactly 255 bytes", fieldsFor(exactly255), 0xFF,
         QStringLiteral("Af/YqNio2KjYqNio2KjY…MwMZMjAyNi0xMi0xN1QwOTozMDowMCswMzowMAQGMTE1LjAwBQUxNS4wMA==")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = TaxInvoiceCode::tlv(c.fields);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(static_cast<unsigned char>(bytes->at(0)), 1);
        EXPECT_EQ(static_cast<unsigned char>(bytes->at(1)), c.lengthByte);
        const auto text = TaxInvoiceCode::encode(c.fields);
        ASSERT_TRUE(text);
        const QStringList parts = c.expected.split(QChar(0x2026));
        if (parts.size() == 1) {
            EXPECT_EQ(*text, c.expected);
        } else {
            EXPECT_TRUE(text->startsWith(parts[0])) << text->toStdString();
            EXPECT_TRUE(text->endsWith(parts[1])) << text->toStdString();
        }
        // Read back, every field is what went in.
        EXPECT_EQ(TaxInvoiceCode::decode(*text), c.fields);
    }
}

TEST(TaxInvoiceCode, AValueOverOneLengthByteIsRefusedNeverCut) {
    const QString tooLong = QString(128, QChar(0x0628));  // 256 bytes
    EXPECT_FALSE(TaxInvoiceCode::fits(tooLong));
    EXPECT_TRUE(TaxInvoiceCode::fits(tooLong.left(127) + QLatin1Char('A')));
    EXPECT_FALSE(TaxInvoiceCode::tlv(fieldsFor(tooLong)));
    EXPECT_FALSE(TaxInvoiceCode::encode(fieldsFor(tooLong)));
}

TEST(TaxInvoiceCode, DecodeRefusesWhatIsNotTheFiveFields) {
    const QString good = *TaxInvoiceCode::encode(fieldsFor(QStringLiteral("Shop")));
    const QByteArray bytes = QByteArray::fromBase64(good.toLatin1());
    const QString cases[] = {
        QStringLiteral("not base64 !"),
        QString::fromLatin1(bytes.left(bytes.size() - 1).toBase64()),             // a length past the end
        QString::fromLatin1((bytes + QByteArray("\x06\x00", 2)).toBase64()),      // a sixth field
        QString::fromLatin1(QByteArray(bytes).replace(0, 1, "\x02").toBase64()),  // fields out of order
    };
    for (const QString& text : cases) EXPECT_FALSE(TaxInvoiceCode::decode(text)) << text.toStdString();
}

TEST(TaxInvoiceCode, TimeStampsAmountsAndVatNumbers) {
    const QDateTime issued(QDate(2026, 12, 17), QTime(9, 30, 5), QTimeZone(3 * 3600));
    EXPECT_EQ(TaxInvoiceCode::timeStampOf(issued), QStringLiteral("2026-12-17T09:30:05+03:00"));
    EXPECT_EQ(TaxInvoiceCode::timeStampOf(issued.toUTC()), QStringLiteral("2026-12-17T06:30:05Z"));

    EXPECT_EQ(TaxInvoiceCode::amountText(11500, 2), QStringLiteral("115.00"));
    EXPECT_EQ(TaxInvoiceCode::amountText(5, 2), QStringLiteral("0.05"));
    EXPECT_EQ(TaxInvoiceCode::amountText(0, 2), QStringLiteral("0.00"));
    EXPECT_EQ(TaxInvoiceCode::amountText(-1234, 3), QStringLiteral("-1.234"));
    EXPECT_EQ(TaxInvoiceCode::amountText(42, 0), QStringLiteral("42"));

    for (const char* good : {"300000000000003", "310122393500003"})
        EXPECT_TRUE(TaxInvoiceCode::isSaudiVatNumber(QString::fromLatin1(good))) << good;
    for (const char* bad : {"", "30000000000003", "3000000000000003", "100000000000003", "300000000000001",
                            "3000000000A0003", "٣٠٠٠٠٠٠٠٠٠٠٠٠٠٣"})
        EXPECT_FALSE(TaxInvoiceCode::isSaudiVatNumber(QString::fromUtf8(bad))) << bad;
}

}  // namespace
