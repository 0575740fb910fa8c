#include "core/database/search_fold_function.h"
#include "features/reports/data/datasources/stock_adjustment_history_local_datasource.h"
#include "features/reports/data/datasources/stock_movement_local_datasource.h"
#include "features/reports/data/datasources/supplier_purchases_local_datasource.h"
#include "features/reports/presentation/cubit/stock_movement_cubit.h"
#include "reports_data_fixture.h"
#include "support/test_env.h"

#include <QCoreApplication>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>

using namespace reports;

class MovementReportDataTest : public ReportsDataFixture {
protected:
    MovementReportDataTest()
        : movement(std::make_shared<StockMovementLocalDatasource>(db.shared())),
          purchases(std::make_shared<SupplierPurchasesLocalDatasource>(db.shared())),
          adjustments(std::make_shared<ReportsStockAdjustmentHistoryLocalDatasource>(db.shared())) {
        addProduct("p1", "Green Tea", "GT-1", 1, 2, 10);
        addProduct("p2", "Cola", "abc-9", 1, 1, 10);
        addSupplier("s1", "Alpha Foods");
        addSupplier("s2", "Beta Trading");
    }

    // Makes every read of the scratch table's reason column fail to prepare, as the page does.
    void failPageQueries(bool fail) {
        TestEnv::wait(db.service().run([fail](SQLite::Database& d) {
            sqlite3_set_authorizer(d.getHandle(), fail ? &denyReason : nullptr, nullptr);
        }));
    }
    static int denyReason(void*, int action, const char* table, const char* column, const char*, const char*) {
        if (action == SQLITE_READ && table && column && std::strcmp(table, "stock_movement_scratch") == 0 &&
            std::strcmp(column, "reason") == 0)
            return SQLITE_DENY;
        return SQLITE_OK;
    }

    void seedFiveDays();

    std::shared_ptr<StockMovementLocalDatasource> movement;
    std::shared_ptr<SupplierPurchasesLocalDatasource> purchases;
    std::shared_ptr<ReportsStockAdjustmentHistoryLocalDatasource> adjustments;
};

TEST_F(MovementReportDataTest, SignedLedgerAndTotals) {
    addSale("S-1", "2025-03-03 10:00:00", 10, 0, 0, "completed", "cash", "Mona");
    addSaleLine("S-1", "p1", 3, 2);
    addSale("S-2", "2025-03-03 11:00:00", 10, 0, 0, "refunded");
    addSaleLine("S-2", "p1", 7, 2);
    addReceipt("R-1", "s1", "2025-03-03 09:00:00");
    addReceiptLine("R-1", "p1", 5);
    addAdjustment("A-1", "2025-03-04 18:00:00");
    addAdjustmentLine("A-1", "p1", 2);
    addAdjustment("A-2", "2025-03-04 19:00:00");
    addAdjustmentLine("A-2", "p2", -4);
    // A draft has moved no stock: neither a movement nor in the figures, on screen or exported.
    addAdjustment("A-3", "2025-03-04 20:00:00", "draft");
    addAdjustmentLine("A-3", "p2", -9);
    addAdjustmentLine("A-3", "p1", 5);

    const StockMovementData data = TestEnv::wait(movement->fetch(filters(), 1));
    EXPECT_DOUBLE_EQ(data.summary.totalInbound, 5);
    EXPECT_DOUBLE_EQ(data.summary.totalOutbound, 3);
    EXPECT_DOUBLE_EQ(data.summary.totalAdjustments, 6);
    ASSERT_EQ(data.trend.size(), 2);
    EXPECT_DOUBLE_EQ(data.trend[0].inbound, 5);
    EXPECT_DOUBLE_EQ(data.trend[0].outbound, 3);
    EXPECT_DOUBLE_EQ(data.trend[1].inbound, 0);
    EXPECT_EQ(data.total, 4);
    ASSERT_EQ(data.rows.size(), 4);
    // Newest first.
    EXPECT_EQ(data.rows[0].referenceId, QStringLiteral("A-2"));
    EXPECT_EQ(data.rows[0].movementType, StockMovementType::adjustment);
    EXPECT_DOUBLE_EQ(data.rows[0].quantity, -4);
    EXPECT_EQ(data.rows[0].reason, QStringLiteral("Count"));
    EXPECT_DOUBLE_EQ(data.rows[1].quantity, 2);
    EXPECT_EQ(data.rows[2].movementType, StockMovementType::sale);
    EXPECT_DOUBLE_EQ(data.rows[2].quantity, -3);
    EXPECT_EQ(data.rows[2].createdBy, QStringLiteral("Mona"));
    EXPECT_FALSE(data.rows[2].reason.has_value());
    EXPECT_EQ(data.rows[3].movementType, StockMovementType::purchase);
    EXPECT_DOUBLE_EQ(data.rows[3].quantity, 5);
    EXPECT_EQ(data.rows[3].productSku, QStringLiteral("GT-1"));
    EXPECT_EQ(data.rows[3].createdBy, QStringLiteral("Admin"));

    QStringList exported;
    TestEnv::wait(
        movement->forEachRow(filters(), [&exported](const StockMovementRow& row) { exported << row.referenceId; }));
    EXPECT_EQ(exported, (QStringList{"A-2", "A-1", "S-1", "R-1"}));

    const StockMovementData search =
        TestEnv::wait(movement->fetch(filters().copyWith(std::nullopt, QStringLiteral("ABC")), 1));
    ASSERT_EQ(search.rows.size(), 1);
    EXPECT_EQ(search.rows[0].referenceId, QStringLiteral("A-2"));

    const StockMovementData none =
        TestEnv::wait(movement->fetch(between("2024-01-01 00:00:00", "2024-01-31 23:59:59"), 1));
    EXPECT_DOUBLE_EQ(none.summary.totalInbound + none.summary.totalOutbound + none.summary.totalAdjustments, 0);
    EXPECT_TRUE(none.trend.isEmpty());
    EXPECT_TRUE(none.rows.isEmpty());
}

// Movements at one time keep one order, so the pages neither repeat nor skip any.
TEST_F(MovementReportDataTest, PagesOfEqualTimesSplitTheLedgerOnce) {
    addSale("S-1", "2025-03-03 10:00:00", 10);
    for (int i = 1; i <= 25; ++i) addSaleLine("S-1", i % 2 ? "p1" : "p2", i, 2);
    QList<double> seen;
    for (int page : {1, 2}) {
        const StockMovementData data = TestEnv::wait(movement->fetch(filters(), page));
        EXPECT_EQ(data.total, 25);
        for (const StockMovementRow& row : data.rows) {
            seen.append(-row.quantity);
            EXPECT_EQ(row.productSku, int(-row.quantity) % 2 ? QStringLiteral("GT-1") : QStringLiteral("abc-9"));
        }
    }
    std::sort(seen.begin(), seen.end());
    QList<double> all;
    for (int i = 1; i <= 25; ++i) all.append(i);
    EXPECT_EQ(seen, all);
}

// Without a search the figures come from the totals kept per day and the page from the
// first movements of each kind; both must be those of the whole filtered ledger, wherever
// the range is cut, and equal times must keep one order across the pages.
TEST_F(MovementReportDataTest, RangesCutAnywhereGiveTheFiguresAndPagesOfTheWholeLedger) {
    const char* times[] = {"2025-02-28 23:59:59", "2025-03-01 00:00:00", "2025-03-01 08:00:00", "2025-03-02 10:00:00",
                           "2025-03-02 10:00:00", "2025-03-03 12:00:00", "2025-03-05 11:00:00", "2025-03-05 12:00:01"};
    int n = 0;
    for (const char* time : times) {
        const std::string id = std::to_string(n++);
        addSale("S-" + id, time, 10, 0, 0, n % 3 == 0 ? "refunded" : "completed");
        for (int l = 1; l <= 4; ++l) addSaleLine("S-" + id, l % 2 ? "p1" : "p2", l + n, 2);
        addReceipt("R-" + id, "s1", time);
        for (int l = 1; l <= 3; ++l) addReceiptLine("R-" + id, "p2", l * 10 + n);
        addAdjustment("A-" + id, time);
        addAdjustmentLine("A-" + id, "p1", n % 2 ? -n : n);
    }

    // The reference: the whole filtered ledger in the scratch table, read by the statements
    // a search uses.
    using D = StockMovementLocalDatasource;
    const auto reference = [this](const ReportFilterState& f, int page) {
        return TestEnv::wait(db.service().run([f, page](SQLite::Database& d) {
            const auto rows = [&d](const SqlFragment& q) {
                SQLite::Statement statement(d, q.sql.toStdString());
                for (int i = 0; i < q.args.size(); ++i) {
                    if (q.args[i].typeId() == QMetaType::QString)
                        statement.bind(i + 1, q.args[i].toString().toStdString());
                    else
                        statement.bind(i + 1, static_cast<int64_t>(q.args[i].toLongLong()));
                }
                QStringList out;
                while (statement.executeStep()) {
                    QStringList cells;
                    for (int c = 0; c < statement.getColumnCount(); ++c)
                        cells << QString::fromStdString(statement.getColumn(c).getString());
                    out << cells.join(QLatin1Char('|'));
                }
                return out;
            };
            d.exec(D::dropStatement().toStdString());
            rows(D::materializeStatement(D::whereClause(f)));
            QStringList all = rows({D::summaryStatement(), {}}) + rows({D::trendStatement(), {}}) +
                              rows({D::countStatement(), {}}) + rows(D::rowsStatement(page));
            d.exec(D::dropStatement().toStdString());
            return all;
        }));
    };
    const auto shown = [](const StockMovementData& data) {
        QStringList all{QStringLiteral("%1|%2|%3")
                            .arg(data.summary.totalInbound)
                            .arg(data.summary.totalOutbound)
                            .arg(data.summary.totalAdjustments)};
        for (const StockMovementTrendPoint& point : data.trend)
            all << QStringLiteral("%1|%2").arg(point.inbound).arg(point.outbound);
        all << QString::number(data.total);
        for (const StockMovementRow& row : data.rows)
            all << row.referenceId + QLatin1Char('|') + QString::number(row.quantity) + QLatin1Char('|') +
                       row.movementDate.toString(Qt::ISODate);
        return all;
    };
    const auto referenceShown = [](const QStringList& rows) {
        // summary, trend (day, inbound, outbound, adjustments), count, then the rows
        QStringList all;
        for (const QString& cell : rows.first().split(QLatin1Char('|'))) all << QString::number(cell.toDouble());
        all = QStringList{all.join(QLatin1Char('|'))};
        for (qsizetype i = 1; i + 1 < rows.size() && rows[i].count(QLatin1Char('|')) == 3; ++i) {
            const QStringList cells = rows[i].split(QLatin1Char('|'));
            all << QStringLiteral("%1|%2").arg(cells[1].toDouble()).arg(cells[2].toDouble());
        }
        for (qsizetype i = all.size(); i < rows.size(); ++i) {
            const QStringList cells = rows[i].split(QLatin1Char('|'));
            if (cells.size() == 1) {
                all << cells[0];
                continue;
            }
            all << cells[6] + QLatin1Char('|') + QString::number(cells[5].toDouble()) + QLatin1Char('|') +
                       QDateTime::fromString(cells[0], QStringLiteral("yyyy-MM-dd HH:mm:ss")).toString(Qt::ISODate);
        }
        return all;
    };

    const std::pair<const char*, const char*> ranges[] = {
        {"2025-03-01 04:00:00", "2025-03-05 11:00:00"},
        {"2025-02-27 00:00:00", "2025-03-05 23:59:59"},
        {"2025-03-02 00:00:00", "2025-03-02 23:59:59"},
        {"2025-03-01 12:00:00", "2025-03-03 00:00:00"},
    };
    for (const auto& [start, end] : ranges) {
        const ReportFilterState range = between(start, end);
        for (const ReportFilterState& f : {range, range.withExtra(ReportExtraKeys::saleStatus, std::nullopt)}) {
            for (int page : {1, 2, 3}) {
                SCOPED_TRACE(std::string(start) + " to " + end + ", page " + std::to_string(page));
                const auto text = [](const QStringList& list) { return list.join(QLatin1Char('\n')).toStdString(); };
                EXPECT_EQ(text(shown(TestEnv::wait(movement->fetch(f, page)))),
                          text(referenceShown(reference(f, page))));
            }
        }
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sqlite_temp_master WHERE name = 'stock_movement_scratch'"), "0");
}

// Five days of sales, receipts and adjustments over three products, of which "a" matches
// two (most) and "GT" one.
void MovementReportDataTest::seedFiveDays() {
    addProduct("p3", "Milk", "MLK-3", 2, 1, 10);
    for (int d = 1; d <= 5; ++d) {
        const std::string day = "2025-03-0" + std::to_string(d);
        addSale("S-" + day, day + " 10:00:00", 10, 0, 0, d == 3 ? "refunded" : "completed");
        addSaleLine("S-" + day, "p1", d, 2);
        addSaleLine("S-" + day, "p3", 2 * d, 1);
        addSaleLine("S-" + day, "p2", 1, 1);
        addReceipt("R-" + day, "s1", day + " 08:00:00");
        addReceiptLine("R-" + day, d % 2 ? "p2" : "p3", 10 + d);
        addReceiptLine("R-" + day, "p1", 20 + d);
        addAdjustment("A-" + day, day + " 18:00:00");
        addAdjustmentLine("A-" + day, "p3", -d);
        addAdjustmentLine("A-" + day, "p2", d);
    }
}

namespace {

QStringList rowsOf(const StockMovementData& data) {
    QStringList rows;
    for (const StockMovementRow& row : data.rows)
        rows << row.referenceId + QLatin1Char('|') + row.productSku + QLatin1Char('|') + QString::number(row.quantity);
    return rows;
}

QStringList figuresOf(const StockMovementData& data) {
    QStringList figures{QString::number(data.summary.totalInbound), QString::number(data.summary.totalOutbound),
                        QString::number(data.summary.totalAdjustments), QString::number(data.total)};
    for (const StockMovementTrendPoint& point : data.trend)
        figures << QString::number(point.inbound) + QLatin1Char('/') + QString::number(point.outbound);
    return figures;
}

}  // namespace

// A search that most products match gives its page first and its figures after; together
// they are what one fetch of everything answers. Other searches answer whole at once.
TEST_F(MovementReportDataTest, AWideSearchGivesItsPageFirstAndTheSameFiguresAfter) {
    seedFiveDays();
    const ReportFilterState range = between("2025-03-01 06:00:00", "2025-03-05 23:59:59");
    using Reading = StockMovementLocalDatasource::Reading;
    const std::pair<const char*, bool> cases[] = {{"a", true}, {"GT", false}, {"", false}};
    for (const auto& [search, pending] : cases) {
        const ReportFilterState f = range.copyWith(std::nullopt, QString::fromLatin1(search));
        for (int page : {1, 2}) {
            SCOPED_TRACE(std::string("search \"") + search + "\", page " + std::to_string(page));
            const StockMovementData all = TestEnv::wait(movement->fetch(f, page));
            ASSERT_FALSE(all.figuresPending);
            const StockMovementData first = TestEnv::wait(movement->fetch(f, page, std::nullopt, Reading::pageFirst));
            EXPECT_EQ(first.figuresPending, pending);
            EXPECT_EQ(rowsOf(first), rowsOf(all));
            if (!pending) {
                EXPECT_EQ(figuresOf(first), figuresOf(all));
                continue;
            }
            EXPECT_EQ(figuresOf(first), QStringList({"0", "0", "0", "0"}));
            const StockMovementData figures = TestEnv::wait(movement->fetchFigures(f));
            EXPECT_EQ(figuresOf(figures), figuresOf(all));
            EXPECT_TRUE(figures.rows.isEmpty());
        }
    }
    EXPECT_NE(figuresOf(TestEnv::wait(movement->fetch(range.copyWith(std::nullopt, QStringLiteral("a")), 1))),
              figuresOf(TestEnv::wait(movement->fetch(range, 1))));

    // Figures replaced before the worker reached them are not read and leave nothing behind.
    const ReportFilterState wide = range.copyWith(std::nullopt, QStringLiteral("a"));
    EXPECT_ANY_THROW(TestEnv::wait(movement->fetchFigures(wide, std::make_shared<std::atomic<bool>>(true))));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sqlite_temp_master"), "0");
    EXPECT_EQ(figuresOf(TestEnv::wait(movement->fetchFigures(wide))),
              figuresOf(TestEnv::wait(movement->fetch(wide, 1))));
}

// The figures that follow a wide search's page count the products the search matches when
// they are read: a product renamed in between, here or by another program, counts as renamed.
TEST_F(MovementReportDataTest, TheFiguresAfterAPageCountTheProductsAsTheyAreThen) {
    seedFiveDays();
    const ReportFilterState wide =
        between("2025-03-01 06:00:00", "2025-03-05 23:59:59").copyWith(std::nullopt, QStringLiteral("a"));
    using Reading = StockMovementLocalDatasource::Reading;
    const std::function<void()> renames[] = {
        [this] { db.exec("UPDATE products SET name = 'Green Tee' WHERE id = 'p1'"); },
        [this] {
            // Another copy of the program, with the functions the triggers call.
            SQLite::Database other(db.path().toStdString(), SQLite::OPEN_READWRITE);
            SearchFoldFunction::install(other);
            other.exec("UPDATE products SET name = 'Green Tee' WHERE id = 'p1'");
        },
    };
    for (const auto& rename : renames) {
        db.exec("UPDATE products SET name = 'Green Tea' WHERE id = 'p1'");
        ASSERT_TRUE(TestEnv::wait(movement->fetch(wide, 1, std::nullopt, Reading::pageFirst)).figuresPending);
        const QStringList before = figuresOf(TestEnv::wait(movement->fetch(wide, 1)));
        ASSERT_TRUE(TestEnv::wait(movement->fetch(wide, 1, std::nullopt, Reading::pageFirst)).figuresPending);
        rename();
        const QStringList figures = figuresOf(TestEnv::wait(movement->fetchFigures(wide)));
        EXPECT_EQ(figures, figuresOf(TestEnv::wait(movement->fetch(wide, 1))));
        EXPECT_NE(figures, before);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sqlite_temp_master"), "0");
    }

    // Figures that never come (the report was closed) leave nothing behind either.
    db.exec("UPDATE products SET name = 'Green Tea' WHERE id = 'p1'");
    ASSERT_TRUE(TestEnv::wait(movement->fetch(wide, 1, std::nullopt, Reading::pageFirst)).figuresPending);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sqlite_temp_master"), "1");
    movement.reset();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sqlite_temp_master"), "0");
}

// The figures of a wide search that a newer search replaced never show, whenever they answer.
TEST_F(MovementReportDataTest, ANewerSearchDropsTheFiguresOfTheSearchBefore) {
    seedFiveDays();
    const ReportFilterState range = between("2025-03-01 06:00:00", "2025-03-05 23:59:59");
    StockMovementCubit cubit(movement, clock());
    TestEnv::wait(cubit.updateDateRange(range.dateRange));
    struct Seen {
        QString search;
        bool pending;
        QStringList figures;
    };
    std::vector<Seen> seen;
    bool answer = false;  // the next state is a load's answer (not a filter change)
    QObject::connect(&cubit, &CubitBase::stateChanged, &cubit, [&] {
        const auto& state = cubit.state();
        if (state.status == ReportStatus::loading) answer = true;
        const bool figures = !seen.empty() && seen.back().pending && seen.back().search == state.filters.searchQuery;
        if (state.status == ReportStatus::loading || !state.data || !(std::exchange(answer, false) || figures)) return;
        seen.push_back({state.filters.searchQuery, state.data->figuresPending, figuresOf(*state.data)});
        // The next search starts the moment the first one's page shows, its figures on their way.
        if (seen.size() == 1) cubit.updateSearch(QStringLiteral("l"));
    });
    cubit.updateSearch(QStringLiteral("a"));
    ASSERT_TRUE(TestEnv::waitUntil(
        [&] { return !seen.empty() && seen.back().search == QStringLiteral("l") && !seen.back().pending; }));
    TestEnv::wait(db.service().run([](SQLite::Database&) { return true; }));  // whatever was queued has answered
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].search, QStringLiteral("a"));
    EXPECT_TRUE(seen[0].pending);
    EXPECT_EQ(seen[1].search, QStringLiteral("l"));
    EXPECT_TRUE(seen[1].pending);
    EXPECT_EQ(seen[2].figures, figuresOf(TestEnv::wait(movement->fetch(cubit.state().filters, 1))));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sqlite_temp_master"), "0");
}

// Another page of the same wide search keeps the figures it has; a refresh adds them up again.
TEST_F(MovementReportDataTest, AnotherPageOfAWideSearchKeepsItsFigures) {
    seedFiveDays();
    StockMovementCubit cubit(movement, clock());
    TestEnv::wait(cubit.updateDateRange(between("2025-03-01 06:00:00", "2025-03-05 23:59:59").dateRange));
    const auto settled = [&cubit] {
        return TestEnv::waitUntil([&cubit] {
            return cubit.state().status != ReportStatus::loading && cubit.state().data &&
                   !cubit.state().data->figuresPending;
        });
    };
    TestEnv::wait(cubit.updateSearch(QStringLiteral("a")));
    ASSERT_TRUE(settled());
    const QStringList figures = figuresOf(*cubit.state().data);
    ASSERT_EQ(figures, figuresOf(TestEnv::wait(movement->fetch(cubit.state().filters, 2))));
    ASSERT_GT(cubit.state().data->total, 20);  // a second page

    TestEnv::wait(cubit.changePage(2));
    EXPECT_FALSE(cubit.state().data->figuresPending);
    EXPECT_EQ(figuresOf(*cubit.state().data), figures);
    EXPECT_EQ(rowsOf(*cubit.state().data), rowsOf(TestEnv::wait(movement->fetch(cubit.state().filters, 2))));

    addAdjustment("A-late", "2025-03-04 20:00:00");
    addAdjustmentLine("A-late", "p1", 1);
    TestEnv::wait(cubit.refresh());
    ASSERT_TRUE(settled());
    EXPECT_EQ(figuresOf(*cubit.state().data), figuresOf(TestEnv::wait(movement->fetch(cubit.state().filters, 2))));
    EXPECT_NE(figuresOf(*cubit.state().data), figures);
}

TEST_F(MovementReportDataTest, AFailedPageLeavesNoScratchTableAndTheNextFetchWorks) {
    addReceipt("R-1", "s1", "2025-03-03 09:00:00");
    addReceiptLine("R-1", "p1", 5);
    StockMovementCubit cubit(movement, clock());

    failPageQueries(true);
    TestEnv::wait(cubit.load());
    EXPECT_EQ(cubit.state().status, ReportStatus::error);
    EXPECT_TRUE(cubit.state().errorMessage.value_or(QString()).contains(QStringLiteral("prohibited")));
    // A search also leaves no table of its matching products behind.
    TestEnv::wait(cubit.updateSearch(QStringLiteral("GT")));
    EXPECT_EQ(cubit.state().status, ReportStatus::error);
    failPageQueries(false);
    const char* leftBehind =
        "SELECT COUNT(*) FROM sqlite_temp_master WHERE name LIKE 'stock\\_movement\\_%' ESCAPE '\\'";
    EXPECT_EQ(db.scalar(leftBehind), "0");

    TestEnv::wait(cubit.load());
    EXPECT_EQ(cubit.state().status, ReportStatus::loaded);
    EXPECT_EQ(cubit.state().data->rows.size(), 1);
    EXPECT_EQ(db.scalar(leftBehind), "0");
}

TEST_F(MovementReportDataTest, PurchasesPerSupplier) {
    addReceipt("R-1", "s1", "2025-03-01 09:00:00", 2, 100);
    addReceipt("R-2", "s1", "2025-03-02 09:00:00", 3, 50);
    addReceipt("R-3", "s1", "2025-03-03 09:00:00", 1, 25);
    addReceipt("R-4", "s2", "2025-03-03 10:00:00", 4, 500);
    addReceipt("R-5", "s2", "2025-01-03 10:00:00", 4, 999);  // outside the range

    const SupplierPurchasesData data = TestEnv::wait(purchases->fetch(filters(), 1));
    EXPECT_DOUBLE_EQ(data.summary.purchaseCost, 675);
    EXPECT_EQ(data.summary.orders, 4);
    EXPECT_EQ(data.summary.products, 10);
    EXPECT_EQ(data.total, 2);
    ASSERT_EQ(data.rows.size(), 2);
    EXPECT_EQ(data.rows[0].supplierName, QStringLiteral("Beta Trading"));
    EXPECT_EQ(data.rows[1].orders, 3);
    EXPECT_EQ(data.rows[1].items, 6);
    EXPECT_DOUBLE_EQ(data.rows[1].totalCost, 175);
    EXPECT_EQ(data.rows[1].lastPurchase, QDateTime(QDate(2025, 3, 3), QTime(9, 0)));

    const SupplierPurchasesData one =
        TestEnv::wait(purchases->fetch(filters().withExtra(ReportExtraKeys::supplierId, QStringLiteral("s1")), 1));
    EXPECT_EQ(one.total, 1);
    const SupplierPurchasesData searched =
        TestEnv::wait(purchases->fetch(filters().copyWith(std::nullopt, QStringLiteral("beta")), 1));
    ASSERT_EQ(searched.rows.size(), 1);
    EXPECT_TRUE(
        TestEnv::wait(purchases->fetch(between("2024-01-01 00:00:00", "2024-01-31 23:59:59"), 1)).rows.isEmpty());
}

TEST_F(MovementReportDataTest, AdjustmentHistoryListsDraftsToo) {
    addAdjustment("A-1", "2025-03-04 18:00:00", "draft", -12.5, "Damaged");
    addAdjustment("A-2", "2025-03-04 19:00:00", "completed", 4);
    addAdjustment("B-3", "2025-01-04 19:00:00", "completed", 100);

    const StockAdjustmentHistoryData data = TestEnv::wait(adjustments->fetch(filters(), 1));
    EXPECT_EQ(data.summary.adjustments, 2);
    EXPECT_DOUBLE_EQ(data.summary.valueImpact, -8.5);
    EXPECT_EQ(data.total, 2);
    ASSERT_EQ(data.rows.size(), 2);
    EXPECT_EQ(data.rows[1].adjustmentId, QStringLiteral("A-1"));
    EXPECT_EQ(data.rows[1].status, QStringLiteral("draft"));
    EXPECT_EQ(data.rows[1].reason, QStringLiteral("Damaged"));
    EXPECT_EQ(data.rows[1].createdBy, QStringLiteral("Admin"));
    EXPECT_EQ(data.rows[1].items, 1);
    EXPECT_EQ(data.rows[1].createdAt, QDateTime(QDate(2025, 3, 4), QTime(18, 0)));

    EXPECT_EQ(TestEnv::wait(adjustments->fetch(filters().copyWith(std::nullopt, QStringLiteral("a-2")), 1)).total, 1);
}
