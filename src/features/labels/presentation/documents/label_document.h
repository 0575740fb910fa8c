#pragma once

#include "features/labels/domain/entities/label_layout.h"

#include <QString>

#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace labels {

// Draws labels with Qt's painter: each label the product's name (as typed, shaped by Qt,
// centred on at most two lines), its price in the shop's currency and its barcode, on the
// pages of a layout. Text stays text, so a PDF reader finds the name as typed.
namespace LabelDocument {

// The labels with their prices as the shop writes them now (on the user-interface thread).
std::vector<LabelItem> withPriceTexts(std::vector<LabelItem> labels);
int pageCount(const LabelLayout& layout, std::size_t labels);
// Paints one page on a painter whose unit is the millimetre, white behind the labels; each
// barcode's module a whole number of the output's dots (a code that cannot be drawn readably
// is left out: the callers refuse such labels first).
void paintPage(QPainter& painter, const LabelLayout& layout, const std::vector<LabelItem>& labels, int page,
               int dotsPerInch = LabelLayout::kDotsPerInch);
// Paints every page on a device set up for the layout's page size, printing at `dotsPerInch`;
// answers the page count. Throws std::runtime_error when the device cannot be painted or a
// barcode would be narrower than its symbology's minimum.
int render(QPagedPaintDevice& device, const LabelLayout& layout, const std::vector<LabelItem>& labels, int dotsPerInch);
// The same as a PDF file, its modules whole dots at the layout's resolution; throws
// std::runtime_error when it cannot be written.
int writePdf(const QString& path, const LabelLayout& layout, const std::vector<LabelItem>& labels);

}  // namespace LabelDocument
}  // namespace labels
