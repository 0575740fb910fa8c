#include "features/labels/presentation/documents/label_barcode.h"

#include "core/documents/barcode.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace labels::LabelBarcode {

namespace {

constexpr double kMmPerInch = 25.4;

double dotOf(int dotsPerInch) { return kMmPerInch / std::max(1, dotsPerInch); }

// The width a label gives its barcode: the whole label, as the quiet zones may take the
// blank padding up to its edges.
double roomOf(const LabelLayout& layout) { return layout.labelSize().width(); }

std::optional<Placement> placeIn(const QString& code, Barcode::Symbology symbology, double room, int dotsPerInch) {
    const Barcode::Symbol symbol = Barcode::encode(code, 50, symbology);
    if (symbol.isNull() || symbol.size.width() <= 0) return std::nullopt;
    const double dot = dotOf(dotsPerInch);
    // Whole dots, never below the minimum: a module of 2.1 dots prints as bars of uneven width.
    const int least = int(std::ceil(minimumModule(symbology) / dot - 1e-9));
    const int most = std::max(least, int(std::floor(preferredModule(symbology) / dot + 1e-9)));
    for (int dots = most; dots >= least; --dots) {
        const double width = symbol.size.width() * dots * dot;
        if (width <= room + 1e-9) return Placement{symbology, dots, dots * dot, width};
    }
    return std::nullopt;
}

}  // namespace

double minimumModule(Barcode::Symbology symbology) {
    switch (symbology) {
    // GS1 General Specifications, EAN/UPC at the retail point of sale: 0.330 mm nominal at
    // 100 %, 0.264 mm at the least magnification allowed (80 %).
    case Barcode::Symbology::ean13:
    case Barcode::Symbology::ean8:
    case Barcode::Symbology::upcA: return 0.264;
    // Code 128 has no size of its own (ISO/IEC 15417 leaves it to the application); 0.250 mm
    // is the smallest X-dimension the GS1 General Specifications allow any GS1-128 symbol
    // (items not scanned in general distribution), with quiet zones of 10 modules.
    case Barcode::Symbology::code128: return 0.250;
    }
    return 0.264;
}

double preferredModule(Barcode::Symbology) { return 0.330; }

std::optional<Placement> place(const QString& code, const LabelLayout& layout, int dotsPerInch) {
    if (code.isEmpty()) return std::nullopt;
    const double room = roomOf(layout);
    const Barcode::Symbology own = Barcode::fitting(code);
    if (auto placed = placeIn(code, own, room, dotsPerInch)) return placed;
    if (layout.narrowCodes && own != Barcode::Symbology::code128)
        return placeIn(code, Barcode::Symbology::code128, room, dotsPerInch);
    return std::nullopt;
}

QStringList unfit(const LabelLayout& layout, const std::vector<LabelItem>& labels, int dotsPerInch) {
    QStringList codes;
    for (const LabelItem& item : labels) {
        if (item.code.isEmpty() || codes.contains(item.code)) continue;
        if (!place(item.code, layout, dotsPerInch)) codes << item.code;
    }
    return codes;
}

bool narrowCodesWouldFit(const LabelLayout& layout, const std::vector<LabelItem>& labels, int dotsPerInch) {
    LabelLayout narrow = layout;
    narrow.narrowCodes = true;
    return unfit(narrow, labels, dotsPerInch).isEmpty();
}

int columnsThatFit(const LabelLayout& layout, const std::vector<LabelItem>& labels, int dotsPerInch) {
    if (layout.kind != LabelLayout::Kind::sheet) return unfit(layout, labels, dotsPerInch).isEmpty() ? 1 : 0;
    for (int columns = layout.columns; columns >= 1; --columns) {
        LabelLayout fewer = layout;
        fewer.columns = columns;
        if (fewer.problem().isEmpty() && unfit(fewer, labels, dotsPerInch).isEmpty()) return columns;
    }
    return 0;
}

void paint(QPainter& painter, const QRectF& box, const QString& code, const Placement& placement, int dotsPerInch) {
    if (box.height() <= 0) return;
    const double module = placement.module;
    // First at the default height, to learn the digits' band under the bars.
    Barcode::Symbol symbol = Barcode::encode(code, 50, placement.symbology);
    if (symbol.isNull()) return;
    const double textBand = symbol.size.height() - 50;
    const double bars = std::max(5.0, box.height() / module - textBand);
    symbol = Barcode::encode(code, bars, placement.symbology);
    if (symbol.isNull()) return;
    const QSizeF drawn = symbol.size * module;
    const double dot = dotOf(dotsPerInch);
    // The left edge on the dot grid, so that every bar edge falls between two dots.
    const QPointF origin(std::round((box.center().x() - drawn.width() / 2) / dot) * dot,
                         box.top() + std::max(0.0, (box.height() - drawn.height()) / 2));

    Barcode::paintSymbol(painter, symbol, origin, module);
}

}  // namespace labels::LabelBarcode
