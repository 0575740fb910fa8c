// The pages the database answers against the whole history filtered, sorted, paged and
// summed in memory, on generated sales: every filter, date range, sort and page.

#include "sales_fixture.h"

#include "core/utils/sql_row.h"
#include "features/sale_history/data/datasources/sale_history_datasource.h"
#include "features/sale_history/presentation/cubit/sales_history_cubit.h"
#include "support/test_env.h"

#include <QHash>
#include <QStringList>

#include <SQLiteCpp/Statement.h>

#include <algorithm>

#include <cmath>

using namespace sale_history;

namespace {

// The whole history in memory, as the page once held it: every sale read with its lines in
// one joined query, then filtered, sorted (stable, so equal ones stay newest first, then the
// later stored first) and summed.
struct InMemoryHistory {
    QList<SaleModel> all;
    QHash<QString, QString> storedStatus;  // by sale id, the text as stored

    static QHash<QString, QString> readStatuses(SQLite::Database& db) {
        SQLite::Statement query(db, "SELECT id, IFNULL(status, '') FROM sales");
        QHash<QString, QString> statuses;
        while (query.executeStep())
            statuses.insert(QString::fromStdString(query.getColumn(0).getString()),
                            QString::fromStdString(query.getColumn(1).getString()));
        return statuses;
    }

    static QList<SaleModel> read(SQLite::Database& db) {
        SQLite::Statement query(
            db,
            "SELECT s.id AS sale_id, s.subtotal, s.discount_amount, s.tax_enabled, s.tax_percentage, s.tax_amount, "
            "s.total_amount, s.note, s.created_at, s.payment_method, s.cashier_name, s.status, si.id AS sale_item_id, "
            "si.product_id, si.quantity, si.selling_price, si.cost_price_at_sale, p.name, p.sku, p.barcode, "
            "p.image_url, p.selling_price AS product_price, p.cost_price AS product_cost_price "
            "FROM sales s INNER JOIN sale_items si ON si.sale_id = s.id LEFT JOIN products p ON p.id = si.product_id "
            "ORDER BY s.created_at DESC, s.rowid DESC, si.rowid");
        QList<SaleModel> sales;
        QHash<QString, qsizetype> positions;
        while (query.executeStep()) {
            const QVariantMap row = SqlRow::toMap(query);
            const QString saleId = row.value(QStringLiteral("sale_id")).toString();
            auto found = positions.constFind(saleId);
            if (found == positions.cend()) {
                found = positions.insert(saleId, sales.size());
                sales.append(SaleModel::fromMap(row, saleId));
            }
            sales[*found].items.append(SaleItemModel::fromMap(row));
        }
        return sales;
    }

    static qint64 wallClock(const QDateTime& time) {
        return time.date().toJulianDay() * qint64(86'400'000) + time.time().msecsSinceStartOfDay();
    }

    static bool passes(const SaleModel& sale, const ActiveFilters& filters, const QDateTime& now) {
        if (filters.paymentMethod && sale.paymentMethod != *filters.paymentMethod) return false;
        if (const auto bounds = dateBounds(filters.dateRangeFilter, now)) {
            const qint64 at = wallClock(sale.createdAt);
            if (at < wallClock(bounds->first) || at > wallClock(bounds->second)) return false;
        }
        const QString& needle = filters.searchQuery;
        if (needle.isEmpty() || sale.saleId.contains(needle, Qt::CaseInsensitive)) return true;
        return std::any_of(sale.items.cbegin(), sale.items.cend(), [&needle](const SaleItemModel& item) {
            return item.product.name.contains(needle, Qt::CaseInsensitive);
        });
    }

    QList<SaleModel> view(const ActiveFilters& filters, SortColumn column, SortDirection direction,
                          const QDateTime& now) const {
        QList<SaleModel> kept;
        for (const SaleModel& sale : all)
            if (passes(sale, filters, now)) kept.append(sale);
        const auto less = [column](const SaleModel& a, const SaleModel& b) {
            switch (column) {
            case SortColumn::saleId: return a.saleId < b.saleId;
            case SortColumn::dateTime: return wallClock(a.createdAt) < wallClock(b.createdAt);
            case SortColumn::itemsCount: return a.items.size() < b.items.size();
            case SortColumn::quantity: return a.totalQuantity() < b.totalQuantity();
            case SortColumn::totalAmount: return a.totalAmount < b.totalAmount;
            }
            return false;
        };
        if (direction == SortDirection::ascending)
            std::stable_sort(kept.begin(), kept.end(), less);
        else
            std::stable_sort(kept.begin(), kept.end(),
                             [&less](const SaleModel& a, const SaleModel& b) { return less(b, a); });
        return kept;
    }

    // Sales stored as completed count, net of discount and VAT (their total less their VAT);
    // refunded and cancelled ones only apart; any other stored text in neither.
    SalesSummaryModel summary(const QList<SaleModel>& sales) const {
        SalesSummaryModel figures;
        figures.allSales = static_cast<int>(sales.size());
        for (const SaleModel& sale : sales) {
            const QString status = storedStatus.value(sale.saleId);
            if (status == QLatin1String("refunded")) ++figures.refundedOrders;
            if (status == QLatin1String("cancelled")) ++figures.cancelledOrders;
            if (status != QLatin1String("completed")) continue;
            figures.totalRevenue += sale.totalAmount - sale.taxAmount;
            figures.totalItems += static_cast<int>(sale.items.size());
            figures.totalQuantity += sale.totalQuantity();
            ++figures.totalOrders;
        }
        if (figures.totalOrders > 0) figures.avgOrderValue = figures.totalRevenue / figures.totalOrders;
        return figures;
    }
};

// Every field a page shows or hands to the details, lines included.
QString describe(const SaleModel& sale) {
    QStringList parts{sale.saleId,
                      sale.createdAt.toString(Qt::ISODateWithMs),
                      sale.cashierName,
                      PaymentMethods::name(sale.paymentMethod),
                      QString::number(int(sale.status)),
                      sale.note.value_or(QStringLiteral("<none>")),
                      QString::number(sale.subtotal),
                      QString::number(sale.discountAmount),
                      QString::number(sale.taxEnabled),
                      QString::number(sale.taxPercentage),
                      QString::number(sale.taxAmount),
                      QString::number(sale.totalAmount)};
    for (const SaleItemModel& item : sale.items) {
        const PosProduct& p = item.product;
        parts << QStringLiteral("[%1 %2 %3 %4 %5 %6 %7 %8 %9]")
                     .arg(item.saleItemId, p.productId, p.name, QString::number(item.quantity),
                          QString::number(item.sellingPrice), QString::number(p.sellingPrice),
                          QString::number(p.costPrice), p.sku.value_or(QStringLiteral("-")),
                          p.barcode.value_or(QStringLiteral("-")));
    }
    return parts.join(QLatin1Char('|'));
}

QStringList describeAll(const QList<SaleModel>& sales) {
    QStringList out;
    for (const SaleModel& sale : sales) out << describe(sale);
    return out;
}

class SalesPagesMatch : public SalesFixture {
protected:
    // About a hundred sales around May 2026: on every range's edges, several at one time,
    // refunded and cancelled ones, one with an empty status, payment texts in any case,
    // lines of a deleted product, fractional quantities, equal totals, and one sale without
    // lines (never listed).
    void generate() {
        addProduct("p2", "Dark Chocolate bar", 3.5, 2);
        addProduct("p3", "100% juice", 4, 2.5);
        addProduct("p4", "tea_bags", 1.5, 1);
        addProduct("p5", "Caf\xc3\xa9 latte", 5, 3);
        addProduct("gone", "Old stock", 2, 1);
        const std::vector<std::string> edges{
            "2026-04-30 23:59:59", "2026-05-01 00:00:00", "2026-06-01 00:00:00", "2026-06-01 00:00:01",
            "2026-05-13 00:00:00", "2026-05-14 00:00:00", "2026-05-15 00:00:00", "2026-05-12 23:59:59",
            "2026-05-07 15:30:00", "2026-05-07 15:29:59", "2026-05-07 15:30:01", "2026-05-14 15:30:00",
            "2026-05-14 15:30:01", "2026-05-14 15:29:59", "2026-05-10 12:00:00", "2026-05-10 12:00:00"};
        const char* payments[] = {"'cash'", "'card'", "'CARD'", "'mixed'", "'Mixed'", "'bank'", "NULL", "''"};
        const char* statuses[] = {"completed", "refunded", "cancelled", "Refunded", "", "completed"};
        const char* products[] = {"p1", "p2", "p3", "p4", "p5", "gone"};
        const double totals[] = {5, 10, 12.5, 20, 10, 7.25};
        const double quantities[] = {1, 2, 2.5, 3.9, 1, 4};
        quint32 seed = 7;
        const auto next = [&seed](quint32 n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % n;
        };
        const QDateTime start(QDate(2026, 4, 25), QTime(0, 0));
        for (int i = 0; i < 110; ++i) {
            const std::string at = i < int(edges.size()) ? edges[size_t(i)]
                                   : i % 9 == 0          ? "2026-05-10 12:00:00"  // many at one time
                                                : stamp(start.addSecs(qint64(next(40 * 24)) * 3600 + next(3600)));
            std::vector<Line> lines;
            const int count = i == 30 ? 0 : int(next(4)) + 1;
            for (int l = 0; l < count; ++l)
                lines.push_back({products[next(6)], quantities[next(6)], double(1 + next(5))});
            // Ids in both cases, and some that hold a search text.
            const std::string id = (i % 7 == 0 ? "s-" : i % 5 == 0 ? "INV-tea-" : "S-") + std::to_string(1000 + i);
            addSale(id, at, totals[next(6)], lines, payments[next(8)]);
            db.exec(std::string("UPDATE sales SET status = '") + statuses[next(6)] + "' WHERE id = '" + id + "'");
        }
        // Prices that include VAT: the total is the subtotal less the discount, the VAT inside it.
        db.exec("UPDATE sales SET note = 'Gift', tax_enabled = 1, tax_percentage = 14, tax_amount = 1.4, "
                "discount_amount = 0.5, total_amount = subtotal - 0.5 WHERE rowid % 4 = 0");
        db.exec("UPDATE sale_items SET cost_price_at_sale = 1.25 WHERE rowid % 3 = 0");
        db.exec("PRAGMA foreign_keys = OFF");
        db.exec("DELETE FROM products WHERE id = 'gone'");
        db.exec("PRAGMA foreign_keys = ON");
        memory.all = TestEnv::wait(db.service().run(&InMemoryHistory::read));
        memory.storedStatus = TestEnv::wait(db.service().run(&InMemoryHistory::readStatuses));
        ASSERT_GT(memory.all.size(), 100);
    }

    SalesPageModel page(const ActiveFilters& filters, SortColumn column, SortDirection direction, int number,
                        const QDateTime& now, bool withSummary) {
        const auto result =
            TestEnv::wait(datasource->getSalesPage(pageQuery(filters, column, direction, number, now), withSummary));
        EXPECT_TRUE(result.isSuccess()) << result.error().message.toStdString();
        return result.isSuccess() ? result.data() : SalesPageModel{};
    }

    // Every page of one view, and its count and figures, against the in-memory one.
    void expectSame(const ActiveFilters& filters, SortColumn column, SortDirection direction, const QDateTime& now) {
        const QList<SaleModel> expected = memory.view(filters, column, direction, now);
        const SalesSummaryModel figures = memory.summary(expected);
        const std::string where =
            QStringLiteral("search '%1', range %2, payment %3, sort %4 %5, now %6")
                .arg(filters.searchQuery)
                .arg(int(filters.dateRangeFilter))
                .arg(filters.paymentMethod ? PaymentMethods::name(*filters.paymentMethod) : QStringLiteral("any"))
                .arg(int(column))
                .arg(int(direction))
                .arg(now.toString(Qt::ISODateWithMs))
                .toStdString();
        const SalesPageModel first = page(filters, column, direction, 1, now, true);
        ASSERT_EQ(first.totalSales, expected.size()) << where;
        EXPECT_EQ(first.summary.totalOrders, figures.totalOrders) << where;
        EXPECT_EQ(first.summary.totalItems, figures.totalItems) << where;
        EXPECT_NEAR(first.summary.totalQuantity, figures.totalQuantity, 1e-9) << where;
        EXPECT_NEAR(first.summary.totalRevenue, figures.totalRevenue, 1e-9) << where;
        EXPECT_NEAR(first.summary.avgOrderValue, figures.avgOrderValue, 1e-9) << where;
        EXPECT_EQ(first.summary.refundedOrders, figures.refundedOrders) << where;
        EXPECT_EQ(first.summary.cancelledOrders, figures.cancelledOrders) << where;
        if (!filters.searchQuery.isEmpty()) {
            // A search's figures, read after its page, are the same.
            const auto later =
                TestEnv::wait(datasource->getSalesFigures(pageQuery(filters, column, direction, 1, now), nullptr));
            ASSERT_TRUE(later.isSuccess()) << where;
            EXPECT_EQ(later.data().totalSales, first.totalSales) << where;
            EXPECT_EQ(later.data().summary.totalItems, figures.totalItems) << where;
            EXPECT_NEAR(later.data().summary.totalRevenue, figures.totalRevenue, 1e-9) << where;
            EXPECT_EQ(later.data().summary.refundedOrders, figures.refundedOrders) << where;
            EXPECT_TRUE(later.data().sales.isEmpty()) << where;
        }
        const int pages = std::max<int>(1, int((expected.size() + 9) / 10));
        for (int number = 1; number <= pages + 1; ++number) {  // and the empty page past the end
            const QList<SaleModel> got =
                number == 1 ? first.sales : page(filters, column, direction, number, now, false).sales;
            EXPECT_EQ(describeAll(got), describeAll(expected.mid((number - 1) * 10, 10)))
                << where << ", page " << number;
        }
    }

    // The figures one summary statement answers.
    SalesSummaryModel figuresOf(const SaleHistoryDatasource::Statement& statement) {
        return TestEnv::wait(db.service().run([statement](SQLite::Database& c) {
            SQLite::Statement query(c, statement.sql.toStdString());
            for (int i = 0; i < statement.args.size(); ++i) SqlRow::bind(query, i + 1, statement.args[i]);
            SalesSummaryModel figures;
            if (!query.executeStep()) return figures;
            const QVariantMap row = SqlRow::toMap(query);
            const auto count = [&row](const char* key) { return int(row.value(QLatin1String(key)).toDouble()); };
            figures.allSales = count("sales");
            figures.totalOrders = count("orders");
            figures.totalRevenue = row.value(QStringLiteral("revenue")).toDouble();
            figures.totalItems = count("items");
            figures.totalQuantity = row.value(QStringLiteral("quantity")).toDouble();
            figures.refundedOrders = count("refunded");
            figures.cancelledOrders = count("cancelled");
            return figures;
        }));
    }

    InMemoryHistory memory;
};

const QDateTime kNow(QDate(2026, 5, 14), QTime(15, 30));
const QDateTime kNowWithMs(QDate(2026, 5, 14), QTime(15, 30, 0, 250));

const DateRangeFilter kRanges[] = {DateRangeFilter::today, DateRangeFilter::yesterday, DateRangeFilter::last7Days,
                                   DateRangeFilter::thisMonth, DateRangeFilter::custom};
const std::optional<PaymentMethod> kPayments[] = {std::nullopt, PaymentMethod::cash, PaymentMethod::card,
                                                  PaymentMethod::mixed};
const SortColumn kColumns[] = {SortColumn::saleId, SortColumn::dateTime, SortColumn::itemsCount, SortColumn::quantity,
                               SortColumn::totalAmount};

TEST_F(SalesPagesMatch, EverySortAndDirectionOnEveryPage) {
    generate();
    for (const DateRangeFilter range : {DateRangeFilter::custom, DateRangeFilter::thisMonth})
        for (const SortColumn column : kColumns)
            for (const SortDirection direction : {SortDirection::ascending, SortDirection::descending})
                expectSame(kDefaultFilters.copyWith({.dateRangeFilter = range}), column, direction, kNow);
}

TEST_F(SalesPagesMatch, EveryFilterRangeAndPayment) {
    generate();
    const QString searches[] = {QString(), "TEA", "s-10", "%", "_", "deleted PRODUCT", "k c", "caf", "zzz"};
    int turn = 0;
    for (const QDateTime& now : {kNow, kNowWithMs})
        for (const QString& search : searches)
            for (const DateRangeFilter range : kRanges)
                for (const auto& payment : kPayments) {
                    ActiveFilters filters;
                    filters.searchQuery = search;
                    filters.dateRangeFilter = range;
                    filters.paymentMethod = payment;
                    // Each view under one of the ten orders, in turn.
                    const SortColumn column = kColumns[turn % 5];
                    const SortDirection direction =
                        (turn / 5) % 2 ? SortDirection::ascending : SortDirection::descending;
                    ++turn;
                    expectSame(filters, column, direction, now);
                }
}

// However the figures are read: the kept day rows with the part days from the sales, the
// kept rows less the sales a search leaves out (as when most of the newest sales match),
// the sales with their kept line figures, or the sales' own lines; and a search's lines
// tested one by one, against the products it matches, or through those products' sales.
TEST_F(SalesPagesMatch, EveryWayOfReadingTheFiguresGivesTheSame) {
    generate();
    using Reading = SaleHistoryDatasource::SearchReading;
    struct Way {
        const char* what;
        bool kept;
        bool mostMatch;
        Reading reading = Reading::byLine;
    };
    const Way ways[] = {{"kept, few match", true, false},
                        {"kept, few match, by the matching products", true, false, Reading::byProducts},
                        {"kept, few match, by their sales", true, false, Reading::bySales},
                        {"kept, most match", true, true},
                        {"kept, most match, by the matching products", true, true, Reading::byProducts},
                        {"kept, most match, by their sales", true, true, Reading::bySales},
                        {"from the lines", false, false}};
    const QString searches[] = {QString(), "a", "TEA", "s-10", "deleted PRODUCT", "_", "zzz"};
    for (const QDateTime& now : {kNow, kNowWithMs})
        for (const QString& search : searches)
            for (const DateRangeFilter range : kRanges)
                for (const auto& payment : kPayments) {
                    ActiveFilters filters;
                    filters.searchQuery = search;
                    filters.dateRangeFilter = range;
                    filters.paymentMethod = payment;
                    const SalesSummaryModel expected =
                        memory.summary(memory.view(filters, SortColumn::dateTime, SortDirection::descending, now));
                    const SalesPageQuery query =
                        pageQuery(filters, SortColumn::dateTime, SortDirection::descending, 1, now);
                    for (const Way& way : ways) {
                        SCOPED_TRACE(QStringLiteral("%1: search '%2', range %3, payment %4, now %5")
                                         .arg(QLatin1String(way.what), search)
                                         .arg(int(range))
                                         .arg(payment ? PaymentMethods::name(*payment) : QStringLiteral("any"))
                                         .arg(now.toString(Qt::ISODateWithMs))
                                         .toStdString());
                        const SalesSummaryModel got = figuresOf(
                            SaleHistoryDatasource::summaryStatement(query, way.kept, way.mostMatch, way.reading));
                        EXPECT_EQ(got.allSales, expected.allSales);
                        EXPECT_EQ(got.totalOrders, expected.totalOrders);
                        EXPECT_NEAR(got.totalRevenue, expected.totalRevenue, 1e-9);
                        EXPECT_EQ(got.totalItems, expected.totalItems);
                        EXPECT_NEAR(got.totalQuantity, expected.totalQuantity, 1e-9);
                        EXPECT_EQ(got.refundedOrders, expected.refundedOrders);
                        EXPECT_EQ(got.cancelledOrders, expected.cancelledOrders);
                    }
                }
}

}  // namespace
