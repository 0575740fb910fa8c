#pragma once

#include <QRectF>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

class QPainter;

// Linear barcodes drawn with libzint: the symbology a product code fits, and the symbol as
// rectangles and texts, so a PDF keeps it sharp at any zoom.
namespace Barcode {

enum class Symbology { ean13, ean8, upcA, code128 };

// EAN-13 for 13 digits, EAN-8 for 8 and UPC-A for 12, each only with its check digit right;
// anything else Code 128.
Symbology fitting(const QString& code);

struct Symbol {
    struct Text {
        QPointF anchor;  // the baseline's point the text is aligned on
        double size = 0;
        Qt::Alignment align = Qt::AlignHCenter;
        QString text;
    };
    Symbology symbology = Symbology::code128;
    QSizeF size;  // in modules (the narrowest bar's width), quiet zones included
    std::vector<QRectF> bars;
    std::vector<Text> texts;
    QString error;  // why nothing could be encoded; empty when it could

    bool isNull() const { return bars.empty(); }
};

// The code in its fitting symbology with its human-readable digits and quiet zones; bars
// `barHeight` modules tall, or in `symbology` when given. An empty or unencodable code
// answers a symbol with an error.
Symbol encode(const QString& code, double barHeight = 50, std::optional<Symbology> symbology = std::nullopt);
// Draws the symbol centred in `box`, as wide as fits: the bars stretched to fill the box's
// height, the texts at their size. White behind it.
void paint(QPainter& painter, const QRectF& box, const QString& code);
// Draws `symbol` with its top left at `origin`, one module `module` long, white behind it.
void paintSymbol(QPainter& painter, const Symbol& symbol, const QPointF& origin, double module);

}  // namespace Barcode
