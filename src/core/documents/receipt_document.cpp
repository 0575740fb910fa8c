#include "core/documents/receipt_document.h"

#include "core/documents/escpos.h"
#include "core/documents/pdf_typed_text.h"
#include "core/documents/qr_code.h"
#include "core/format/currency_formatter.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

using PdfTypedText::documentFont;

constexpr double kPointsPerMm = 72.0 / 25.4;

// Everything is laid out in points (1/72 inch).
struct Paper {
    double pageWidth;
    double margin;
    int bodySize;  // pixels at 72 dpi, that is points
};

Paper paperOf(ReceiptPaper paper) {
    switch (paper) {
    case ReceiptPaper::roll58: return {58 * kPointsPerMm, 3 * kPointsPerMm, 8};
    case ReceiptPaper::roll80: return {80 * kPointsPerMm, 4 * kPointsPerMm, 9};
    case ReceiptPaper::roll112: return {112 * kPointsPerMm, 5 * kPointsPerMm, 10};
    case ReceiptPaper::a4: break;
    }
    return {210 * kPointsPerMm, 20 * kPointsPerMm, 11};
}

constexpr double kA4Height = 297 * kPointsPerMm;

QString money(double amount) { return CurrencyFormatter::format(amount); }

QString quantityText(double quantity) {
    return CurrencyFormatter::formatNumber(quantity, std::floor(quantity) == quantity ? 0 : 3);
}

// One piece of the receipt: its height, and how it paints itself with its top at y.
struct Block {
    double height = 0;
    std::function<void(QPainter&, double y)> paint;
};

// A text laid out once, in the width it is given, and painted where it is told. Its height
// and first baseline come from the fonts its letters are drawn in (an Arabic word falls
// back to a taller face than the Latin one), so nothing is cut off and rows of both
// scripts share a baseline.
class Paragraph {
public:
    // align: the visual side, never mirrored again.
    Paragraph(const QString& text, const QFont& font, double width, Qt::Alignment align, bool wrap, bool rtl)
        : layout_(std::make_shared<QTextLayout>(text, font)) {
        QTextOption option(align | Qt::AlignAbsolute);
        option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout_->setTextOption(option);
        layout_->setCacheEnabled(true);
        layout_->beginLayout();
        double y = 0;
        for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            if (y == 0) ascent_ = line.ascent();
            y += line.height();
        }
        layout_->endLayout();
        height_ = std::max(y, QFontMetricsF(font).height());
        if (ascent_ == 0) ascent_ = QFontMetricsF(font).ascent();
    }

    double height() const { return height_; }
    double ascent() const { return ascent_; }
    void draw(QPainter& painter, QPointF topLeft) const { layout_->draw(&painter, topLeft); }

private:
    std::shared_ptr<QTextLayout> layout_;
    double height_ = 0;
    double ascent_ = 0;
};

class Layout {
public:
    Layout(const Paper& paper, bool rtl) : paper_(paper), rtl_(rtl), width_(paper.pageWidth - 2 * paper.margin) {}

    double width() const { return width_; }
    const std::vector<Block>& blocks() const { return blocks_; }

    // The visual sides where a row's label and amount go.
    Qt::Alignment start() const { return rtl_ ? Qt::AlignRight : Qt::AlignLeft; }
    Qt::Alignment end() const { return rtl_ ? Qt::AlignLeft : Qt::AlignRight; }
    double left() const { return paper_.margin; }

    void text(const QString& text, const QFont& font, bool centred = true) {
        if (text.trimmed().isEmpty()) return;
        const Paragraph paragraph(text, font, width_, centred ? Qt::AlignHCenter : start(), true, rtl_);
        const double x = left();
        blocks_.push_back({paragraph.height() + 2, [=](QPainter& p, double y) {
                               p.setPen(Qt::black);
                               paragraph.draw(p, QPointF(x, y));
                           }});
    }

    // A label at the start and an amount at the end on one line, on one baseline; when both
    // do not fit, the amount goes under the label, so nothing overlaps on a narrow roll.
    void row(const QString& label, const QString& amount, const QFont& font) {
        const double gap = 6;
        const double natural = PdfTypedText::drawnWidth(font, amount) + 1;
        const double amountWidth = std::min(natural, width_);
        const bool oneLine = PdfTypedText::drawnWidth(font, label) + 1 + gap + amountWidth <= width_;
        const double labelWidth = oneLine ? width_ - amountWidth - gap : width_;
        const Paragraph labelText(label, font, labelWidth, start(), true, rtl_);
        // Only a value wider than the roll wraps.
        const Paragraph amountText(amount, font, amountWidth, end(), natural > width_, rtl_);
        const double x = left();
        const double w = width_;
        const double labelX = rtl_ ? x + w - labelWidth : x;
        const double amountX = rtl_ ? x : x + w - amountWidth;
        double labelTop = 0;
        double amountTop = labelText.height();
        if (oneLine) {
            const double baseline = std::max(labelText.ascent(), amountText.ascent());
            labelTop = baseline - labelText.ascent();
            amountTop = baseline - amountText.ascent();
        }
        const double h = std::max(labelTop + labelText.height(), amountTop + amountText.height());
        blocks_.push_back({h + 2, [=](QPainter& p, double y) {
                               p.setPen(Qt::black);
                               labelText.draw(p, QPointF(labelX, y + labelTop));
                               amountText.draw(p, QPointF(amountX, y + amountTop));
                           }});
    }

    void rule(bool dashed = true) {
        const double x = left();
        const double w = width_;
        blocks_.push_back({9, [=](QPainter& p, double y) {
                               QPen pen(QColor(60, 60, 60), 0.6, dashed ? Qt::DashLine : Qt::SolidLine);
                               p.setPen(pen);
                               p.drawLine(QPointF(x, y + 4.5), QPointF(x + w, y + 4.5));
                               p.setPen(Qt::black);
                           }});
    }

    void space(double h) {
        blocks_.push_back({h, [](QPainter&, double) {}});
    }

    // A framed word across the receipt: it cannot be missed or cut off.
    void stamp(const QString& word, const QFont& font) {
        const Paragraph text(word, font, width_, Qt::AlignHCenter, false, rtl_);
        const double h = text.height() + 8;
        const double x = left();
        const double w = width_;
        blocks_.push_back({h + 4, [=](QPainter& p, double y) {
                               p.setPen(QPen(Qt::black, 1.5));
                               p.setBrush(Qt::NoBrush);
                               p.drawRect(QRectF(x + 1, y + 1, w - 2, h));
                               p.setPen(Qt::black);
                               text.draw(p, QPointF(x, y + 5));
                           }});
    }

    void qrCode(const QString& text, double side) {
        const QrCode::Matrix matrix = QrCode::encode(text.toLatin1());
        if (matrix.size <= 0) return;
        side = std::min(side, width_);
        const double x = left() + (width_ - side) / 2;
        blocks_.push_back(
            {side + 4, [=](QPainter& p, double y) { QrCode::paint(p, QRectF(x, y, side, side), matrix); }});
    }

    void image(const QImage& picture, double maxHeight) {
        if (picture.isNull()) return;
        QSizeF size = QSizeF(picture.size()).scaled(QSizeF(width_, maxHeight), Qt::KeepAspectRatio);
        const double x = left() + (width_ - size.width()) / 2;
        blocks_.push_back(
            {size.height() + 4, [=](QPainter& p, double y) { p.drawImage(QRectF(QPointF(x, y), size), picture); }});
    }

    double contentHeight() const {
        double total = 0;
        for (const Block& block : blocks_) total += block.height;
        return total;
    }

private:
    Paper paper_;
    bool rtl_;
    double width_;
    std::vector<Block> blocks_;
};

// A typed value keeps its own direction inside a line of either language: a phone number's
// groups, an address that starts with a number and a date read as typed.
QString isolated(const QString& text) { return QChar(0x2068) + text + QChar(0x2069); }

QString timeText(const QDateTime& time) { return isolated(DateTimeFormat::dateTime(time)); }

Layout layoutOf(const ReceiptData& r, ReceiptPaper paperKind, const Paper& paper, bool rtl) {
    Layout layout(paper, rtl);
    const int size = paper.bodySize;
    const QFont body = documentFont(size);
    const QFont bold = documentFont(size, true);
    const QFont title = documentFont(size + 5, true);
    const QFont total = documentFont(size + 3, true);
    const QFont small = documentFont(std::max(6, size - 1));

    layout.image(r.logo, paperKind == ReceiptPaper::a4 ? 70 : 48);
    if (!r.reportLines.empty()) {
        for (const ReceiptData::ReportLine& line : r.reportLines) {
            using Kind = ReceiptData::ReportLine::Kind;
            switch (line.kind) {
            case Kind::title: layout.text(line.label, title); break;
            case Kind::text: layout.text(line.label, body); break;
            case Kind::row: layout.row(line.label, line.value, body); break;
            case Kind::total: layout.row(line.label, line.value, total); break;
            case Kind::rule: layout.rule(); break;
            case Kind::stamp:
                layout.space(4);
                layout.stamp(line.label, total);
                break;
            }
        }
        return layout;
    }
    const auto& invoice = r.taxInvoice;
    const auto& credit = r.creditNote;
    if (invoice) {
        // The Arabic title always; the receipt's own language adds its own.
        const QString arabicTitle = trKey(credit ? "receipt.creditNote.titleArabic" : "receipt.taxInvoice.titleArabic");
        const QString ownTitle = trKey(credit ? "receipt.creditNote.title" : "receipt.taxInvoice.title");
        layout.text(arabicTitle, total);
        if (ownTitle != arabicTitle) layout.text(ownTitle, bold);
        layout.space(2);
        layout.text(invoice->sellerName, title);
        layout.text(invoice->sellerNameEnglish, bold);
        if (!invoice->sellerAddress.trimmed().isEmpty()) layout.text(isolated(invoice->sellerAddress), small);
        layout.text(trKey("receipt.taxInvoice.vatNumber", {{QStringLiteral("number"), isolated(invoice->vatNumber)}}),
                    body);
        if (r.storeName != invoice->sellerName) layout.text(r.storeName, small);
    } else {
        layout.text(r.storeName, title);
        if (!r.address.trimmed().isEmpty()) layout.text(isolated(r.address), small);
    }
    if (!r.phone.trimmed().isEmpty())
        layout.text(trKey("receipt.phone", {{QStringLiteral("phone"), isolated(r.phone)}}), small);
    if (!invoice && !r.taxNumber.trimmed().isEmpty())
        layout.text(trKey("receipt.taxNumber", {{QStringLiteral("number"), isolated(r.taxNumber)}}), small);
    layout.text(r.header, body);
    if (r.refunded) {
        layout.space(4);
        layout.stamp(trKey("receipt.refunded"), total);
    }
    layout.rule();
    layout.row(trKey(credit ? "receipt.creditNote.number" : "receipt.invoice"), isolated(r.invoiceNumber), body);
    layout.row(trKey("receipt.date"), timeText(r.time), body);
    if (credit) {
        layout.row(trKey("receipt.creditNote.originalInvoice"), isolated(credit->originalInvoice), body);
        if (credit->originalTime.isValid())
            layout.row(trKey("receipt.creditNote.originalDate"), timeText(credit->originalTime), body);
    }
    if (!r.cashier.trimmed().isEmpty()) layout.row(trKey("receipt.cashier"), r.cashier, body);
    layout.rule();
    for (const ReceiptData::Line& line : r.lines) {
        layout.text(line.name, bold, false);
        layout.row(trKey("receipt.lineQuantity", {{QStringLiteral("quantity"), quantityText(line.quantity)},
                                                  {QStringLiteral("price"), money(line.unitPrice)}}),
                   money(line.total), body);
        layout.space(2);
    }
    layout.rule();
    if (invoice) {
        const QString percent = CurrencyFormatter::formatNumber(r.taxPercent.value_or(0), 2);
        layout.row(trKey(credit ? "receipt.creditNote.excludingVat" : "receipt.taxInvoice.excludingVat"),
                   money(invoice->excludingVat), body);
        layout.row(
            trKey(credit ? "receipt.creditNote.vat" : "receipt.taxInvoice.vat", {{QStringLiteral("percent"), percent}}),
            money(invoice->vat), body);
        layout.row(trKey(credit ? "receipt.creditNote.includingVat" : "receipt.taxInvoice.includingVat"),
                   money(invoice->includingVat), total);
        if (credit) {
            layout.rule();
            layout.text(trKey("receipt.creditNote.reason", {{QStringLiteral("reason"), credit->reason}}), body, false);
        }
    } else {
        layout.row(trKey("receipt.subtotal"), money(r.subtotal), body);
        if (r.discount > 0) layout.row(trKey("receipt.discount"), money(-r.discount), body);
        if (r.taxPercent) {
            const QString percent = CurrencyFormatter::formatNumber(*r.taxPercent, 2);
            layout.row(trKey("receipt.tax", {{QStringLiteral("percent"), percent}}), money(r.taxAmount), body);
        }
        layout.row(trKey("receipt.total"), money(r.total), total);
    }
    if (!r.refundedLines.empty()) {
        layout.rule();
        layout.text(trKey("receipt.refundedItems"), bold);
        for (const ReceiptData::Line& line : r.refundedLines) {
            layout.text(line.name, bold, false);
            layout.row(trKey("receipt.lineQuantity", {{QStringLiteral("quantity"), quantityText(line.quantity)},
                                                      {QStringLiteral("price"), money(line.unitPrice)}}),
                       money(-line.total), body);
            layout.space(2);
        }
        layout.row(trKey("receipt.refundedTotal"), money(-r.refundedTotal), bold);
        layout.row(trKey("receipt.netTotal"), money(r.total - r.refundedTotal), total);
    }
    if (!credit) {
        layout.rule();
        layout.row(trKey("receipt.payment"), r.paymentMethod, body);
        const bool split = r.payments.size() > 1;
        for (const ReceiptData::Payment& part : r.payments) {
            if (split) layout.row(part.label, money(part.amount), body);
            if (part.tendered) {
                layout.row(trKey("receipt.cashGiven"), money(*part.tendered), body);
                layout.row(trKey("receipt.change"), money(*part.tendered - part.amount), body);
            }
        }
    }
    if (r.eReceipt) {
        layout.rule();
        layout.row(trKey("receipt.eReceipt.number"), isolated(r.eReceipt->number), body);
        layout.text(trKey("receipt.eReceipt.uuid"), small, false);
        layout.text(isolated(r.eReceipt->uuid), small, false);
        if (!r.eReceipt->code.isEmpty())
            layout.qrCode(r.eReceipt->code, (paperKind == ReceiptPaper::a4 ? 40 : 30) * kPointsPerMm);
    }
    if (invoice && !invoice->code.isEmpty()) {
        layout.rule();
        // 30 mm on a roll: modules of about half a millimetre, which a phone reads.
        layout.qrCode(invoice->code, (paperKind == ReceiptPaper::a4 ? 40 : 30) * kPointsPerMm);
    }
    if (!r.footer.trimmed().isEmpty()) {
        layout.rule();
        layout.text(r.footer, body);
    }
    return layout;
}

Layout layoutOf(const ReceiptData& r, ReceiptPaper paperKind, bool rtl) {
    return layoutOf(r, paperKind, paperOf(paperKind), rtl);
}

double rollHeight(const Layout& layout, const Paper& paper) { return layout.contentHeight() + 2 * paper.margin; }

// A thermal head prints 8 dots a millimetre; the printer keeps its own margins beside the
// dots, so the picture needs only a thin one.
constexpr double kDotsPerMm = 8;

ReceiptPaper rollOfDots(int widthDots) {
    if (widthDots <= 432) return ReceiptPaper::roll58;
    if (widthDots <= 704) return ReceiptPaper::roll80;
    return ReceiptPaper::roll112;
}

}  // namespace

namespace ReceiptPapers {

ReceiptPaper fromWidthMm(int widthMm) {
    if (widthMm == 58) return ReceiptPaper::roll58;
    if (widthMm == 112) return ReceiptPaper::roll112;
    if (widthMm == kA4WidthMm) return ReceiptPaper::a4;
    return ReceiptPaper::roll80;
}

}  // namespace ReceiptPapers

namespace ReceiptDocument {

QSizeF pageSizeMm(const ReceiptData& receipt, ReceiptPaper paper, bool rightToLeft) {
    if (paper == ReceiptPaper::a4) return {210, 297};
    const Paper sizes = paperOf(paper);
    const Layout layout = layoutOf(receipt, paper, rightToLeft);
    return {sizes.pageWidth / kPointsPerMm, std::ceil(rollHeight(layout, sizes) / kPointsPerMm)};
}

int render(QPagedPaintDevice& device, const ReceiptData& receipt, ReceiptPaper paper, bool rightToLeft) {
    const Paper sizes = paperOf(paper);
    const Layout layout = layoutOf(receipt, paper, rightToLeft);
    QPainter painter;
    if (!painter.begin(&device)) throw std::runtime_error("The receipt's page could not be opened.");
    const double scale = device.logicalDpiX() / 72.0;
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.setPen(Qt::black);
    // A roll is one page; sheets break between blocks.
    const double bottom = paper == ReceiptPaper::a4 ? kA4Height - sizes.margin : 1e12;
    int pages = 1;
    double y = sizes.margin;
    for (const Block& block : layout.blocks()) {
        if (y + block.height > bottom && y > sizes.margin) {
            if (!device.newPage()) {
                painter.end();
                throw std::runtime_error("A new page of the receipt could not be started.");
            }
            ++pages;
            y = sizes.margin;
        }
        block.paint(painter, y);
        y += block.height;
    }
    if (!painter.end()) throw std::runtime_error("The receipt could not be finished.");
    return pages;
}

QImage renderRaster(const ReceiptData& receipt, int widthDots, bool rightToLeft) {
    if (widthDots < 8) throw std::runtime_error("The printer's width is too small for a receipt.");
    const ReceiptPaper kind = rollOfDots(widthDots);
    Paper sizes = paperOf(kind);
    sizes.pageWidth = widthDots / kDotsPerMm * kPointsPerMm;
    sizes.margin = 1.5 * kPointsPerMm;
    const Layout layout = layoutOf(receipt, kind, sizes, rightToLeft);
    const double scale = widthDots / sizes.pageWidth;
    const int height = std::max(1, int(std::ceil(rollHeight(layout, sizes) * scale)));
    QImage grey(widthDots, height, QImage::Format_Grayscale8);
    grey.fill(Qt::white);
    {
        QPainter painter(&grey);
        painter.setLayoutDirection(Qt::LeftToRight);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        painter.setPen(Qt::black);
        double y = sizes.margin;
        for (const Block& block : layout.blocks()) {
            block.paint(painter, y);
            y += block.height;
        }
    }
    return EscPos::oneBit(grey);
}

int writePdf(const ReceiptData& receipt, ReceiptPaper paper, const QString& path, bool rightToLeft) {
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setTitle(receipt.invoiceNumber);
    writer.setCreator(QStringLiteral("Ambrel"));
    const QSizeF size = pageSizeMm(receipt, paper, rightToLeft);
    writer.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    const int pages = render(writer, receipt, paper, rightToLeft);
    // Joined Arabic then reads back as the letters typed, as the report prints do.
    PdfTypedText::restore(path);
    return pages;
}

}  // namespace ReceiptDocument
