/*
 * Lays a report out on A4 pages and paints it to a PDF file or a printer. The work runs in two
 * passes: the layout functions measure each block, move a cursor down the page and record drawing
 * closures in PageLayout, then render() replays them page by page. Painting waits for the whole
 * layout because each footer names the total page count. Both outputs share render(), which scales
 * points to the device. printReport() picks the output and turns failures into
 * PrintingNotAvailableException.
 */
#include "features/reports/data/services/report_print_service.h"


#include <QCoro/QCoroSignal>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

// Everything is laid out in points on an A4 page.
constexpr double kPageWidth = 595.28;
constexpr double kPageHeight = 841.89;
constexpr double kMarginX = 32;
constexpr double kMarginY = 28;
// 595.28 - 2 * 32 = 531.28 points, the full width for text, card lines and tables.
constexpr double kContentWidth = kPageWidth - 2 * kMarginX;

const QColor kHeading(0x37, 0x47, 0x4F);
const QColor kGreyText(0x75, 0x75, 0x75);
const QColor kSubtitle(0x61, 0x61, 0x61);
const QColor kRule(0xBD, 0xBD, 0xBD);
const QColor kGrid(0xE0, 0xE0, 0xE0);
const QColor kRowRule(0xEE, 0xEE, 0xEE);

// Process-wide and unlocked. While it is set, printReport() writes a PDF to the path it returns
// and shows no print dialog.
ReportPrintService::DialogOverride& dialogOverride() {
    static ReportPrintService::DialogOverride instance;
    return instance;
}

// A font that covers the Latin and the Arabic texts, so an Arabic print is joined text.
// Not the interface's Inter: its contextual forms of ":" and "-" between digits leave
// no text behind in the PDF, so dates and invoice numbers could not be searched or copied.
QFont printFont(int size, bool bold = false) {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic"), QStringLiteral("DejaVu Sans")});
    // A pixel here is one layout unit, which render() scales to a point. A point size would be
    // scaled a second time by the device's own resolution.
    font.setPixelSize(size);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    // Unhinted glyph widths scale evenly, so text measured at layout still fits its box at a
    // printer's higher resolution.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

double lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

// An empty text still takes one line, so blank cells and subtitles keep their height. The 1e6
// height leaves wrapping bounded by width alone.
double wrappedHeight(const QFont& font, double width, const QString& text) {
    if (text.isEmpty()) return lineHeight(font);
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
}

using Op = std::function<void(QPainter&)>;

// Holds the cursor and the recorded pages. Positions are fixed when an operation is added, and
// operations go to the last page, so earlier pages do not change once a new one starts. The
// constructor opens the first page, so pages_ is never empty.
class PageLayout {
public:
    PageLayout(QString title, QDateTime generatedAt, bool rtl)
        : title_(std::move(title)), time_(std::move(generatedAt)), rtl_(rtl) {
        // These terms mirror the steps in paintHeader(): the store and time line, 6, the title
        // line, 8 and the 1 point rule. Change both together, or the body will overlap the header
        // or drift from it.
        headerHeight_ = std::max(lineHeight(printFont(13, true)), lineHeight(printFont(9))) + 6 +
                        lineHeight(printFont(20, true)) + 8 + 1;
        bodyTop_ = kMarginY + headerHeight_ + 14;
        // Keeps the footer line and a 10 point gap free below the body.
        bodyBottom_ = kPageHeight - kMarginY - lineHeight(printFont(8)) - 10;
        // Has to come last, because it sets the cursor from bodyTop_.
        newPage();
    }

    double y() const { return y_; }
    // Never breaks a page. The cursor may pass bodyBottom_; remaining() then turns negative and
    // the next ensure() starts a page.
    void advance(double dy) { y_ += dy; }
    double remaining() const { return bodyBottom_ - y_; }
    bool atTop() const { return y_ <= bodyTop_ + 0.01; }
    // Starts a new page unless the block fits here or the page is still empty.
    bool ensure(double height) {
        // The atTop() test stops a block taller than a whole page from adding blank pages: it is
        // placed on the empty page and runs over. The result tells layoutTable() when to repeat
        // its header row.
        if (height <= remaining() || atTop()) return false;
        newPage();
        return true;
    }
    void newPage() {
        pages_.emplace_back();
        y_ = bodyTop_;
    }
    // A rectangle given from the start side, mirrored for right-to-left documents.
    QRectF place(double x, double y, double w, double h) const {
        // A 130 point card at x = 0 starts at 32 from the left, or at 595.28 - 32 - 0 - 130 =
        // 433.28 when mirrored.
        return rtl_ ? QRectF(kPageWidth - kMarginX - x - w, y, w, h) : QRectF(kMarginX + x, y, w, h);
    }
    // Physical sides: the painter keeps left to right so numbers and dates read as written.
    Qt::Alignment start() const { return Qt::AlignAbsolute | (rtl_ ? Qt::AlignRight : Qt::AlignLeft); }
    Qt::Alignment end() const { return Qt::AlignAbsolute | (rtl_ ? Qt::AlignLeft : Qt::AlignRight); }
    void add(Op op) { pages_.back().push_back(std::move(op)); }
    int pageCount() const { return static_cast<int>(pages_.size()); }

    // page counts from zero, the footer from one. Call it once the layout is finished, since the
    // footer reads the page total.
    void paint(QPainter& painter, int page) const {
        paintHeader(painter);
        for (const Op& op : pages_[page]) op(painter);
        paintFooter(painter, page + 1);
    }

private:
    void paintHeader(QPainter& painter) const {
        const QFont store = printFont(13, true);
        const QFont time = printFont(9);
        const double line = std::max(lineHeight(store), lineHeight(time));
        double y = kMarginY;
        painter.setFont(store);
        painter.setPen(kHeading);
        painter.drawText(place(0, y, kContentWidth, line), start() | Qt::AlignVCenter, QStringLiteral("Store"));
        painter.setFont(time);
        painter.setPen(kGreyText);
        painter.drawText(place(0, y, kContentWidth, line), end() | Qt::AlignVCenter,
                         ReportPrintService::formatDateTime(time_));
        y += line + 6;
        const QFont titleFont = printFont(20, true);
        painter.setFont(titleFont);
        painter.setPen(Qt::black);
        // Cut to one line because the constructor reserves a single line for the title.
        const QString title = QFontMetricsF(titleFont).elidedText(title_, Qt::ElideRight, kContentWidth);
        painter.drawText(place(0, y, kContentWidth, lineHeight(titleFont)), start() | Qt::AlignVCenter, title);
        y += lineHeight(titleFont) + 8;
        painter.fillRect(QRectF(kMarginX, y, kContentWidth, 1), kRule);
    }

    void paintFooter(QPainter& painter, int number) const {
        const QFont font = printFont(8);
        painter.setFont(font);
        painter.setPen(kGreyText);
        const double h = lineHeight(font);
        const QString text = QStringLiteral("Page %1 of %2").arg(number).arg(pageCount());
        // Built without place(), so the page number sits at the right in both directions.
        painter.drawText(QRectF(kMarginX, kPageHeight - kMarginY - h, kContentWidth, h),
                         Qt::AlignRight | Qt::AlignVCenter, text);
    }

    QString title_;
    QDateTime time_;
    bool rtl_;
    double headerHeight_ = 0;
    double bodyTop_ = 0;
    double bodyBottom_ = 0;
    // Distance from the top of the paper, not from the top of the body.
    double y_ = 0;
    // One list per page, in painting order: later operations cover earlier ones.
    std::vector<std::vector<Op>> pages_;
};

// Places the text as one block that is never split: if it does not fit, all of it moves to the
// next page.
void layoutText(PageLayout& layout, const QString& text, const QFont& font, const QColor& color) {
    const double h = wrappedHeight(font, kContentWidth, text);
    layout.ensure(h);
    const QRectF rect = layout.place(0, layout.y(), kContentWidth, h);
    const int flags = static_cast<int>(layout.start() | Qt::AlignTop) | Qt::TextWordWrap;
    // Captures copies, as these locals are gone by the time the page is painted.
    layout.add([rect, text, font, color, flags](QPainter& p) {
        p.setFont(font);
        p.setPen(color);
        p.drawText(rect, flags, text);
    });
    layout.advance(h);
}

void layoutCards(PageLayout& layout, const PrintableSummaryCards& cards) {
    constexpr double cardWidth = 130;
    constexpr double padding = 8;
    constexpr double gapX = 14;
    constexpr double gapY = 10;
    const QFont labelFont = printFont(7);
    const QFont valueFont = printFont(13, true);
    // Must match the offsets used in the closure below: padding, label, 3, value, padding.
    const double cardHeight = padding + lineHeight(labelFont) + 3 + lineHeight(valueFont) + padding;
    // The last card needs no gap after it, so one gap is added to the width: (531.28 + 14) / (130
    // + 14) = 3.79, which gives 3 cards a line. Seven cards fill lines of 3, 3 and 1.
    const int perLine = std::max(1, static_cast<int>((kContentWidth + gapX) / (cardWidth + gapX)));
    const int count = static_cast<int>(cards.cards.size());
    for (int start = 0; start < count; start += perLine) {
        if (start > 0) layout.advance(gapY);
        // If this starts a page, the cursor is reset and the gap just added is dropped, so the
        // line begins at the top of the body.
        layout.ensure(cardHeight);
        for (int i = start; i < std::min(count, start + perLine); ++i) {
            const QRectF box = layout.place((i - start) * (cardWidth + gapX), layout.y(), cardWidth, cardHeight);
            const QString label = cards.cards[i].first.toUpper();
            const QString value = cards.cards[i].second;
            const Qt::Alignment align = layout.start() | Qt::AlignVCenter;
            layout.add([=](QPainter& p) {
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QPen(kGrid, 0.75));
                p.setBrush(Qt::NoBrush);
                // Inset by half the 0.75 pen width, which keeps the outline inside the box.
                p.drawRoundedRect(box.adjusted(0.375, 0.375, -0.375, -0.375), 3, 3);
                const QRectF inner = box.adjusted(padding, padding, -padding, -padding);
                p.setFont(labelFont);
                p.setPen(kGreyText);
                const double lh = lineHeight(labelFont);
                p.drawText(QRectF(inner.left(), inner.top(), inner.width(), lh), static_cast<int>(align),
                           QFontMetricsF(labelFont).elidedText(label, Qt::ElideRight, inner.width()));
                p.setFont(valueFont);
                p.setPen(Qt::black);
                p.drawText(QRectF(inner.left(), inner.top() + lh + 3, inner.width(), lineHeight(valueFont)),
                           static_cast<int>(align),
                           QFontMetricsF(valueFont).elidedText(value, Qt::ElideRight, inner.width()));
            });
        }
        layout.advance(cardHeight);
    }
}

// The headers set the column count: extra cells in a row are ignored and missing ones are drawn
// blank.
void layoutTable(PageLayout& layout, const PrintableTable& table) {
    constexpr double padX = 4;
    constexpr double padY = 3;
    const QFont titleFont = printFont(12, true);
    const QFont headFont = printFont(8, true);
    const QFont cellFont = printFont(8);
    const int columns = static_cast<int>(table.headers.size());

    // Column widths in proportion to their widest text, together the content width.
    std::vector<double> widths(columns, 1);
    if (columns > 0) {
        const QFontMetricsF head(headFont);
        const QFontMetricsF cell(cellFont);
        double total = 0;
        for (int c = 0; c < columns; ++c) {
            double w = head.horizontalAdvance(table.headers[c]);
            for (const QStringList& row : table.rows) {
                if (c < row.size()) w = std::max(w, cell.horizontalAdvance(row[c]));
            }
            // Padding on both sides plus 1 point of slack; it also keeps total above zero when
            // every text is empty.
            widths[c] = w + 2 * padX + 1;
            total += widths[c];
        }
        // Natural widths of 50 and 100 become 177.09 and 354.19. When the total exceeds the
        // content width the columns shrink instead, and their texts wrap.
        for (double& w : widths) w = w * kContentWidth / total;
    }
    // The tallest wrapped cell sets the height. It measures at the column width less padding, the
    // same width drawRow() gives the text.
    const auto rowHeight = [&](const QStringList& texts, const QFont& font) {
        double h = lineHeight(font);
        for (int c = 0; c < columns; ++c) {
            if (c < texts.size()) h = std::max(h, wrappedHeight(font, widths[c] - 2 * padX, texts[c]));
        }
        return h + 2 * padY;
    };
    const double headerHeight = rowHeight(table.headers, headFont);

    // Does not check for room, so callers run ensure() first. The cells share one y, and the
    // cursor moves down only after the last of them.
    const auto drawRow = [&](const QStringList& texts, double height, bool header) {
        double x = 0;
        for (int c = 0; c < columns; ++c) {
            const QRectF cellRect = layout.place(x, layout.y(), widths[c], height);
            const QString text = c < texts.size() ? texts[c] : QString();
            const Qt::Alignment align =
                header ? Qt::AlignCenter : (layout.start() | Qt::AlignVCenter);
            layout.add([=](QPainter& p) {
                // Filled first, so the white header text lands on top of it.
                if (header) p.fillRect(cellRect, kHeading);
                p.setFont(header ? headFont : cellFont);
                p.setPen(header ? Qt::white : Qt::black);
                p.drawText(cellRect.adjusted(padX, padY, -padX, -padY),
                           static_cast<int>(align) | Qt::TextWordWrap, text);
                if (!header) {
                    p.fillRect(QRectF(cellRect.left(), cellRect.bottom() - 0.5, cellRect.width(), 0.5), kRowRule);
                }
                // A card painted earlier leaves antialiasing on in the shared painter, so it is
                // switched off before the thin grid lines.
                p.setRenderHint(QPainter::Antialiasing, false);
                p.setPen(QPen(kGrid, 0.5));
                p.setBrush(Qt::NoBrush);
                p.drawRect(cellRect);
            });
            x += widths[c];
        }
        layout.advance(height);
    };

    const double titleHeight = lineHeight(titleFont);
    // Without rows the title only has to stay with the header row.
    const double firstRow = table.rows.empty() ? 0 : rowHeight(table.rows.front(), cellFont);
    // The title, the header row and the first row stay together.
    layout.ensure(titleHeight + 6 + headerHeight + firstRow);
    layoutText(layout, table.title, titleFont, Qt::black);
    layout.advance(6);
    // A table without headers prints its title alone.
    if (columns == 0) return;
    drawRow(table.headers, headerHeight, true);
    for (const QStringList& row : table.rows) {
        const double h = rowHeight(row, cellFont);
        // The header row is repeated only when this row opened a new page.
        if (layout.ensure(h)) drawRow(table.headers, headerHeight, true);
        drawRow(row, h, false);
    }
}

// Sections print in their given order. A null section or one of another type is skipped without
// adding the 18 point gap.
void layoutReport(PageLayout& layout, const PrintableReport& report) {
    layoutText(layout, report.subtitle, printFont(10), kSubtitle);
    layout.advance(14);
    for (const auto& section : report.sections) {
        if (const auto* cards = dynamic_cast<const PrintableSummaryCards*>(section.get())) {
            layoutCards(layout, *cards);
        } else if (const auto* table = dynamic_cast<const PrintableTable*>(section.get())) {
            layoutTable(layout, *table);
        } else {
            continue;
        }
        layout.advance(18);
    }
}

}  // namespace

// text() runs while the object is still being built, so any member it reads must be declared
// before what_.
PrintingNotAvailableException::PrintingNotAvailableException(QString message)
    : message_(std::move(message)), what_(text().toStdString()) {}

void ReportPrintService::setDialogOverride(DialogOverride override) { dialogOverride() = std::move(override); }

// Shown in local time on a 24-hour clock, such as 2024-03-05 09:07.
QString ReportPrintService::formatDateTime(const QDateTime& time) {
    const QDateTime local = time.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

// Returns the number of pages. The layout is complete before the painter opens the device.
int ReportPrintService::render(QPagedPaintDevice& device, const PrintableReport& report, const QDateTime& generatedAt,
                               bool rightToLeft) {
    PageLayout layout(report.title, generatedAt, rightToLeft);
    layoutReport(layout, report);
    QPainter painter;
    if (!painter.begin(&device)) throw PrintingNotAvailableException(QStringLiteral("the page could not be opened"));
    // A 72 dpi device gives 1 and a 1200 dpi printer about 16.67. The horizontal resolution serves
    // both axes.
    const double scale = device.logicalDpiX() / 72.0;
    painter.setLayoutDirection(Qt::LeftToRight);
    for (int page = 0; page < layout.pageCount(); ++page) {
        // begin() already provides the first page, so a new one is requested only from the second
        // on.
        if (page > 0 && !device.newPage()) {
            painter.end();
            throw PrintingNotAvailableException(QStringLiteral("a new page could not be started"));
        }
        // The painter keeps its transform across pages; without the reset each page would be
        // scaled on top of the one before.
        painter.resetTransform();
        painter.scale(scale, scale);
        layout.paint(painter, page);
    }
    if (!painter.end()) throw PrintingNotAvailableException(QStringLiteral("the document could not be finished"));
    return layout.pageCount();
}

int ReportPrintService::writePdf(const PrintableReport& report, const QString& path, const QDateTime& generatedAt,
                                 bool rightToLeft) {
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("Ambrel"));
    // The margins are zero because the layout's own coordinates start at the corner of the paper
    // and include them.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    return render(writer, report, generatedAt, rightToLeft);
}

// Returns false on a cancel and true once the job has been rendered. The report is taken by value
// so that it survives the wait for the dialog.
QCoro::Task<bool> ReportPrintService::printReport(QWidget* parent, PrintableReport report) {
    // Taken once: every page header shows the moment printing started.
    const QDateTime generatedAt = QDateTime::currentDateTime();
    // Read before the wait, so parent is not needed afterwards; without a parent the text runs
    // left to right.
    const bool rtl = parent ? parent->layoutDirection() == Qt::RightToLeft : false;
    try {
        if (dialogOverride()) {
            const std::optional<QString> path = dialogOverride()();
            if (!path) co_return false;
            writePdf(report, *path, generatedAt, rtl);
            co_return true;
        }
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setDocName(QStringLiteral("Document"));
        printer->setPageSize(QPageSize(QPageSize::A4));
        // Puts the origin at the paper's corner, where the layout expects it, instead of at the
        // printable area.
        printer->setFullPage(true);
        // The dialog works on this printer object, which the coroutine keeps alive while it waits.
        QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), parent);
        dialog->open();
        const int code = co_await qCoro(dialog.data(), &QDialog::finished);
        if (dialog) dialog->deleteLater();
        if (code != QDialog::Accepted) co_return false;
        if (!printer->isValid()) throw PrintingNotAvailableException(QStringLiteral("no printer is available"));
        // The job receives the A4 layout whatever paper the dialog chose.
        render(*printer, report, generatedAt, rtl);
        co_return true;
    } catch (const PrintingNotAvailableException& e) {
        // A message that already has the prefix passes unchanged, so it is not added twice. Others
        // gain it, as in "Printing is not available on this device: no printer is available".
        if (e.message().startsWith(QLatin1String("Printing is not available"))) throw;
        throw PrintingNotAvailableException(QStringLiteral("Printing is not available on this device: ") + e.message());
    } catch (const std::exception& e) {
        throw PrintingNotAvailableException(QStringLiteral("Printing is not available on this device: ") +
                                            QString::fromUtf8(e.what()));
    }
}

}  // namespace reports
