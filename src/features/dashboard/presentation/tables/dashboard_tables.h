#pragma once

#include "features/dashboard/data/models/low_stock_product.h"
#include "features/dashboard/data/models/recent_sale.h"
#include "features/dashboard/data/models/recent_stock_entry.h"
#include "features/dashboard/data/models/top_selling_product.h"

#include <QList>
#include <QWidget>

#include <functional>

class DesktopScrollableTable;
class QVBoxLayout;

namespace dashboard {

// A top seller's revenue is its lines' amounts as priced: VAT included when prices include it.
QString topSellerRevenueLabel();

enum class LowStockStatus { critical, warning, outOfStock };
// Critical at or below the inventory settings' critical threshold.
LowStockStatus lowStockStatus(long long currentStock, long long minStock);

// A table row with a bottom border; optionally tinted, optionally tappable.
class TableRow : public QWidget {
    Q_OBJECT
public:
    TableRow(int height, std::function<void()> onTap = {}, QColor tint = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::function<void()> onTap_;
    QColor tint_;
};

// Best sellers of all time, the first five ranked.
class TopSellingSection : public QWidget {
    Q_OBJECT
public:
    TopSellingSection(const QList<TopSellingProductRef>& products, bool loading, std::function<void()> onViewAll,
                      QWidget* parent = nullptr);
    DesktopScrollableTable* table() const { return table_; }
    int rowCount() const { return rows_; }

private:
    DesktopScrollableTable* table_ = nullptr;
    int rows_ = 0;
};

// Every product at or below its minimum. The rows are painted rather than built from
// widgets, so a shop with thousands of them opens without a pause.
class LowStockRows : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 52;

    LowStockRows(LowStockList products, std::function<void(const LowStockProductRef&)> onRestock,
                 QWidget* parent = nullptr);

    qsizetype count() const { return products_.size(); }
    // The restock button of row i, in this widget's coordinates.
    QRect restockRect(qsizetype row) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Product, current, minimum, status, restock: x and width of each column.
    QList<QPair<int, int>> columns() const;
    qsizetype rowAt(const QPoint& point) const;

    LowStockList products_;
    std::function<void(const LowStockProductRef&)> onRestock_;
    qsizetype hoveredButton_ = -1;
};

class LowStockSection : public QWidget {
    Q_OBJECT
public:
    LowStockSection(const LowStockList& products, bool loading,
                    std::function<void(const LowStockProductRef&)> onRestock, QWidget* parent = nullptr);
    DesktopScrollableTable* table() const { return table_; }
    LowStockRows* rows() const { return rows_; }

private:
    DesktopScrollableTable* table_ = nullptr;
    LowStockRows* rows_ = nullptr;
};

// The latest records as rows that select one when tapped, under a header whose menu
// opens the full list; what the recent sales and the recent receipts share.
class RecentRowsSection : public QWidget {
    Q_OBJECT
public:
    DesktopScrollableTable* table() const { return table_; }
    QList<TableRow*> rows() const { return rows_; }

protected:
    // Translation keys, the empty message's icon and the table's object name.
    struct Texts {
        const char* emptyMessageKey;
        const char* emptyIcon;
        const char* tableName;
        const char* titleKey;
        const char* openAllKey;
    };

    using QWidget::QWidget;
    // The table of the rows made, or the empty message, in the section's frame.
    void mountTable(QVBoxLayout* layout, QWidget* header, int minWidth, const Texts& texts,
                    std::function<void()> onMore);

    QList<TableRow*> rows_;

private:
    DesktopScrollableTable* table_ = nullptr;
};

// The latest sales, eight at most; a tap on a row selects the sale.
class RecentSalesSection : public RecentRowsSection {
    Q_OBJECT
public:
    RecentSalesSection(const QList<RecentSaleRef>& sales, bool loading,
                       std::function<void(const RecentSaleRef&)> onSelect, std::function<void()> onMore,
                       QWidget* parent = nullptr);
};

// The latest stock receipts, eight at most; a tap on a row selects the receipt.
class RecentStockEntriesSection : public RecentRowsSection {
    Q_OBJECT
public:
    RecentStockEntriesSection(const QList<RecentStockEntryRef>& entries, bool loading,
                              std::function<void(const RecentStockEntryRef&)> onSelect, std::function<void()> onMore,
                              QWidget* parent = nullptr);
};

}  // namespace dashboard
