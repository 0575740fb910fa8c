#include "receipts_fixture.h"

#include "core/format/currency_formatter.h"
#include "features/stock_receipts/presentation/cubit/stock_entry_cubit.h"
#include "features/stock_receipts/presentation/screens/new_stock_entry_screen.h"
#include "features/stock_receipts/presentation/widgets/entry_line_row.h"
#include "features/stock_receipts/presentation/widgets/stock_entry_filter_bar.h"
#include "features/stock_receipts/presentation/widgets/stock_entry_kpi_row.h"
#include "support/scoped_settings.h"
#include "support/test_env.h"

#include <QUuid>

namespace {

class ReceiptsHolder : public ReceiptsFixture {
protected:
    void SetUp() override {
        for (const auto& r :
             {receipt("r1", "s1", {line("a", "P", 2, 1.0)}, QDateTime(QDate(2024, 5, 10), QTime(23, 30))),
              receipt("r2", "s2", {line("b", "Q", 1, 4.0)}, QDateTime(QDate(2024, 5, 11), QTime(0, 10))),
              receipt("r3", "s1", {line("c", "Q", 3, 2.0)}, QDateTime(QDate(2024, 5, 12), QTime(8, 0)))})
            ASSERT_TRUE(TestEnv::wait(datasource->insertEntry(r)).isSuccess());
        cubit = std::make_shared<StockEntryCubit>(datasource);
        TestEnv::wait(cubit->loadEntries());
    }
    void TearDown() override { cubit->close(); }
    QStringList ids() const {
        QStringList out;
        for (const auto& e : cubit->state().entries) out << e.id;
        return out;
    }
    std::shared_ptr<StockEntryCubit> cubit;
};

TEST_F(ReceiptsHolder, FiltersByDaySupplierAndStatus) {
    EXPECT_EQ(ids(), (QStringList{"r3", "r2", "r1"}));
    const StockEntryFilter::DateRange tenth{QDateTime(QDate(2024, 5, 10), QTime(12, 0)),
                                            QDateTime(QDate(2024, 5, 10), QTime(0, 0))};
    TestEnv::wait(cubit->applyFilter(std::nullopt, tenth));
    EXPECT_EQ(ids(), QStringList{"r1"});
    TestEnv::wait(cubit->applyFilter(QStringLiteral("s2"), std::nullopt, std::nullopt, false, true));
    EXPECT_EQ(ids(), QStringList{"r2"});
    EXPECT_EQ(cubit->state().totalCount, 1);
    EXPECT_DOUBLE_EQ(cubit->state().summary.totalValue, 4.0);

    // a receipt of another supplier is stored but not listed
    TestEnv::wait(cubit->addEntry(receipt("r4", "s1", {line("d", "P", 1, 1.0)})));
    EXPECT_EQ(cubit->state().actionStatus, StockEntryActionStatus::success);
    EXPECT_EQ(db.count("stock_entries"), 4);
    EXPECT_EQ(ids(), QStringList{"r2"});

    const struct {
        std::optional<StockEntryStatus> status;
        int listed;
    } statuses[] = {{StockEntryStatus::verified, 4}, {StockEntryStatus::pending, 0}, {StockEntryStatus::cancelled, 0}};
    for (const auto& c : statuses) {
        TestEnv::wait(cubit->applyFilter(std::nullopt, std::nullopt, c.status, true));
        EXPECT_EQ(cubit->state().entries.size(), c.listed);
        EXPECT_EQ(cubit->state().summary.pendingCount, 0);
    }
    TestEnv::wait(cubit->clearFilters());
    EXPECT_EQ(cubit->state().entries.size(), 4);
}

TEST_F(ReceiptsHolder, WritesBuildOnTheKeptList) {
    TestEnv::wait(cubit->deleteEntry(QStringLiteral("r1")));
    TestEnv::wait(cubit->deleteEntry(QStringLiteral("r2")));
    EXPECT_EQ(ids(), QStringList{"r3"});

    StockEntryModel edited = cubit->state().entries.first();
    edited.lines = {line("c2", "Q", 7, 2.0)};
    TestEnv::wait(cubit->updateEntry(edited));
    TestEnv::wait(cubit->addEntry(receipt("r5", "s2", {line("e", "P", 1, 1.0)})));
    TestEnv::wait(cubit->deleteEntry(QStringLiteral("r5")));
    ASSERT_EQ(ids(), QStringList{"r3"});
    EXPECT_DOUBLE_EQ(cubit->state().entries.first().totalQuantity(), 7);
    EXPECT_DOUBLE_EQ(cubit->state().summary.totalValue, 14.0);

    // a failed write keeps the lists and tells why until reset
    TestEnv::wait(cubit->addEntry(receipt("r6", "s404", {line("f", "P", 1, 1.0)})));
    EXPECT_EQ(cubit->state().actionStatus, StockEntryActionStatus::failure);
    EXPECT_EQ(cubit->state().loadStatus, StockEntryLoadStatus::success);
    ASSERT_TRUE(cubit->state().actionError.has_value());
    EXPECT_EQ(ids(), QStringList{"r3"});
    cubit->resetActionStatus();
    EXPECT_EQ(cubit->state().actionStatus, StockEntryActionStatus::idle);
    EXPECT_FALSE(cubit->state().actionError.has_value());
}

TEST_F(ReceiptsHolder, AFailedLoadKeepsTheListWithZeroFigures) {
    db.exec("DROP TABLE stock_entry_items");
    TestEnv::wait(cubit->loadEntries());
    EXPECT_EQ(cubit->state().loadStatus, StockEntryLoadStatus::failure);
    EXPECT_TRUE(cubit->state().loadError.has_value());
    EXPECT_EQ(cubit->state().entries.size(), 3);
    EXPECT_EQ(cubit->state().summary.totalReceipts, 0);
    EXPECT_DOUBLE_EQ(cubit->state().summary.totalValue, 0);
}

TEST_F(ReceiptsHolder, ReceiptIdsAreFreshUuids) {
    const QString a = TestEnv::wait(cubit->generateReceiptId());
    const QString b = TestEnv::wait(cubit->generateReceiptId());
    EXPECT_NE(a, b);
    EXPECT_EQ(QUuid::fromString(a).version(), QUuid::Random);
}

TEST(ReceiptTexts, CountsRangesAndLineTotals) {
    const struct {
        int n;
        const char* text;
    } counts[] = {{0, "0"}, {999, "999"}, {1000, "1.0k"}, {1234, "1.2k"}, {15990, "16.0k"}};
    for (const auto& c : counts) EXPECT_EQ(StockEntryKpiRow::formatCount(c.n), QString::fromLatin1(c.text)) << c.n;

    EXPECT_EQ(DateRangeButton::formatDateRange(
                  {QDateTime(QDate(2025, 3, 3), QTime(0, 0)), QDateTime(QDate(2025, 3, 9), QTime(0, 0))}),
              QStringLiteral("03/03/2025 \u2013 09/03/2025"));
    {
        const ScopedSettings settings;
        settings.dates("YYYY-MM-DD", "24-hour");
        EXPECT_EQ(DateRangeButton::formatDateRange(
                      {QDateTime(QDate(2025, 3, 3), QTime(0, 0)), QDateTime(QDate(2025, 3, 9), QTime(0, 0))}),
                  QStringLiteral("2025-03-03 \u2013 2025-03-09"));
    }

    const struct {
        const char* quantity;
        const char* cost;
        double total;  // 0: "—"
    } totals[] = {{"2", "3.5", 7}, {"1", "1..2", 0}, {"", "3", 0}, {"99999999999999999999", "1", 0}, {"3", "2.5", 7.5}};
    for (const auto& c : totals) {
        const QString expected = c.total > 0 ? CurrencyFormatter::format(c.total) : QStringLiteral("\u2014");
        EXPECT_EQ(EntryLineRow::lineTotalText(QString::fromLatin1(c.quantity), QString::fromLatin1(c.cost)), expected)
            << c.quantity << " x " << c.cost;
    }

    const QList<int> wide = StockEntryKpiRow::cardWidths(832);
    EXPECT_EQ(wide, (QList<int>{266, 266, 266}));
    EXPECT_EQ(StockEntryKpiRow::cardWidths(799), (QList<int>{391, 391, 799}));
    EXPECT_EQ(StockEntryKpiRow::cardWidths(549), (QList<int>{549, 549, 549}));
}

TEST(ReceiptForm, RefusesWhatWouldStoreWrongTotals) {
    const SupplierRef supplier{QStringLiteral("s1"), QStringLiteral("Nile Foods")};
    auto lineOf = [](const char* product, qint64 quantity) {
        StockEntryLineModel l;
        l.id = QStringLiteral("l");
        l.product = ProductRef{QString::fromLatin1(product), QStringLiteral("x"), std::nullopt};
        l.quantity = quantity;
        return l;
    };
    const struct {
        std::optional<SupplierRef> supplier;
        QList<StockEntryLineModel> lines;
        std::optional<QString> problem;
    } cases[] = {
        {supplier, {}, QStringLiteral("stockReceipts.form.addAtLeastOneLine")},
        {std::nullopt, {lineOf("P", 1)}, QStringLiteral("stockReceipts.form.supplierRequired")},
        {supplier, {lineOf("P", 1), lineOf("", 1)}, QStringLiteral("stockReceipts.form.productRequired")},
        {supplier, {lineOf("P", 0)}, QStringLiteral("stockReceipts.form.quantityRequired")},
        {supplier, {lineOf("P", -2)}, QStringLiteral("stockReceipts.form.quantityRequired")},
        {supplier, {lineOf("P", 1)}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(NewStockEntryScreen::checkBeforeSave(c.supplier, c.lines), c.problem);
}

}  // namespace
