#include "features/product/data/models/product_model.h"
#include "features/stock_adjustment/data/models/stock_adjustment_model.h"
#include "features/stock_adjustment/presentation/widgets/warning_badge.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace stock_adjustment;

namespace {

StockAdjustmentItemModel item(double stock, double minStock, double cost, qint64 quantity) {
    return StockAdjustmentItemModel{.id = QStringLiteral("line"),
                                    .productId = QStringLiteral("p"),
                                    .productName = QStringLiteral("P"),
                                    .sku = QStringLiteral("S"),
                                    .currentStock = stock,
                                    .minStock = minStock,
                                    .costPrice = cost,
                                    .adjustmentQuantity = quantity};
}

}  // namespace

TEST(StockAdjustmentModels, ReasonsAndStatusesKeepTheirStoredNamesAndLabels) {
    const std::pair<AdjustmentReason, std::pair<const char*, const char*>> reasons[] = {
        {AdjustmentReason::inventoryCount, {"inventoryCount", "Inventory Count"}},
        {AdjustmentReason::damaged, {"damaged", "Damaged"}},
        {AdjustmentReason::expired, {"expired", "Expired"}},
        {AdjustmentReason::lost, {"lost", "Lost"}},
        {AdjustmentReason::theft, {"theft", "Theft"}},
        {AdjustmentReason::correction, {"correction", "Correction"}},
        {AdjustmentReason::sample, {"sample", "Sample"}},
        {AdjustmentReason::other, {"other", "Other"}}};
    int index = 0;
    for (const auto& [reason, texts] : reasons) {
        EXPECT_EQ(kAdjustmentReasons[size_t(index++)], reason) << texts.first;  // the drop-down's order
        EXPECT_EQ(name(reason), QLatin1String(texts.first));
        EXPECT_EQ(label(reason), QLatin1String(texts.second));
        EXPECT_EQ(reasonFromName(QLatin1String(texts.first)), reason);
    }
    EXPECT_EQ(reasonFromName(QStringLiteral("Damaged")), std::nullopt);
    EXPECT_EQ(name(AdjustmentStatus::completed), QStringLiteral("completed"));
    EXPECT_EQ(label(AdjustmentStatus::draft), QStringLiteral("Draft"));
}

TEST(StockAdjustmentModels, WarningLevelsFollowTheResultingStock) {
    struct Case {
        double stock, minimum;
        qint64 quantity;
        double newStock;
        std::optional<WarningLevel> level;
    };
    const Case cases[] = {
        {3, 0, -5, -2, WarningLevel::negative}, {3, 0, -3, 0, WarningLevel::out},
        {3, 10, 4, 7, WarningLevel::low},       {3, 10, 7, 10, WarningLevel::low},
        {3, 10, 8, 11, std::nullopt},           {3, 0, 0, 3, std::nullopt},  // a minimum of 0 never makes a line low
    };
    for (const auto& c : cases) {
        const auto line = item(c.stock, c.minimum, 1, c.quantity);
        EXPECT_DOUBLE_EQ(line.newStock(), c.newStock) << c.quantity;
        EXPECT_EQ(warningLevelOf(line), c.level) << c.stock << " " << c.minimum << " " << c.quantity;
        EXPECT_EQ(line.isNegativeInventory(), c.level == WarningLevel::negative);
        EXPECT_EQ(line.isOutOfStock(), c.level == WarningLevel::out);
        EXPECT_EQ(line.isLowStock(), c.level == WarningLevel::low);
    }
}

TEST(StockAdjustmentModels, TotalsAndRowsOfAnAdjustment) {
    auto adjustment = StockAdjustmentModel::draft();
    EXPECT_EQ(adjustment.toMap()["total_items"], 0);
    EXPECT_EQ(adjustment.toMap()["total_quantity"], 0);
    EXPECT_EQ(adjustment.toMap()["total_inventory_value_change"].get<double>(), 0.0);
    EXPECT_TRUE(adjustment.toMap()["reason"].is_null());

    auto zero = item(7, 0, 3, 0);
    zero.id = QStringLiteral("z");
    adjustment = adjustment.copyWith(
        {.reason = AdjustmentReason::damaged, .items = QList{item(10, 0, 2.0, 5), item(2, 0, 4.0, -3), zero}});
    EXPECT_EQ(adjustment.totalIncrease(), 5);
    EXPECT_EQ(adjustment.totalDecrease(), -3);
    EXPECT_EQ(adjustment.netQtyChange(), 2);
    EXPECT_DOUBLE_EQ(adjustment.valuationImpact(), -2.0);

    const auto header = adjustment.toMap();
    std::vector<std::string> keys;
    for (auto it = header.begin(); it != header.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "created_by", "reason", "status", "total_items", "total_quantity",
                                              "total_inventory_value_change", "created_at"}));
    EXPECT_EQ(header["created_by"], "Admin");
    EXPECT_EQ(header["reason"], "damaged");
    EXPECT_EQ(header["status"], "draft");
    EXPECT_EQ(header["total_items"], 3);
    EXPECT_EQ(header["total_quantity"], 8);
    EXPECT_TRUE(header["total_inventory_value_change"].is_number_float());

    const auto row = zero.toMap(QStringLiteral("adj"));
    std::vector<std::string> rowKeys;
    for (auto it = row.begin(); it != row.end(); ++it) rowKeys.push_back(it.key());
    EXPECT_EQ(rowKeys,
              (std::vector<std::string>{"id", "stock_adjustment_id", "product_id", "current_stock",
                                        "adjustment_quantity", "new_stock", "cost_price", "inventory_value_change"}));
    EXPECT_EQ(row["stock_adjustment_id"], "adj");
    EXPECT_EQ(row["adjustment_quantity"], 0);
    EXPECT_EQ(row["new_stock"].get<double>(), 7.0);
    EXPECT_TRUE(row["new_stock"].is_number_float());
}

TEST(StockAdjustmentModels, CopiesKeepIdentityAndClearReasonWins) {
    const auto draft = StockAdjustmentModel::draft(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890)));
    const auto copy =
        draft.copyWith({.status = AdjustmentStatus::completed, .reason = AdjustmentReason::lost, .clearReason = true});
    EXPECT_EQ(copy.id, draft.id);
    EXPECT_EQ(copy.createdAt, draft.createdAt);
    EXPECT_EQ(copy.status, AdjustmentStatus::completed);
    EXPECT_EQ(copy.reason, std::nullopt);
    EXPECT_EQ(copy.toMap()["created_at"], "2026-03-04 05:06:07");

    ProductModel product{.id = QStringLiteral("p1"),
                         .barcode = QStringLiteral("123"),
                         .costPrice = 2.5,
                         .minStock = 4,
                         .currentStock = 12,
                         .sku = QStringLiteral("S1"),
                         .name = QStringLiteral("Tea"),
                         .unitName = QStringLiteral("pcs")};
    const auto line = StockAdjustmentItemModel::fromProduct(product);
    EXPECT_EQ(line.adjustmentQuantity, 0);
    EXPECT_EQ(line.currentStock, 12);
    EXPECT_EQ(line.unitName, QStringLiteral("pcs"));
    EXPECT_NE(StockAdjustmentItemModel::fromProduct(product).id, line.id);
    EXPECT_EQ(line.copyWith(9).id, line.id);
}

TEST(StockAdjustmentModels, AFirstDraftIsStampedWhenWritten) {
    const auto draft = StockAdjustmentModel::draft();
    const auto stamp = [&](const QDateTime& now) { return draft.toMap(now)["created_at"].get<std::string>(); };
    const QDateTime written(QDate(2026, 3, 4), QTime(5, 6, 7, 890));
    EXPECT_EQ(stamp(written), "2026-03-04 05:06:07");
    EXPECT_EQ(stamp(written.addSecs(61)), "2026-03-04 05:07:08");
    // A draft that has its time keeps it.
    EXPECT_EQ(StockAdjustmentModel::draft(written).toMap(written.addDays(1))["created_at"], "2026-03-04 05:06:07");

    // Unless told otherwise, now.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-999);
    const auto stored = QDateTime::fromString(QString::fromStdString(draft.toMap()["created_at"].get<std::string>()),
                                              QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_TRUE(stored.isValid() && before <= stored && stored <= after) << stored.toString(Qt::ISODate).toStdString();
}
