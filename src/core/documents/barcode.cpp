#include "core/documents/barcode.h"

#include "core/documents/pdf_typed_text.h"
#include "core/utils/gs1_check_digit.h"

#include <QPainter>

#include <zint.h>

#include <algorithm>
#include <memory>

namespace Barcode {

Symbology fitting(const QString& code) {
    if (Gs1::hasValidCheckDigit(code)) {
        switch (code.size()) {
        case 13: return Symbology::ean13;
        case 8: return Symbology::ean8;
        case 12: return Symbology::upcA;
        default: break;
        }
    }
    return Symbology::code128;
}

namespace {

int zintSymbology(Symbology symbology) {
    switch (symbology) {
    case Symbology::ean13:
    case Symbology::ean8: return BARCODE_EANX_CHK;
    case Symbology::upcA: return BARCODE_UPCA_CHK;
    case Symbology::code128: return BARCODE_CODE128;
    }
    return BARCODE_CODE128;
}

Qt::Alignment alignmentOf(int halign) {
    switch (halign) {
    case 1: return Qt::AlignLeft;
    case 2: return Qt::AlignRight;
    default: return Qt::AlignHCenter;
    }
}

}  // namespace

Symbol encode(const QString& code, double barHeight, std::optional<Symbology> symbology) {
    Symbol symbol;
    symbol.symbology = symbology.value_or(fitting(code));
    if (code.isEmpty()) {
        symbol.error = QStringLiteral("no code");
        return symbol;
    }
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> zint(ZBarcode_Create(), &ZBarcode_Delete);
    if (!zint) {
        symbol.error = QStringLiteral("out of memory");
        return symbol;
    }
    zint->symbology = zintSymbology(symbol.symbology);
    zint->height = float(barHeight);
    zint->output_options |= BARCODE_QUIET_ZONES;
    // Code 128 carries Latin-1; a code typed with other letters is refused by the encoder.
    zint->input_mode = UNICODE_MODE;
    const QByteArray data = code.toUtf8();
    int status =
        ZBarcode_Encode(zint.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    if (status < ZINT_ERROR) status = ZBarcode_Buffer_Vector(zint.get(), 0);
    if (status >= ZINT_ERROR || !zint->vector) {
        symbol.error = QString::fromLatin1(zint->errtxt);
        return symbol;
    }
    const zint_vector& vector = *zint->vector;
    symbol.size = QSizeF(vector.width, vector.height);
    for (const zint_vector_rect* rect = vector.rectangles; rect; rect = rect->next) {
        if (rect->colour == -1) symbol.bars.emplace_back(rect->x, rect->y, rect->width, rect->height);
    }
    for (const zint_vector_string* text = vector.strings; text; text = text->next) {
        symbol.texts.push_back({QPointF(text->x, text->y), text->fsize, alignmentOf(text->halign),
                                QString::fromUtf8(reinterpret_cast<const char*>(text->text), text->length)});
    }
    // zint answers in its own units, one module being 2 of them.
    const double unit = zint->scale > 0 ? 2.0 * zint->scale : 1.0;
    symbol.size /= unit;
    for (QRectF& bar : symbol.bars) bar = QRectF(bar.topLeft() / unit, bar.size() / unit);
    for (Symbol::Text& text : symbol.texts) {
        text.anchor /= unit;
        text.size /= unit;
    }
    if (symbol.bars.empty()) symbol.error = QStringLiteral("no bars");
    return symbol;
}

void paint(QPainter& painter, const QRectF& box, const QString& code) {
    if (box.width() <= 0 || box.height() <= 0) return;
    // First at the default height, to learn the width: the module follows from it, and the
    // bars are then made as tall as the box leaves them.
    Symbol symbol = encode(code);
    if (symbol.isNull()) return;
    const double module = std::min(box.width() / symbol.size.width(), box.height() / symbol.size.height());
    const double textBand = symbol.size.height() - 50;
    const double bars = std::max(10.0, box.height() / module - textBand);
    symbol = encode(code, bars);
    if (symbol.isNull()) return;
    const double scale = std::min(box.width() / symbol.size.width(), box.height() / symbol.size.height());
    const QSizeF drawn = symbol.size * scale;
    const QPointF origin(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2);

    paintSymbol(painter, symbol, origin, scale);
}

void paintSymbol(QPainter& painter, const Symbol& symbol, const QPointF& origin, double module) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRectF(origin, symbol.size * module), Qt::white);
    painter.translate(origin);
    painter.scale(module, module);
    for (const QRectF& bar : symbol.bars) painter.fillRect(bar, Qt::black);
    painter.setPen(Qt::black);
    for (const Symbol::Text& text : symbol.texts) {
        // Drawn at a whole pixel size and scaled down, so the size keeps its fraction.
        constexpr int kPixels = 40;
        const QFont font = PdfTypedText::documentFont(kPixels);
        painter.save();
        painter.translate(text.anchor);
        const double factor = text.size / kPixels;
        painter.scale(factor, factor);
        painter.setFont(font);
        const double width = QFontMetricsF(font).horizontalAdvance(text.text);
        double x = 0;
        if (text.align == Qt::AlignHCenter) x = -width / 2;
        if (text.align == Qt::AlignRight) x = -width;
        painter.drawText(QPointF(x, 0), text.text);
        painter.restore();
    }
    painter.restore();
}

}  // namespace Barcode
