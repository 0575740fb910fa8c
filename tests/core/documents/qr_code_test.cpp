// QR codes drawn and read back with zbarimg.

#include "core/documents/qr_code.h"
#include "core/utils/tax_invoice_code.h"
#include "support/tool_output.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The code drawn `pixels` wide, as a thermal printer of 203 dots an inch prints 30 mm
// (240 dots), and read back.
QString drawnAndRead(const QByteArray& data, int pixels) {
    QTemporaryDir dir;
    QImage image(pixels, pixels, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the reader needs dark modules on a light ground.
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is saved.
        QPainter painter(&image);
        QrCode::paint(painter, QRectF(0, 0, pixels, pixels), QrCode::encode(data));
    }
    const QString path = dir.filePath(QStringLiteral("code.png"));
    EXPECT_TRUE(image.save(path));
    // With --raw the tool prints the data without the name of the code type; trimming drops the
    // line end.
    return runTool(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path}).trimmed();
}

TEST(QrCode, AnInvoiceCodeReadsBackAtReceiptSize) {
    // In UTF-8 this is 127 × 2 + 1 = 255 bytes, the largest length one byte can state.
    const QString longest = QString(127, QChar(0x0628)) + QLatin1Char('A');
    for (const QString& seller : {QStringLiteral("Corner Shop"), longest}) {
        const auto text = TaxInvoiceCode::encode({seller, QStringLiteral("300000000000003"),
                                                  QStringLiteral("2026-12-17T09:30:00+03:00"),
                                                  QStringLiteral("1234567.89"), QStringLiteral("161030.59")});
        ASSERT_TRUE(text);
        const QrCode::Matrix matrix = QrCode::encode(text->toLatin1());
        ASSERT_GT(matrix.size, 0);
        // The width stays 240 pixels whatever the matrix size, so the longer seller name gets
        // smaller modules and is the harder one to read.
        EXPECT_EQ(drawnAndRead(text->toLatin1(), 240), *text) << matrix.size << " modules";
    }
}

TEST(QrCode, NothingToEncodeDrawsNothing) {
    EXPECT_EQ(QrCode::encode(QByteArray()).size, 0);
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    // An empty matrix must leave the picture alone: the red pixel is still there afterwards.
    QrCode::paint(painter, QRectF(0, 0, 10, 10), QrCode::Matrix{});
    painter.end();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
}

}  // namespace
