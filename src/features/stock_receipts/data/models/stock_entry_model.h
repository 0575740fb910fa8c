#pragma once

#include "features/product/domain/entities/product_ref.h"
#include "features/product/domain/entities/supplier_ref.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

enum class SuppliersStatus { initial, loading, success, failure };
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

    double totalQuantity() const;
    double totalCost() const;
};
