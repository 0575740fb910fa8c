#pragma once

#include "core/widgets/painted_label.h"
#include "features/stock_receipts/data/models/stock_entry_model.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppLabel;
class DecoratedBox;
class QScrollArea;
class QVBoxLayout;

namespace stock_receipts {

// The receipts' status pill: soft colours of the status with a dot and the label.
class StatusPill : public PaintedLabel {
    Q_OBJECT
public:
    explicit StatusPill(StockEntryStatus status, QWidget* parent = nullptr);
    static QString labelFor(StockEntryStatus status);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StockEntryStatus status_;
};

}  // namespace stock_receipts

// One receipt of the table; a tap outside its actions selects it.
class EntryRow : public QWidget {
    Q_OBJECT
public:
    EntryRow(const StockEntryModel& entry, bool selected, std::function<void()> onTap, std::function<void()> onEdit,
             std::function<void()> onDelete, QWidget* parent = nullptr);
    const StockEntryModel& entry() const { return entry_; }
    bool isSelected() const { return selected_; }
    QString supplierText() const;
    QString itemsText() const;
    QWidget* editButton() const { return edit_; }
    QWidget* deleteButton() const { return delete_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    StockEntryModel entry_;
    bool selected_;
    std::function<void()> onTap_;
    DecoratedBox* box_;
    AppLabel* supplier_;
    AppLabel* items_;
    QWidget* edit_;
    QWidget* delete_;
};

// The count of shown receipts and a load-more control, under a long list.
class FooterRow : public QWidget {
    Q_OBJECT
public:
    FooterRow(bool loadingMore, int shown, int total, std::function<void()> onLoadMore, QWidget* parent = nullptr);
    QString text() const;

private:
    AppLabel* text_;
};

// The receipts under a fixed header; 800 wide at least, scrolling sideways below that.
class StockEntryTable : public QWidget {
    Q_OBJECT
public:
    static constexpr int minWidth = 800;
    static constexpr int footerAbove = 20;

    struct Callbacks {
        std::function<void(const StockEntryModel&)> onSelect;
        std::function<void(const StockEntryModel&)> onEdit;
        std::function<void(const StockEntryModel&)> onDelete;
        std::function<void()> onLoadMore;
    };

    StockEntryTable(QList<StockEntryModel> entries, std::optional<QString> selectedId, int totalCount, bool loadingMore,
                    Callbacks callbacks, QWidget* parent = nullptr);
    const QList<EntryRow*>& rows() const { return rows_; }
    FooterRow* footer() const { return footer_; }
    bool scrollsSideways() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QScrollArea* horizontal_;
    QWidget* frame_;
    QList<EntryRow*> rows_;
    FooterRow* footer_ = nullptr;
};

// In place of the table when there is no receipt to show.
class StockEntryEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit StockEntryEmptyState(std::function<void()> onRecord, QWidget* parent = nullptr);
    QWidget* recordButton() const { return record_; }

private:
    QWidget* record_;
};
