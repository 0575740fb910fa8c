#include "features/labels/presentation/documents/label_document.h"

#include "core/documents/barcode.h"
#include "core/documents/pdf_typed_text.h"
#include "core/format/currency_formatter.h"
#include "features/labels/presentation/documents/label_barcode.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace labels::LabelDocument {

namespace {

// Fonts are laid out at this many pixels and scaled to their size in millimetres, which a
// whole pixel size could not give.
constexpr int kFontPixels = 40;

QFont fontAt(bool bold) { return PdfTypedText::documentFont(kFontPixels, bold); }

QTextOption optionOf(const QString& text) {
    QTextOption option(Qt::AlignHCenter | Qt::AlignVCenter | Qt::AlignAbsolute);
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    return option;
}

// A line's height over the font's pixel size.
double lineFactor(bool bold) { return QFontMetricsF(fontAt(bold)).height() / kFontPixels; }

// The name on at most two lines at the width (in the font's pixels), the second ending in
// an ellipsis when the name goes on.
QStringList nameLines(const QString& name, double width) {
    const QFont font = fontAt(false);
    QTextLayout layout(name, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(name.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    int restStart = -1;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == 1) {
            restStart = line.textStart();
            break;
        }
        lines << name.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (restStart >= 0) {
        const QString rest = name.mid(restStart).trimmed();
        lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
    }
    return lines;
}

// One line of text centred in `rect` (millimetres) at `size` millimetres a pixel of the font.
void drawLine(QPainter& painter, const QRectF& rect, const QString& text, double size, bool bold) {
    const double factor = size / kFontPixels;
    painter.save();
    painter.translate(rect.topLeft());
    painter.scale(factor, factor);
    // A line's box a line taller above and below: drawText clips to it, and Arabic marks
    // reach beyond the font's line height.
    const double height = rect.height() / factor;
    const QRectF scaled(0, -height, rect.width() / factor, 3 * height);
    painter.setFont(fontAt(bold));
    painter.drawText(scaled, text, optionOf(text));
    painter.restore();
}

// The label's inner height in shares, top to bottom: the name's two lines, the price, then
// the barcode with its digits. Fixed, so that nothing pushes the price into the barcode.
constexpr double kNameShare = 0.30;
constexpr double kPriceShare = 0.20;

void paintLabel(QPainter& painter, const QRectF& label, const LabelItem& item, const LabelLayout& layout,
                int dotsPerInch) {
    const double padding = std::clamp(std::min(label.width(), label.height()) * 0.06, 1.0, 3.0);
    const QRectF inner = label.adjusted(padding, padding, -padding, -padding);
    const std::optional<LabelBarcode::Placement> placed =
        item.code.isEmpty() ? std::nullopt : LabelBarcode::place(item.code, layout, dotsPerInch);
    // Without a barcode the texts take the whole label.
    const double textHeight = inner.height() * (placed ? kNameShare + kPriceShare : 1.0);
    const double nameBox = textHeight * kNameShare / (kNameShare + kPriceShare);
    const double priceBox = textHeight - nameBox;

    painter.setPen(Qt::black);
    const double nameSize = std::min(3.6, nameBox / 2 / lineFactor(false));
    const double nameWidth = inner.width() * kFontPixels / nameSize;
    const QStringList lines = nameLines(item.name, nameWidth);
    const double lineHeight = nameSize * lineFactor(false);
    // One line sits at the bottom of its box, next to the price.
    double y = inner.top() + (lines.size() < 2 ? nameBox - lineHeight * double(lines.size()) : 0);
    for (const QString& line : lines) {
        drawLine(painter, QRectF(inner.left(), y, inner.width(), lineHeight), line, nameSize, false);
        y += lineHeight;
    }

    const QString price = item.priceText.isEmpty() ? CurrencyFormatter::format(item.price) : item.priceText;
    double priceSize = std::min(4.4, priceBox / lineFactor(true));
    // Smaller rather than clipped when the price is wide.
    const double priceWidth = QFontMetricsF(fontAt(true)).horizontalAdvance(price) * priceSize / kFontPixels;
    if (priceWidth > inner.width()) priceSize *= inner.width() / priceWidth;
    const double priceHeight = priceSize * lineFactor(true);
    const double priceTop = inner.top() + nameBox + (priceBox - priceHeight) / 2;
    drawLine(painter, QRectF(inner.left(), priceTop, inner.width(), priceHeight), price, priceSize, true);

    if (placed) {
        const double top = inner.top() + textHeight + padding / 4;
        LabelBarcode::paint(painter, QRectF(label.left(), top, label.width(), inner.bottom() - top), item.code, *placed,
                            dotsPerInch);
    }
}

}  // namespace

std::vector<LabelItem> withPriceTexts(std::vector<LabelItem> labels) {
    for (LabelItem& item : labels)
        if (item.priceText.isEmpty()) item.priceText = CurrencyFormatter::format(item.price);
    return labels;
}

int pageCount(const LabelLayout& layout, std::size_t labels) {
    const int perPage = layout.labelsPerPage();
    if (perPage <= 0 || labels == 0) return 0;
    return int((labels + std::size_t(perPage) - 1) / std::size_t(perPage));
}

void paintPage(QPainter& painter, const LabelLayout& layout, const std::vector<LabelItem>& labels, int page,
               int dotsPerInch) {
    painter.fillRect(QRectF(QPointF(0, 0), layout.pageSize()), Qt::white);
    const int perPage = layout.labelsPerPage();
    for (int i = 0; i < perPage; ++i) {
        const std::size_t index = std::size_t(page) * std::size_t(perPage) + std::size_t(i);
        if (index >= labels.size()) break;
        paintLabel(painter, layout.labelRect(i), labels[index], layout, dotsPerInch);
    }
}

int render(QPagedPaintDevice& device, const LabelLayout& layout, const std::vector<LabelItem>& labels,
           int dotsPerInch) {
    if (!LabelBarcode::unfit(layout, labels, dotsPerInch).isEmpty())
        throw std::runtime_error("a barcode does not fit its label at a readable size");
    const int pages = pageCount(layout, labels.size());
    QPainter painter;
    if (!painter.begin(&device)) throw std::runtime_error("the page could not be opened");
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double scale = device.logicalDpiX() / 25.4;
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !device.newPage()) {
            painter.end();
            throw std::runtime_error("a new page could not be started");
        }
        painter.resetTransform();
        painter.scale(scale, scale);
        paintPage(painter, layout, labels, page, dotsPerInch);
    }
    if (!painter.end()) throw std::runtime_error("the document could not be finished");
    return pages;
}

int writePdf(const QString& path, const LabelLayout& layout, const std::vector<LabelItem>& labels) {
    int pages = 0;
    {
        QPdfWriter writer(path);
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Ambrel"));
        writer.setPageLayout(
            QPageLayout(QPageSize(layout.pageSize(), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        pages = render(writer, layout, labels, LabelLayout::kDotsPerInch);
    }
    if (!PdfTypedText::restore(path)) throw std::runtime_error("the document could not be finished");
    return pages;
}

}  // namespace labels::LabelDocument
