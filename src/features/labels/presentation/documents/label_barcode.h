#pragma once

#include "core/documents/barcode.h"
#include "features/labels/domain/entities/label_layout.h"

#include <QString>

#include <optional>
#include <vector>

class QPainter;

namespace labels::LabelBarcode {

// The narrowest module (X-dimension) a code may be printed with, in millimetres.
double minimumModule(Barcode::Symbology symbology);
// The module a code is drawn with when room allows: the symbology's nominal size.
double preferredModule(Barcode::Symbology symbology);

// How a code is drawn on a label: its symbology, the module (a whole number of the output's
// dots) and the symbol's width with its quiet zones, in millimetres.
struct Placement {
    Barcode::Symbology symbology = Barcode::Symbology::code128;
    int dots = 0;
    double module = 0;
    double width = 0;
};

// The code drawn in a label of the layout at the dots per inch given: in its own symbology
// when that fits at or above its minimum module, else (with the layout's narrowCodes) in
// Code 128 when that fits; none when neither fits, or the code cannot be encoded.
std::optional<Placement> place(const QString& code, const LabelLayout& layout, int dotsPerInch);

// The labels' codes that cannot be drawn readably on the layout, each once, in order.
QStringList unfit(const LabelLayout& layout, const std::vector<LabelItem>& labels, int dotsPerInch);
// Whether Code 128 would place every listed code that does not fit now.
bool narrowCodesWouldFit(const LabelLayout& layout, const std::vector<LabelItem>& labels, int dotsPerInch);
// The most columns up to the layout's that hold every code readably; 0 when none does.
int columnsThatFit(const LabelLayout& layout, const std::vector<LabelItem>& labels, int dotsPerInch);

// Draws the placed code in `box` (millimetres, on a painter whose origin is the page's):
// bars as tall as the box leaves under the digits, the symbol centred, its left edge on the
// output's dot grid.
void paint(QPainter& painter, const QRectF& box, const QString& code, const Placement& placement, int dotsPerInch);

}  // namespace labels::LabelBarcode
