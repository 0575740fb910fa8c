#pragma once

#include "core/widgets/decorated_box.h"
#include "features/stock_adjustment_history/presentation/cubit/stock_adjustment_history_state.h"

#include <QAbstractScrollArea>

#include <functional>
#include <optional>
#include <vector>

class AppLabel;
class QScrollArea;
class QStackedWidget;

namespace stock_adjustment_history {

class AdjustmentRow;
class HistoryTableHeader;

// The rows of the table, built only for the part that shows and reused as it scrolls, so
// a long history costs no more than a screenful of rows.
class HistoryRowsView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit HistoryRowsView(QWidget* parent = nullptr);

    void setRows(FilteredAdjustments rows, std::optional<QString> selectedId);
    void setOnTap(std::function<void(const AdjustmentModel&)> onTap) { onTap_ = std::move(onTap); }
    std::size_t rowCount() const { return rows_.size(); }
    const FilteredAdjustments& rows() const { return rows_; }
    // The row widgets on screen, top to bottom.
    std::vector<AdjustmentRow*> visibleRows() const;
    // Scrolls so that the row is on screen and answers its widget.
    AdjustmentRow* showRow(std::size_t index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    void updateScrollRange();
    void placeRows();

    FilteredAdjustments rows_;
    std::optional<QString> selectedId_;
    std::function<void(const AdjustmentModel&)> onTap_;
    std::vector<AdjustmentRow*> pool_;
    std::vector<std::size_t> shownIndex_;  // the adjustment each pooled row shows
};

// The history table: heading and rows inside a bordered box, at least 900 wide; narrower
// space scrolls the whole table sideways.
class HistoryTable : public DecoratedBox {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 900;

    explicit HistoryTable(QWidget* parent = nullptr);

    void setRows(FilteredAdjustments rows, std::optional<QString> selectedId);
    void setOnTap(std::function<void(const AdjustmentModel&)> onTap);
    bool showsEmptyResults() const;
    // What the empty table says: that nothing matches, or what the page is for.
    void setEmptyText(const QString& text);
    QString emptyText() const;
    HistoryRowsView* rowsView() const { return rowsView_; }
    HistoryTableHeader* header() const { return header_; }
    QScrollArea* horizontalArea() const { return area_; }
    QWidget* content() const { return content_; }

private:
    QScrollArea* area_;
    QWidget* content_;
    HistoryTableHeader* header_;
    QStackedWidget* body_;
    QWidget* emptyResults_;
    AppLabel* emptyText_;
    HistoryRowsView* rowsView_;
};

}  // namespace stock_adjustment_history
