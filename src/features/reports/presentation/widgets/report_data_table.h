#pragma once

#include "features/reports/presentation/widgets/report_kit_types.h"
#include "features/reports/presentation/widgets/report_table_search_field.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class AppLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace reports {

// A data cell's text: JetBrains Mono in the on-surface colour unless told otherwise.
QWidget* reportTextCell(const QString& text, const ThemeColor& color = &AppThemeColors::onSurface, bool bold = false);
// A money cell masked until the administrator session is unlocked ("••••", right-aligned).
QWidget* reportProtectedCell(QWidget* child);

// The untyped part of ReportDataTable: title bar, body choice, header row and rows.
class ReportDataTableBase : public QWidget {
    Q_OBJECT
public:
    enum class Body { error, loading, empty, table };

    struct ColumnInfo {
        QString label;
        ReportColumnAlign align = ReportColumnAlign::left;
        bool sortable = false;
    };

    Body body() const { return body_; }
    ReportTableSearchField* searchField() const { return search_; }
    QWidget* bodyWidget() const { return bodyWidget_; }
    // The header cells and rows of the data table (empty unless the body is the table).
    QList<QWidget*> headerCells() const { return headerCells_; }
    QList<QWidget*> rowWidgets() const { return rowWidgets_; }
    bool isHeaderTappable(int column) const;
    // The column showing the sort arrow, with its direction.
    std::optional<int> arrowColumn() const { return arrowColumn_; }
    bool arrowAscending() const { return arrowAscending_; }
    QScrollArea* scrollArea() const { return scroll_; }
    void setTitle(const QString& title);

protected:
    struct Common {
        QString title;
        bool isLoading = false;
        bool hasError = false;
        std::optional<QString> errorMessage;
        std::function<void()> onRetry;
        std::optional<int> sortColumnIndex;
        bool sortAscending = true;
        std::function<void(int)> onSort;
        std::optional<int> height;
    };
    using CellFn = std::function<QWidget*(int row, int column)>;
    using StyleFn = std::function<std::optional<DataRowStyle>(int row)>;

    ReportDataTableBase(ReportTableSearchField* searchField, QWidget* parent);
    void render(const Common& common, const std::vector<ColumnInfo>& columns, int rowCount, const CellFn& cell,
                const StyleFn& style);

    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildTable(const Common& common, const std::vector<ColumnInfo>& columns, int rowCount, const CellFn& cell,
                        const StyleFn& style);
    void fitScrollHeight();

    AppLabel* title_;
    ReportTableSearchField* search_;
    QVBoxLayout* bodyHost_;
    QPointer<QWidget> bodyWidget_;
    QScrollArea* scroll_ = nullptr;
    std::optional<int> fixedHeight_;
    Body body_ = Body::empty;
    QList<QWidget*> headerCells_;
    QList<QWidget*> rowWidgets_;
    std::vector<bool> tappable_;
    std::optional<int> arrowColumn_;
    bool arrowAscending_ = true;
};

// A report's table over rows of T: title bar with search field, then the error body, the
// loading body, the no-records body or the rows, first match wins. Headers are tappable
// only for sortable columns and only when there is an onSort.
template <typename T>
class ReportDataTable : public ReportDataTableBase {
public:
    struct Options : Common {
        std::vector<ReportTableColumn<T>> columns;
        QList<T> rows;
        // Taken on construction and kept across setOptions, so typing is never interrupted.
        ReportTableSearchField* searchField = nullptr;
        std::function<std::optional<DataRowStyle>(const T&)> rowStyle;
    };

    explicit ReportDataTable(Options options, QWidget* parent = nullptr)
        : ReportDataTableBase(options.searchField, parent) {
        setOptions(std::move(options));
    }

    void setOptions(Options options) {
        options_ = std::move(options);
        options_.searchField = searchField();
        std::vector<ColumnInfo> columns;
        for (const auto& c : options_.columns) columns.push_back({c.label, c.align, c.sortable});
        render(
            options_, columns, static_cast<int>(options_.rows.size()),
            [this](int row, int column) { return options_.columns[column].cellBuilder(options_.rows[row]); },
            [this](int row) -> std::optional<DataRowStyle> {
                if (!options_.rowStyle) return std::nullopt;
                return options_.rowStyle(options_.rows[row]);
            });
    }

    const Options& options() const { return options_; }

private:
    Options options_;
};

}  // namespace reports
