#include "features/stock_receipts/data/models/stock_entry_model.h"

#include "core/state/effective_settings.h"
#include "core/utils/money.h"
#include "core/utils/stored_time.h"
#include "core/utils/strict_row.h"

#include <cmath>
#include <stdexcept>

namespace {

using namespace StrictRow;

}  // namespace

double StockEntryModel::totalQuantity() const {
    double total = 0;
    for (const StockEntryLineModel& line : lines) total += static_cast<double>(line.quantity);
    return total;
}

double StockEntryModel::totalCost() const {
    double plain = 0;
    for (const StockEntryLineModel& line : lines) plain += static_cast<double>(line.quantity) * line.costPrice;
    // Beyond what whole smallest units can hold, the plain sum is kept: the write refuses it
    // when it is no number, and no shop's receipt comes near the rest.
    const int decimals = EffectiveSettings::moneyDecimals();
    if (!std::isfinite(plain) || std::abs(plain) >= 1e12) return plain;
    qint64 units = 0;
    for (const StockEntryLineModel& line : lines)
        units += Money::lineUnits(line.costPrice, static_cast<double>(line.quantity), decimals);
    return Money::fromUnits(units, decimals);
}

StockEntryModel StockEntryModel::fromMap(const QVariantMap& row) {
    StockEntryModel entry;
    entry.id = requiredText(row, QStringLiteral("stock_entry_id"));
    entry.receiptDate = requiredTime(row, QStringLiteral("receipt_date"));
    entry.createdAt = requiredTime(row, QStringLiteral("created_at"));
    entry.updatedAt = requiredTime(row, QStringLiteral("updated_at"));
    entry.note = optionalText(row, QStringLiteral("note"));
    entry.number = optionalText(row, QStringLiteral("number"));
    entry.purchaseOrderId = optionalText(row, QStringLiteral("purchase_order_id"));
    entry.supplier = SupplierRef::fromMap(row);
    entry.status = StockEntryStatus::verified;
    return entry;
}

QVariantMap StockEntryModel::toMap() const {
    const QDateTime now = QDateTime::currentDateTime();
    QVariantMap row;
    row.insert(QStringLiteral("id"), id);
    row.insert(QStringLiteral("total_quantity"), totalQuantity());
    row.insert(QStringLiteral("total_items"), static_cast<int>(lines.size()));
    row.insert(QStringLiteral("total_cost"), totalCost());
    row.insert(QStringLiteral("supplier_id"), supplier.id ? QVariant(*supplier.id) : QVariant());
    row.insert(QStringLiteral("receipt_date"), storedLocalTime(receiptDate));
    row.insert(QStringLiteral("note"), note ? QVariant(*note) : QVariant());
    row.insert(QStringLiteral("purchase_order_id"), purchaseOrderId ? QVariant(*purchaseOrderId) : QVariant());
    row.insert(QStringLiteral("created_at"), storedLocalTime(createdAt.value_or(now)));
    row.insert(QStringLiteral("updated_at"), storedLocalTime(updatedAt.value_or(now)));
    return row;
}

StockEntryLineModel StockEntryLineModel::fromMap(const QVariantMap& row) {
    StockEntryLineModel line;
    line.id = requiredText(row, QStringLiteral("line_id"));
    line.product = ProductRef::fromMap(row);
    const QVariant unit = row.value(QStringLiteral("unit_id"));
    if (!isAbsent(unit)) line.unitId = unit.toString();
    line.unitName = optionalText(row, QStringLiteral("unit_name"));
    line.symbol = optionalText(row, QStringLiteral("symbol"));
    line.quantity = static_cast<qint64>(requiredNumber(row, QStringLiteral("quantity")));
    line.costPrice = requiredNumber(row, QStringLiteral("cost_price"));
    return line;
}

StockEntryLineModel StockEntryLineModel::copyWith(ProductRef product, qint64 quantity, double costPrice) const {
    StockEntryLineModel line = *this;
    line.symbol.reset();  // the copy keeps id, unit id and unit name only
    line.product = std::move(product);
    line.quantity = quantity;
    line.costPrice = costPrice;
    return line;
}

StockEntryFilter StockEntryFilter::copyWith(std::optional<QString> supplierId, std::optional<DateRange> dateRange,
                                            std::optional<StockEntryStatus> status, bool clearSupplier, bool clearDate,
                                            bool clearStatus) const {
    StockEntryFilter next = *this;
    if (clearSupplier)
        next.supplierId.reset();
    else if (supplierId)
        next.supplierId = std::move(supplierId);
    if (clearDate)
        next.dateRange.reset();
    else if (dateRange)
        next.dateRange = std::move(dateRange);
    if (clearStatus)
        next.status.reset();
    else if (status)
        next.status = status;
    return next;
}
