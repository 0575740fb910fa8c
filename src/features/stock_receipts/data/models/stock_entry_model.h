#pragma once

#include "core/format/record_number.h"
#include "features/product/domain/entities/product_ref.h"
#include "features/product/domain/entities/supplier_ref.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

enum class StockEntryLoadStatus { initial, loading, success, failure };
enum class StockEntryActionStatus { idle, success, failure };
// Shown and filtered on only; no column holds it.
enum class StockEntryStatus { pending, verified, cancelled };
enum class StockEntryMode { create, edit, restock };

// One line of a stock receipt. Like the references it carries, it has no value equality.
struct StockEntryLineModel {
    QString id;
    ProductRef product;
    std::optional<QString> unitId{};
    std::optional<QString> unitName{};
    std::optional<QString> symbol{};
    qint64 quantity = 0;
    double costPrice = 0;

    // "line_id", the product keys of ProductRef::fromMap, "unit_id" (any value, as text),
    // "unit_name", "symbol", "quantity" (fraction dropped), "cost_price". Throws
    // std::runtime_error for a missing required key or a value of the wrong kind.
    static StockEntryLineModel fromMap(const QVariantMap& row);
    // Same id and unit; the given product, quantity and cost.
    StockEntryLineModel copyWith(ProductRef product, qint64 quantity, double costPrice) const;
};

// Goods received from a supplier; lines keep their entry order.
struct StockEntryModel {
    QString id;
    SupplierRef supplier;
    QDateTime receiptDate;
    QList<StockEntryLineModel> lines;
    std::optional<QString> note{};
    std::optional<StockEntryStatus> status{};
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
    std::optional<QString> number{};           // the till's number ("T1-000123"), never written from here
    std::optional<QString> purchaseOrderId{};  // the purchase order it received, written once with it

    double totalQuantity() const;
    // The till's number where the receipt has one, else the short number of its id.
    QString shownNumber() const { return RecordNumber::shown(id, number.value_or(QString())); }
    double totalCost() const;

    // The header of a joined receipt row: status verified, no lines yet.
    static StockEntryModel fromMap(const QVariantMap& row);
    // The stock_entries row; times as "YYYY-MM-DD HH:MM:SS", now when absent.
    QVariantMap toMap() const;
};

// The receipts list filter; every field may be absent.
struct StockEntryFilter {
    struct DateRange {
        QDateTime start;
        QDateTime end;
    };
    std::optional<QString> supplierId{};
    std::optional<DateRange> dateRange{};
    std::optional<StockEntryStatus> status{};

    // A clear flag empties its field and wins over a value given for it.
    StockEntryFilter copyWith(std::optional<QString> supplierId = std::nullopt,
                              std::optional<DateRange> dateRange = std::nullopt,
                              std::optional<StockEntryStatus> status = std::nullopt, bool clearSupplier = false,
                              bool clearDate = false, bool clearStatus = false) const;
};

// The figures of a receipt list.
struct StockEntrySummary {
    int totalReceipts = 0;
    double totalValue = 0;
    int pendingCount = 0;
};
