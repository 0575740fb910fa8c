#pragma once

#include "core/components/desktop_detail_dialog.h"
#include "features/stock_receipts/data/models/stock_entry_model.h"

#include <optional>

// What a receipt's details show, in the side panel and the dialog alike.
class StockEntryDetailContent {
public:
    static QList<QWidget*> headerChips(const StockEntryModel& entry);
    static QList<QWidget*> sections(const StockEntryModel& entry);
    // "—" for none; "MMM d, yyyy" (with " HH:mm" when asked) in the current language.
    static QString formatDate(const std::optional<QDateTime>& date, bool withTime);
    static QString statusLabel(StockEntryStatus status);
    // A receipt without a status (one opened from the dashboard) reads as pending.
    static StockEntryStatus statusOf(const StockEntryModel& entry);
    static QString supplierText(const StockEntryModel& entry);
    // Whole numbers without decimals, else exactly two.
    static QString quantityText(double quantity);
    static QString semanticLabel(const StockEntryModel& entry);
};

class StockEntryHeaderChips {
public:
    static QList<QWidget*> build(const QString& id, const QString& supplier, const QString& date,
                                 StockEntryStatus status);
};

// The lines of a receipt, 450 wide at least (scrolling sideways below that).
class StockEntryLinesTable : public QWidget {
    Q_OBJECT
public:
    static constexpr int minWidth = 450;
    explicit StockEntryLinesTable(const QList<StockEntryLineModel>& lines, QWidget* parent = nullptr);
    // Row texts, for each line: product, cost, unit, quantity, total.
    const QList<QStringList>& rowTexts() const { return texts_; }
    bool scrollsSideways() const { return width() < minWidth; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class QScrollArea* scroll_ = nullptr;
    QList<QStringList> texts_;
};
