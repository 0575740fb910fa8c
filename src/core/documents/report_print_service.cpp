#include "core/documents/report_print_service.h"

#include "core/documents/document_files.h"
#include "core/documents/document_texts.h"
#include "core/documents/pdf_typed_text.h"
#include "core/documents/report_export_service.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/state/effective_settings.h"
#include "core/widgets/picture_reader.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>
#include <QTextOption>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

using PdfTypedText::documentFont;

// Everything is laid out in points on an A4 page.
constexpr double kPageWidth = 595.28;
constexpr double kPageHeight = 841.89;
constexpr double kMarginX = 32;
constexpr double kMarginY = 28;
constexpr double kContentWidth = kPageWidth - 2 * kMarginX;

const QColor kHeading(0x37, 0x47, 0x4F);
const QColor kGreyText(0x75, 0x75, 0x75);
const QColor kSubtitle(0x61, 0x61, 0x61);
const QColor kRule(0xBD, 0xBD, 0xBD);
const QColor kGrid(0xE0, 0xE0, 0xE0);
const QColor kRowRule(0xEE, 0xEE, 0xEE);

ReportPrintService::DialogOverride& dialogOverride() {
    static ReportPrintService::DialogOverride instance;
    return instance;
}

double lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

// Each text runs in the direction of its first strong letter, so an Arabic label keeps its
// brackets and blanks where they were typed, and a date stays a date in a mirrored page.
QTextOption textOption(const QString& text, Qt::Alignment align, bool wrap) {
    QTextOption option(align | Qt::AlignAbsolute);
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return option;
}

double wrappedHeight(const QFont& font, double width, const QString& text) {
    if (text.isEmpty()) return lineHeight(font);
    QTextLayout layout(text, font);
    layout.setTextOption(textOption(text, Qt::AlignLeft, true));
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    return std::max(height, lineHeight(font));
}

void drawText(QPainter& p, const QRectF& rect, const QString& text, Qt::Alignment align, bool wrap = false) {
    p.drawText(rect, text, textOption(text, align, wrap));
}

// The width of a text on one line as it is drawn; an Arabic one is laid out to be measured.
double textWidth(const QFont& font, const QString& text) {
    const bool latin = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x0590; });
    return latin ? QFontMetricsF(font).horizontalAdvance(text) : PdfTypedText::drawnWidth(font, text);
}

using Op = std::function<void(QPainter&)>;

struct Header {
    QString store;
    QString details;  // address, phone and tax number on one line
    QImage logo;
    QString printed;
    QString title;
    QString period;
};

// The logo's box at the header's start: at most this tall and wide, never enlarged.
constexpr double kLogoHeight = 40;
constexpr double kLogoWidth = 120;

QSizeF logoSize(const QImage& logo) {
    if (logo.isNull()) return {};
    const QSizeF natural(logo.size());
    if (natural.width() <= kLogoWidth && natural.height() <= kLogoHeight) return natural;
    return natural.scaled(QSizeF(kLogoWidth, kLogoHeight), Qt::KeepAspectRatio);
}

// The store's line of the header: its name with, beneath, its details; the logo beside both.
double storeBlockHeight(const Header& header) {
    double text = std::max(lineHeight(documentFont(13, true)), lineHeight(documentFont(9)));
    if (!header.details.isEmpty()) text += lineHeight(documentFont(9)) + 2;
    return std::max(text, logoSize(header.logo).height());
}

class PageLayout {
public:
    PageLayout(Header header, bool rtl) : header_(std::move(header)), rtl_(rtl) {
        headerHeight_ = storeBlockHeight(header_) + 6 + lineHeight(documentFont(20, true)) + 8 + 1;
        if (!header_.period.isEmpty()) headerHeight_ += lineHeight(documentFont(10)) + 2;
        bodyTop_ = kMarginY + headerHeight_ + 14;
        bodyBottom_ = kPageHeight - kMarginY - lineHeight(documentFont(8)) - 10;
        newPage();
    }

    double y() const { return y_; }
    void advance(double dy) { y_ += dy; }
    double remaining() const { return bodyBottom_ - y_; }
    bool atTop() const { return y_ <= bodyTop_ + 0.01; }
    // Starts a new page unless the block fits here or the page is still empty.
    bool ensure(double height) {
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
        return rtl_ ? QRectF(kPageWidth - kMarginX - x - w, y, w, h) : QRectF(kMarginX + x, y, w, h);
    }
    Qt::Alignment start() const { return rtl_ ? Qt::AlignRight : Qt::AlignLeft; }
    Qt::Alignment end() const { return rtl_ ? Qt::AlignLeft : Qt::AlignRight; }
    void add(Op op) { pages_.back().push_back(std::move(op)); }
    int pageCount() const { return static_cast<int>(pages_.size()); }

    void paint(QPainter& painter, int page) const {
        paintHeader(painter);
        for (const Op& op : pages_[page]) op(painter);
        paintFooter(painter, page + 1);
    }

private:
    void paintHeader(QPainter& painter) const {
        const QFont store = documentFont(13, true);
        const QFont time = documentFont(9);
        const double line = std::max(lineHeight(store), lineHeight(time));
        double y = kMarginY;
        const double timeWidth = std::min(kContentWidth / 2, textWidth(time, header_.printed) + 2);
        painter.setFont(time);
        painter.setPen(kGreyText);
        drawText(painter, place(0, y, kContentWidth, line), header_.printed, end() | Qt::AlignVCenter);
        double indent = 0;
        if (!header_.logo.isNull()) {
            const QSizeF size = logoSize(header_.logo);
            painter.drawImage(place(0, y, size.width(), size.height()), header_.logo);
            indent = size.width() + 10;
        }
        painter.setFont(store);
        painter.setPen(kHeading);
        const double storeWidth = kContentWidth - timeWidth - 12 - indent;
        drawText(painter, place(indent, y, storeWidth, line),
                 QFontMetricsF(store).elidedText(header_.store, Qt::ElideRight, storeWidth),
                 start() | Qt::AlignVCenter);
        if (!header_.details.isEmpty()) {
            const QFont detailsFont = documentFont(9);
            const double detailsWidth = kContentWidth - indent;
            painter.setFont(detailsFont);
            painter.setPen(kSubtitle);
            // The page's direction: each detail is isolated and keeps its own.
            QTextOption option(start() | Qt::AlignVCenter | Qt::AlignAbsolute);
            option.setTextDirection(rtl_ ? Qt::RightToLeft : Qt::LeftToRight);
            option.setWrapMode(QTextOption::NoWrap);
            painter.drawText(place(indent, y + line + 2, detailsWidth, lineHeight(detailsFont)),
                             QFontMetricsF(detailsFont).elidedText(header_.details, Qt::ElideRight, detailsWidth),
                             option);
        }
        y += storeBlockHeight(header_) + 6;
        const QFont titleFont = documentFont(20, true);
        painter.setFont(titleFont);
        painter.setPen(Qt::black);
        const QString title = QFontMetricsF(titleFont).elidedText(header_.title, Qt::ElideRight, kContentWidth);
        drawText(painter, place(0, y, kContentWidth, lineHeight(titleFont)), title, start() | Qt::AlignVCenter);
        y += lineHeight(titleFont);
        if (!header_.period.isEmpty()) {
            const QFont periodFont = documentFont(10);
            painter.setFont(periodFont);
            painter.setPen(kSubtitle);
            y += 2;
            drawText(painter, place(0, y, kContentWidth, lineHeight(periodFont)), header_.period,
                     start() | Qt::AlignVCenter);
            y += lineHeight(periodFont);
        }
        y += 8;
        painter.fillRect(QRectF(kMarginX, y, kContentWidth, 1), kRule);
    }

    void paintFooter(QPainter& painter, int number) const {
        const QFont font = documentFont(8);
        painter.setFont(font);
        painter.setPen(kGreyText);
        const double h = lineHeight(font);
        const QString text =
            trKey("documents.pageOf", {{QStringLiteral("page"), number}, {QStringLiteral("count"), pageCount()}});
        drawText(painter, QRectF(kMarginX, kPageHeight - kMarginY - h, kContentWidth, h), text,
                 end() | Qt::AlignVCenter);
    }

    Header header_;
    bool rtl_;
    double headerHeight_ = 0;
    double bodyTop_ = 0;
    double bodyBottom_ = 0;
    double y_ = 0;
    std::vector<std::vector<Op>> pages_;
};

void layoutText(PageLayout& layout, const QString& text, const QFont& font, const QColor& color) {
    const double h = wrappedHeight(font, kContentWidth, text);
    layout.ensure(h);
    const QRectF rect = layout.place(0, layout.y(), kContentWidth, h);
    const Qt::Alignment align = layout.start() | Qt::AlignTop;
    layout.add([rect, text, font, color, align](QPainter& p) {
        p.setFont(font);
        p.setPen(color);
        drawText(p, rect, text, align, true);
    });
    layout.advance(h);
}

void layoutCards(PageLayout& layout, const PrintableSummaryCards& cards) {
    constexpr double cardWidth = 130;
    constexpr double padding = 8;
    constexpr double gapX = 14;
    constexpr double gapY = 10;
    const QFont labelFont = documentFont(7);
    const QFont valueFont = documentFont(13, true);
    const double cardHeight = padding + lineHeight(labelFont) + 3 + lineHeight(valueFont) + padding;
    const int perLine = std::max(1, static_cast<int>((kContentWidth + gapX) / (cardWidth + gapX)));
    const int count = static_cast<int>(cards.cards.size());
    for (int start = 0; start < count; start += perLine) {
        if (start > 0) layout.advance(gapY);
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
                p.drawRoundedRect(box.adjusted(0.375, 0.375, -0.375, -0.375), 3, 3);
                const QRectF inner = box.adjusted(padding, padding, -padding, -padding);
                p.setFont(labelFont);
                p.setPen(kGreyText);
                const double lh = lineHeight(labelFont);
                drawText(p, QRectF(inner.left(), inner.top(), inner.width(), lh),
                         QFontMetricsF(labelFont).elidedText(label, Qt::ElideRight, inner.width()), align);
                p.setFont(valueFont);
                p.setPen(Qt::black);
                drawText(p, QRectF(inner.left(), inner.top() + lh + 3, inner.width(), lineHeight(valueFont)),
                         QFontMetricsF(valueFont).elidedText(value, Qt::ElideRight, inner.width()), align);
            });
        }
        layout.advance(cardHeight);
    }
}

void layoutDetails(PageLayout& layout, const PrintableDetails& details) {
    const QFont labelFont = documentFont(9, true);
    const QFont valueFont = documentFont(9);
    double labelWidth = 0;
    for (const auto& field : details.fields) labelWidth = std::max(labelWidth, textWidth(labelFont, field.first));
    labelWidth = std::min(labelWidth + 10, kContentWidth / 3);
    const double valueWidth = kContentWidth - labelWidth;
    for (const auto& [label, value] : details.fields) {
        const double h =
            std::max(wrappedHeight(labelFont, labelWidth - 10, label), wrappedHeight(valueFont, valueWidth, value)) + 4;
        layout.ensure(h);
        const QRectF labelRect = layout.place(0, layout.y(), labelWidth - 10, h);
        const QRectF valueRect = layout.place(labelWidth, layout.y(), valueWidth, h);
        const Qt::Alignment align = layout.start() | Qt::AlignTop;
        layout.add([=](QPainter& p) {
            p.setFont(labelFont);
            p.setPen(kGreyText);
            drawText(p, labelRect, label, align, true);
            p.setFont(valueFont);
            p.setPen(Qt::black);
            drawText(p, valueRect, value, align, true);
        });
        layout.advance(h);
    }
}

void layoutSignatures(PageLayout& layout, const PrintableSignatures& signatures) {
    const QFont font = documentFont(9);
    const int count = static_cast<int>(signatures.labels.size());
    if (count == 0) return;
    constexpr double gap = 40;
    const double width = std::min(200.0, (kContentWidth - gap * (count - 1)) / count);
    const double height = 36 + lineHeight(font);
    layout.advance(12);
    layout.ensure(height);
    for (int i = 0; i < count; ++i) {
        const QRectF box = layout.place(i * (width + gap), layout.y(), width, height);
        const QString label = signatures.labels[i];
        const Qt::Alignment align = layout.start() | Qt::AlignTop;
        layout.add([=](QPainter& p) {
            p.fillRect(QRectF(box.left(), box.top() + 30, box.width(), 0.75), Qt::black);
            p.setFont(font);
            p.setPen(kGreyText);
            drawText(p, QRectF(box.left(), box.top() + 34, box.width(), lineHeight(font)), label, align);
        });
    }
    layout.advance(height);
}

// Stored values are laid out as the words they read as.
ColumnKind kindAt(const PrintableTable& table, int column) {
    const ColumnKind kind = column < static_cast<int>(table.kinds.size()) ? table.kinds[column] : ColumnKind::text;
    return kind == ColumnKind::value ? ColumnKind::text : kind;
}

// The table as the reader reads it: stored values in the reader's language.
PrintableTable readerTable(const PrintableTable& table) {
    PrintableTable shown = table;
    for (int c = 0; c < static_cast<int>(table.kinds.size()); ++c) {
        if (table.kinds[c] != ColumnKind::value) continue;
        for (QStringList& row : shown.rows) {
            if (c < row.size()) row[c] = Documents::valueText(row[c]);
        }
    }
    return shown;
}

// Widths that fit the content: every column takes what its widest text needs; when that is
// too much, ids give up width down to a cap and text columns share what is left (and wrap);
// what remains over is shared out by need.
std::vector<double> columnWidths(const PrintableTable& table, const QFont& headFont, const QFont& cellFont,
                                 double padX) {
    const int columns = static_cast<int>(table.headers.size());
    std::vector<double> need(columns, 0);
    std::vector<double> least(columns, 0);
    for (int c = 0; c < columns; ++c) {
        double widest = 0;
        double longestWord = 0;
        const bool text = kindAt(table, c) == ColumnKind::text;
        for (const QStringList& row : table.rows) {
            if (c >= row.size()) continue;
            widest = std::max(widest, textWidth(cellFont, row[c]));
            if (!text) continue;
            for (const QString& word : row[c].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                longestWord = std::max(longestWord, textWidth(cellFont, word));
            }
        }
        // a header may wrap between its words, never inside one
        double headerWord = 0;
        for (const QString& word : table.headers[c].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            headerWord = std::max(headerWord, textWidth(headFont, word));
        }
        const double header = textWidth(headFont, table.headers[c]);
        need[c] = std::max(widest, header) + 2 * padX + 1;
        switch (kindAt(table, c)) {
        case ColumnKind::number:
        case ColumnKind::date: least[c] = std::max(widest, headerWord) + 2 * padX + 1; break;
        case ColumnKind::id: least[c] = std::min(std::max(widest, headerWord), 90.0) + 2 * padX + 1; break;
        // words stay whole unless one is very long
        case ColumnKind::text:
        case ColumnKind::value:
            least[c] = std::max({headerWord, std::min(longestWord, 80.0), 30.0}) + 2 * padX + 1;
            break;
        }
        least[c] = std::min(least[c], need[c]);
    }
    std::vector<double> widths = need;
    const double total = std::accumulate(need.begin(), need.end(), 0.0);
    if (total <= kContentWidth) {
        const double extra = total > 0 ? (kContentWidth - total) / total : 0;
        for (double& w : widths) w += w * extra;
        return widths;
    }
    const double floor = std::accumulate(least.begin(), least.end(), 0.0);
    if (floor >= kContentWidth) {
        // Figures and dates keep the width of their longest value and header word; the
        // columns that wrap or shorten anywhere share what is left.
        double kept = 0;
        for (int c = 0; c < columns; ++c) {
            const ColumnKind kind = kindAt(table, c);
            if (kind == ColumnKind::number || kind == ColumnKind::date) kept += least[c];
        }
        const double share = floor > kept && kept < kContentWidth ? (kContentWidth - kept) / (floor - kept) : 0;
        for (int c = 0; c < columns; ++c) {
            const ColumnKind kind = kindAt(table, c);
            const bool keeps = kind == ColumnKind::number || kind == ColumnKind::date;
            widths[c] = share > 0 ? (keeps ? least[c] : least[c] * share) : least[c] * kContentWidth / floor;
        }
        return widths;
    }
    // Each column gives up the same share of what it could give.
    const double give = (total - kContentWidth) / (total - floor);
    for (int c = 0; c < columns; ++c) widths[c] = need[c] - (need[c] - least[c]) * give;
    return widths;
}

void layoutTable(PageLayout& layout, const PrintableTable& given) {
    const PrintableTable table = readerTable(given);
    constexpr double padX = 4;
    constexpr double padY = 3;
    const QFont titleFont = documentFont(12, true);
    const QFont headFont = documentFont(8, true);
    const QFont cellFont = documentFont(8);
    const int columns = static_cast<int>(table.headers.size());
    const std::vector<double> widths = columnWidths(table, headFont, cellFont, padX);

    const auto cellText = [&](const QStringList& texts, int c, bool header) {
        const QString text = c < texts.size() ? texts[c] : QString();
        if (header || kindAt(table, c) != ColumnKind::id) return text;
        return QFontMetricsF(cellFont).elidedText(text, Qt::ElideMiddle, widths[c] - 2 * padX);
    };
    const auto wraps = [&](int c, bool header) { return header || kindAt(table, c) == ColumnKind::text; };
    const auto rowHeight = [&](const QStringList& texts, bool header) {
        const QFont& font = header ? headFont : cellFont;
        double h = lineHeight(font);
        for (int c = 0; c < columns; ++c) {
            if (wraps(c, header))
                h = std::max(h, wrappedHeight(font, widths[c] - 2 * padX, cellText(texts, c, header)));
        }
        return h + 2 * padY;
    };
    const double headerHeight = rowHeight(table.headers, true);

    const auto drawRow = [&](const QStringList& texts, double height, bool header) {
        double x = 0;
        for (int c = 0; c < columns; ++c) {
            const QRectF cellRect = layout.place(x, layout.y(), widths[c], height);
            const QString text = cellText(texts, c, header);
            Qt::Alignment align = layout.start();
            if (header) align = Qt::AlignHCenter;
            // Figures are written left to right in either language: at the right their decimal
            // points line up, in a right-to-left table too.
            else if (kindAt(table, c) == ColumnKind::number)
                align = Qt::AlignRight;
            align |= Qt::AlignVCenter;
            const bool wrap = wraps(c, header);
            layout.add([=](QPainter& p) {
                if (header) p.fillRect(cellRect, kHeading);
                p.setFont(header ? headFont : cellFont);
                p.setPen(header ? Qt::white : Qt::black);
                drawText(p, cellRect.adjusted(padX, padY, -padX, -padY), text, align, wrap);
                if (!header) {
                    p.fillRect(QRectF(cellRect.left(), cellRect.bottom() - 0.5, cellRect.width(), 0.5), kRowRule);
                }
                p.setRenderHint(QPainter::Antialiasing, false);
                p.setPen(QPen(kGrid, 0.5));
                p.setBrush(Qt::NoBrush);
                p.drawRect(cellRect);
            });
            x += widths[c];
        }
        layout.advance(height);
    };

    const double titleHeight = table.title.isEmpty() ? 0 : lineHeight(titleFont) + 6;
    const double firstRow = table.rows.empty() ? 0 : rowHeight(table.rows.front(), false);
    // The title, the header row and the first row stay together.
    layout.ensure(titleHeight + headerHeight + firstRow);
    if (!table.title.isEmpty()) {
        layoutText(layout, table.title, titleFont, Qt::black);
        layout.advance(6);
    }
    if (columns == 0) return;
    drawRow(table.headers, headerHeight, true);
    for (const QStringList& row : table.rows) {
        const double h = rowHeight(row, false);
        if (layout.ensure(h)) drawRow(table.headers, headerHeight, true);
        drawRow(row, h, false);
    }
}

void layoutReport(PageLayout& layout, const PrintableReport& report) {
    if (!report.subtitle.isEmpty()) {
        layoutText(layout, report.subtitle, documentFont(10), kSubtitle);
        layout.advance(14);
    }
    for (const auto& section : report.sections) {
        if (const auto* cards = dynamic_cast<const PrintableSummaryCards*>(section.get())) {
            layoutCards(layout, *cards);
        } else if (const auto* table = dynamic_cast<const PrintableTable*>(section.get())) {
            layoutTable(layout, *table);
        } else if (const auto* details = dynamic_cast<const PrintableDetails*>(section.get())) {
            layoutDetails(layout, *details);
        } else if (const auto* signatures = dynamic_cast<const PrintableSignatures*>(section.get())) {
            layoutSignatures(layout, *signatures);
        } else {
            continue;
        }
        layout.advance(18);
    }
}

}  // namespace

PrintingNotAvailableException::PrintingNotAvailableException(QString message)
    : message_(std::move(message)), what_(text().toStdString()) {}

QString PrintableReport::documentName() const {
    return period.isEmpty() ? title : title + QStringLiteral(" ") + period;
}

QCoro::Task<PrintableReport> ReportPrintService::withStoreDetails(PrintableReport report) {
    const std::shared_ptr<const EffectiveSettingsValues> saved = EffectiveSettings::snapshot();
    const EffectiveSettingsValues& store = *saved;
    if (report.storeName.isEmpty()) report.storeName = store.storeName.trimmed();
    if (report.storeAddress.isEmpty()) report.storeAddress = store.storeAddress;
    if (report.storePhone.isEmpty()) report.storePhone = store.storePhone;
    if (report.storeTaxNumber.isEmpty()) report.storeTaxNumber = store.storeTaxNumber;
    if (report.logo.isNull() && store.logoPath && !store.logoPath->isEmpty()) {
        const QString path = *store.logoPath;
        // A document header needs no more than a small picture.
        auto reading = QtConcurrent::run([path] { return readPictureWithin(path, 480); });
        report.logo = co_await reading;
    }
    co_return report;
}

void ReportPrintService::setDialogOverride(DialogOverride override) { dialogOverride() = std::move(override); }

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

QString ReportPrintService::formatPeriod(const QDate& from, const QDate& to) {
    if (!from.isValid() || !to.isValid() || from == to) {
        return DateTimeFormat::date(from.isValid() ? from : to);
    }
    return DateTimeFormat::date(from) + QStringLiteral(" – ") + DateTimeFormat::date(to);
}

int ReportPrintService::render(QPagedPaintDevice& device, const PrintableReport& report, const QDateTime& generatedAt,
                               bool rightToLeft) {
    Header header;
    header.store = report.storeName.isEmpty() ? trKey("documents.store") : report.storeName;
    // Typed values read as typed in a page of either direction (a phone number's groups).
    const auto isolated = [](const QString& text) { return QChar(0x2068) + text.simplified() + QChar(0x2069); };
    QStringList details;
    if (!report.storeAddress.trimmed().isEmpty()) details << isolated(report.storeAddress);
    if (!report.storePhone.trimmed().isEmpty())
        details << isolated(trKey("receipt.phone", {{QStringLiteral("phone"), isolated(report.storePhone)}}));
    if (!report.storeTaxNumber.trimmed().isEmpty())
        details << isolated(trKey("receipt.taxNumber", {{QStringLiteral("number"), isolated(report.storeTaxNumber)}}));
    header.details = details.join(QStringLiteral("  ·  "));
    header.logo = report.logo;
    header.printed = trKey("documents.printedAt", {{QStringLiteral("time"), DateTimeFormat::dateTime(generatedAt)}});
    header.title = report.title;
    header.period = report.period;
    PageLayout layout(std::move(header), rightToLeft);
    layoutReport(layout, report);
    QPainter painter;
    if (!painter.begin(&device)) throw PrintingNotAvailableException(QStringLiteral("the page could not be opened"));
    const double scale = device.logicalDpiX() / 72.0;
    painter.setLayoutDirection(Qt::LeftToRight);
    for (int page = 0; page < layout.pageCount(); ++page) {
        if (page > 0 && !device.newPage()) {
            painter.end();
            throw PrintingNotAvailableException(QStringLiteral("a new page could not be started"));
        }
        painter.resetTransform();
        painter.scale(scale, scale);
        layout.paint(painter, page);
    }
    if (!painter.end()) throw PrintingNotAvailableException(QStringLiteral("the document could not be finished"));
    return layout.pageCount();
}

int ReportPrintService::writePdf(const PrintableReport& report, const QString& path, const QDateTime& generatedAt,
                                 bool rightToLeft) {
    int pages = 0;
    {
        QPdfWriter writer(path);
        writer.setResolution(72);
        writer.setTitle(report.documentName());
        writer.setCreator(QStringLiteral("Ambrel"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        pages = render(writer, report, generatedAt, rightToLeft);
    }
    if (!PdfTypedText::restore(path)) {
        throw PrintingNotAvailableException(QStringLiteral("the document could not be finished"));
    }
    return pages;
}

QCoro::Task<bool> ReportPrintService::exportPdf(QWidget* parent, QString baseName, PrintableReport report) {
    const QDateTime generatedAt = QDateTime::currentDateTime();
    const bool rtl = parent ? parent->layoutDirection() == Qt::RightToLeft : false;
    auto naming = withStoreDetails(std::move(report));
    PrintableReport named = co_await std::move(naming);
    auto work = [named = std::move(named), generatedAt, rtl](const QString& part) {
        try {
            writePdf(named, part, generatedAt, rtl);
        } catch (const PrintingNotAvailableException& e) {
            throw ReportExportError(e.message().toStdString());
        }
    };
    auto exporting =
        ReportExportService::exportFile(parent, std::move(baseName), QStringLiteral("pdf"), std::move(work));
    co_return co_await std::move(exporting);
}

QCoro::Task<bool> ReportPrintService::printReport(QWidget* parent, PrintableReport report) {
    QPointer<QWidget> context(parent);
    // Taken once: every page header shows the moment printing started.
    const QDateTime generatedAt = QDateTime::currentDateTime();
    const bool rtl = parent ? parent->layoutDirection() == Qt::RightToLeft : false;
    try {
        auto naming = withStoreDetails(std::move(report));
        report = co_await std::move(naming);
        if (dialogOverride()) {
            const std::optional<QString> path = dialogOverride()();
            if (!path) co_return false;
            writePdf(report, *path, generatedAt, rtl);
            if (context) Documents::showSaved(context, *path);
            co_return true;
        }
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The job's name is also the file name the dialog proposes: a period's "/" would
        // make it a path into folders that do not exist.
        printer->setDocName(Documents::safeFileName(report.documentName()));
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setFullPage(true);
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(
                QDir(Documents::defaultFolder()).filePath(printer->docName() + QStringLiteral(".pdf")));
        }
        QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), context);
        dialog->setObjectName(QStringLiteral("ReportPrintDialog"));
        dialog->open();
        const int code = co_await qCoro(dialog.data(), &QDialog::finished);
        if (dialog) dialog->deleteLater();
        if (code != QDialog::Accepted) co_return false;
        if (!printer->isValid()) throw PrintingNotAvailableException(QStringLiteral("no printer is available"));
        // The job receives the A4 layout whatever paper the dialog chose.
        render(*printer, report, generatedAt, rtl);
        if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
            const QString file = printer->outputFileName();
            PdfTypedText::restore(file);
            if (context) Documents::showSaved(context, file);
        }
        co_return true;
    } catch (const PrintingNotAvailableException& e) {
        if (e.message().startsWith(QLatin1String("Printing is not available"))) throw;
        throw PrintingNotAvailableException(QStringLiteral("Printing is not available on this device: ") + e.message());
    } catch (const std::exception& e) {
        throw PrintingNotAvailableException(QStringLiteral("Printing is not available on this device: ") +
                                            QString::fromUtf8(e.what()));
    }
}
