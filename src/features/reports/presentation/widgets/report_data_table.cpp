#include "features/reports/presentation/widgets/report_data_table.h"

#include "core/admin_auth/admin_protected_value.h"
#include "core/localization/localization.h"
#include "core/theme/material_icons.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "features/reports/presentation/widgets/report_panel.h"
#include "features/reports/presentation/widgets/report_states.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>

#include <QVBoxLayout>
#include <cmath>

namespace reports {

namespace {

// Twelve each side: a report's nine columns fit beside the sidebar of a 1440 wide window.
constexpr int kCellPadX = 12;
constexpr int kCellPadY = 10;
constexpr int kMinColumn = 72;

QFont cellFont(bool bold) {
    QFont font = AppFonts::mono(12, bold ? 700 : 400);
    QStringList families = font.families();
    families.prepend(QStringLiteral("JetBrainsMono"));
    font.setFamilies(families);
    return font;
}

// AppLabel aligns by reading direction; the columns align by physical side.
Qt::Alignment labelAlignment(const QWidget* label, Qt::Alignment align) {
    if (align & Qt::AlignHCenter) return Qt::AlignHCenter;
    const bool right = align & Qt::AlignRight;
    const bool rtl = label->layoutDirection() == Qt::RightToLeft;
    return right != rtl ? Qt::AlignTrailing : Qt::AlignLeading;
}

// A row of cells: fills itself with its style's background, or the hover colour under the
// pointer, draws a bottom rule and the accent bar beside the first cell.
class TableRow : public QWidget {
public:
    TableRow(std::optional<DataRowStyle> style, bool header, QWidget* parent)
        : QWidget(parent), style_(std::move(style)), header_(header) {
        setAttribute(Qt::WA_Hover, !header);
        setMouseTracking(!header);
    }
    QWidget* firstCell = nullptr;
    bool hovered() const { return hovered_; }
    const std::optional<DataRowStyle>& rowStyle() const { return style_; }

protected:
    void enterEvent(QEnterEvent*) override {
        hovered_ = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        hovered_ = false;
        update();
    }
    void paintEvent(QPaintEvent*) override {
        const AppThemeColors& c = ThemeContext::colors(this);
        QPainter painter(this);
        if (header_) {
            painter.fillRect(rect(), c.tableHeading);
        } else if (hovered_) {
            painter.fillRect(rect(), c.tableRowHover);
        } else if (style_) {
            painter.fillRect(rect(), style_->background.resolve(c));
        }
        painter.fillRect(QRect(0, height() - 1, width(), 1), c.panelBorder);
        if (style_ && firstCell) {
            // The accent stands 8 px off the first cell's content, at its leading side.
            const QRect cell = firstCell->geometry();
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            const int x = rtl ? cell.right() - kCellPadX + 8 : cell.left() + kCellPadX - 8 - 2;
            painter.fillRect(QRect(x, cell.top() + 6, 2, cell.height() - 12), style_->accent.resolve(c));
        }
    }

private:
    std::optional<DataRowStyle> style_;
    bool header_;
    bool hovered_ = false;
};

// A header cell: upper-cased small bold label and, on the sorted column, an arrow.
class HeaderCell : public QWidget {
public:
    HeaderCell(const QString& label, Qt::Alignment align, bool tappable, std::optional<bool> arrowAscending,
               std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), tappable_(tappable), onTap_(std::move(onTap)) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(kCellPadX, kCellPadY, kCellPadX, kCellPadY);
        row->setSpacing(4);
        auto* text = new AppLabel(label.toUpper(), AppTextStyles::caption().withSize(11), this);
        text->setColor(&AppThemeColors::onSurfaceVariant);
        text->setToolTipMode(AppLabel::ToolTipMode::none);
        // A label longer than its column's values goes onto a second line, its words whole:
        // measured as the label lays its lines out, since shaped Arabic is wider than the
        // sum of its letters.
        text->setMaxLines(2);
        qreal longest = 0;
        for (const QString& word : text->text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            QTextLayout layout(word, text->textStyle().font);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(1e6);
            longest = qMax(longest, line.naturalTextWidth());
            layout.endLayout();
        }
        text->setMinimumWidth(static_cast<int>(std::ceil(longest)) + 1);
        text_ = text;
        text->setAlignment(labelAlignment(text, align));
        if (align & Qt::AlignRight) row->addStretch();
        if (align & Qt::AlignHCenter) row->addStretch();
        row->addWidget(text);
        if (arrowAscending) {
            auto* arrow = new QWidget(this);
            arrow->setFixedSize(14, 14);
            arrow->setObjectName(*arrowAscending ? QStringLiteral("arrowUp") : QStringLiteral("arrowDown"));
            const bool up = *arrowAscending;
            arrow->installEventFilter(this);
            arrow_ = arrow;
            arrowUp_ = up;
            row->addWidget(arrow);
        }
        if (!(align & Qt::AlignRight)) row->addStretch();
        if (tappable_) setCursor(Qt::PointingHandCursor);
    }
    bool tappable() const { return tappable_; }
    // The least width that shows every word of the label whole, with the arrow and padding.
    int wordsWidth() const {
        // The row's spacing stands beside the label's stretch too.
        const int spacing = layout()->spacing();
        return text_->minimumWidth() + spacing + 2 * kCellPadX + (arrow_ ? 14 + spacing : 0);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == arrow_ && event->type() == QEvent::Paint) {
            QPainter painter(arrow_);
            painter.setRenderHint(QPainter::Antialiasing);
            MaterialIcons::paint(painter, arrow_->rect(),
                                 arrowUp_ ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"),
                                 ThemeContext::colors(this).primary, 14);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (tappable_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
            onTap_();
        }
    }

private:
    bool tappable_;
    std::function<void()> onTap_;
    AppLabel* text_ = nullptr;
    QWidget* arrow_ = nullptr;
    bool arrowUp_ = true;
};

// The one-pixel rule under the title bar.
class Rule : public QWidget {
public:
    explicit Rule(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), ThemeContext::colors(this).panelBorder);
    }
};

void alignLabels(QWidget* content, Qt::Alignment align) {
    if (!content) return;
    QList<AppLabel*> labels = content->findChildren<AppLabel*>();
    if (auto* self = qobject_cast<AppLabel*>(content)) labels.prepend(self);
    for (AppLabel* label : labels) label->setAlignment(labelAlignment(label, align));
}

QWidget* wrapCell(QWidget* content, Qt::Alignment align, QWidget* parent) {
    auto* cell = new QWidget(parent);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(kCellPadX, kCellPadY, kCellPadX, kCellPadY);
    row->setSpacing(0);
    if (align & Qt::AlignRight) row->addStretch();
    if (align & Qt::AlignHCenter) row->addStretch();
    if (content) {
        content->setParent(cell);
        alignLabels(content, align);
        row->addWidget(content);
    }
    if (!(align & Qt::AlignRight)) row->addStretch();
    return cell;
}

}  // namespace

Qt::Alignment reportAlignment(ReportColumnAlign align) {
    switch (align) {
    case ReportColumnAlign::right: return Qt::AlignRight | Qt::AlignAbsolute;
    case ReportColumnAlign::center: return Qt::AlignHCenter;
    case ReportColumnAlign::left: break;
    }
    return Qt::AlignLeft | Qt::AlignAbsolute;
}

QWidget* reportTextCell(const QString& text, const ThemeColor& color, bool bold) {
    AppTextStyle style = AppTextStyles::mono();
    style.font = cellFont(bold);
    auto* label = new AppLabel(text, style);
    label->setColor(color);
    // Ids, dates and amounts read left to right also on a right-to-left page.
    if (!text.isRightToLeft()) label->setLayoutDirection(Qt::LeftToRight);
    return label;
}

QWidget* reportProtectedCell(QWidget* child) {
    return new AdminProtectedValue(child, QStringLiteral("••••"), std::nullopt, Qt::AlignRight | Qt::AlignAbsolute);
}

ReportDataTableBase::ReportDataTableBase(ReportTableSearchField* searchField, QWidget* parent)
    : QWidget(parent), search_(searchField) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = makeReportPanel(this);
    outer->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    auto* bar = new DecoratedBox(
        [](const DecoratedBox& box) {
            const AppThemeColors& c = ThemeContext::colors(&box);
            BoxDecoration d;
            d.fill = c.tableHeading;
            d.radii = CornerRadii::top(7);
            return d;
        },
        panel);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 10, 16, 10);
    title_ = new AppLabel({}, AppTextStyles::title().withSize(14), bar);
    title_->setColor(&AppThemeColors::onSurface);
    barRow->addWidget(title_, 1);
    if (!search_) search_ = new ReportTableSearchField({}, {}, bar);
    search_->setParent(bar);
    barRow->addWidget(search_);
    column->addWidget(bar);
    column->addWidget(new Rule(panel));
    auto* host = new QWidget(panel);
    bodyHost_ = new QVBoxLayout(host);
    bodyHost_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(host);
}

void ReportDataTableBase::setTitle(const QString& title) { title_->setText(title); }

bool ReportDataTableBase::isHeaderTappable(int column) const {
    return column >= 0 && column < static_cast<int>(tappable_.size()) && tappable_[column];
}

void ReportDataTableBase::render(const Common& common, const std::vector<ColumnInfo>& columns, int rowCount,
                                 const CellFn& cell, const StyleFn& style) {
    title_->setText(common.title);
    if (bodyWidget_) {
        bodyWidget_->hide();
        bodyWidget_->deleteLater();
    }
    headerCells_.clear();
    rowWidgets_.clear();
    tappable_.assign(columns.size(), false);
    arrowColumn_.reset();
    scroll_ = nullptr;
    fixedHeight_ = common.height;
    QWidget* body = nullptr;
    if (common.hasError) {
        body_ = Body::error;
        body = new ReportErrorState(common.errorMessage.value_or(trKey("reports.workspace.genericErrorMessage")),
                                    common.onRetry);
    } else if (common.isLoading) {
        body_ = Body::loading;
        body = new ReportLoadingState();
    } else if (rowCount == 0) {
        body_ = Body::empty;
        body = new ReportEmptyState(trKey("reports.workspace.noRecordsFound"));
    } else {
        body_ = Body::table;
        body = buildTable(common, columns, rowCount, cell, style);
    }
    if (body_ != Body::table) body->setMinimumHeight(common.height.value_or(220));
    bodyWidget_ = body;
    bodyHost_->addWidget(body);
    fitScrollHeight();
}

QWidget* ReportDataTableBase::buildTable(const Common& common, const std::vector<ColumnInfo>& columns, int rowCount,
                                         const CellFn& cell, const StyleFn& style) {
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(common.height ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget();
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    const int n = static_cast<int>(columns.size());
    std::vector<QList<QWidget*>> cellsByColumn(n);

    auto* header = new TableRow(std::nullopt, true, content);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
    for (int c = 0; c < n; ++c) {
        const bool tappable = columns[c].sortable && static_cast<bool>(common.onSort);
        tappable_[c] = tappable;
        std::optional<bool> arrow;
        if (common.sortColumnIndex && *common.sortColumnIndex == c) {
            arrow = common.sortAscending;
            arrowColumn_ = c;
            arrowAscending_ = common.sortAscending;
        }
        auto onSort = common.onSort;
        auto* h = new HeaderCell(
            columns[c].label, reportAlignment(columns[c].align), tappable, arrow,
            [onSort, c] {
                if (onSort) onSort(c);
            },
            header);
        headerRow->addWidget(h, 1);
        headerCells_.append(h);
        cellsByColumn[c].append(h);
    }
    rows->addWidget(header);

    for (int r = 0; r < rowCount; ++r) {
        auto* row = new TableRow(style(r), false, content);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        for (int c = 0; c < n; ++c) {
            QWidget* w = wrapCell(cell(r, c), reportAlignment(columns[c].align), row);
            if (c == 0) row->firstCell = w;
            line->addWidget(w, 1);
            cellsByColumn[c].append(w);
        }
        rows->addWidget(row);
        rowWidgets_.append(row);
    }
    rows->addStretch();
    // The same minimum widths and stretch in every row keep the columns aligned.
    int total = 0;
    for (int c = 0; c < n; ++c) {
        int width = qMax(kMinColumn, static_cast<HeaderCell*>(cellsByColumn[c].first())->wordsWidth());
        for (QWidget* w : cellsByColumn[c].mid(1)) width = qMax(width, w->sizeHint().width());
        for (QWidget* w : cellsByColumn[c]) w->setMinimumWidth(width);
        total += width;
    }
    content->setMinimumWidth(total);
    scroll->setWidget(content);
    makeScrollAreaTransparent(scroll);
    scroll_ = scroll;
    return scroll;
}

void ReportDataTableBase::fitScrollHeight() {
    if (!scroll_) return;
    if (fixedHeight_) {
        scroll_->setFixedHeight(*fixedHeight_);
        return;
    }
    QWidget* content = scroll_->widget();
    const bool needsBar = content->minimumWidth() > scroll_->viewport()->width() && scroll_->width() > 0 &&
                          content->minimumWidth() > width() - 2;
    const int bar = needsBar ? scroll_->horizontalScrollBar()->sizeHint().height() : 0;
    scroll_->setFixedHeight(content->sizeHint().height() + bar);
}

void ReportDataTableBase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitScrollHeight();
}

}  // namespace reports
