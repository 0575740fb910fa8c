/*
 * Checks what a completed sale leaves in the database: the sale row, its lines, its payment parts
 * and the lowered stock. Some tests sell through the cubit, others hand a cart straight to the
 * datasource to reach input that the cubit's own steps would not produce. A sale is written whole
 * or not at all, so the tests of refused sales also look at the row counts and the stock. The last
 * test runs several checkouts on one connection and looks at its prepared statements and at the
 * kept sales totals.
 */
#include "pos_fixture.h"

#include "core/database/consistency_check.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <limits>

namespace {

// Checks the shape alone, not whether the date exists. The anchors at both ends refuse fractions
// of a second and a time zone suffix.
bool isStoredTime(const std::string& text) {
    return QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
        .match(QString::fromStdString(text))
        .hasMatch();
}

}  // namespace

using PosSaleWriting = PosFixture;

TEST_F(PosSaleWriting, CardSaleWritesRowLinesAndLowersStock) {
    insertProduct("p", "Tea", 5, 2, 3);
    auto cubit = makeCubit();
    cubit->setProducts({product("p", "Tea", 3, 5, 2)});
    // Taken from the published list, so the cart is filled with the same product object the cubit
    // holds.
    const auto tea = cubit->state().allProducts->front();
    TestEnv::wait(cubit->addToCart(tea));
    TestEnv::wait(cubit->addToCart(tea));
    TestEnv::wait(cubit->completeSale(PaymentMethod::card));
    EXPECT_EQ(cubit->state().status, PosStatus::success);
    EXPECT_FALSE(cubit->state().cart);

    ASSERT_EQ(database.count("sales"), 1);
    const char* const q = "SELECT ";
    // The argument is spliced in as an expression, which is why "note IS NULL" works as well as a
    // column name. Everything comes back as text: a REAL value shows as "2.0", an integer as "1".
    auto sale = [&](const char* column) { return database.scalar(std::string(q) + column + " FROM sales"); };
    // One line with two units: items counts the lines, quantity the units.
    EXPECT_EQ(sale("total_items"), "1");
    EXPECT_EQ(sale("total_quantity"), "2.0");
    EXPECT_EQ(sale("subtotal"), "6.0");
    EXPECT_EQ(sale("discount_amount"), "0.0");
    EXPECT_EQ(sale("tax_enabled"), "0");
    EXPECT_EQ(sale("tax_amount"), "0.0");
    EXPECT_EQ(sale("total_amount"), "6.0");
    EXPECT_EQ(sale("note IS NULL"), "1");
    EXPECT_EQ(sale("payment_method"), "card");
    EXPECT_EQ(sale("cashier_name"), "Admin");  // nobody signed in, no local profile
    EXPECT_EQ(sale("status"), "completed");
    EXPECT_TRUE(isStoredTime(sale("created_at"))) << sale("created_at");
    EXPECT_TRUE(isStoredTime(sale("updated_at"))) << sale("updated_at");

    ASSERT_EQ(database.count("sale_items"), 1);
    // Puts the whole line into one text. The final 1 is the result of comparing the line's sale_id
    // with the id of the only sale.
    EXPECT_EQ(database.scalar("SELECT quantity || ' x ' || selling_price || ' = ' || total || ', cost ' || "
                              "cost_price_at_sale || ', sale ' || (sale_id = (SELECT id FROM sales)) FROM sale_items"),
              "2.0 x 3.0 = 6.0, cost 2.0, sale 1");
    EXPECT_EQ(database.scalar("SELECT current_stock FROM products WHERE id = 'p'"), "3.0");
}

// The cart order c, a, b is not alphabetical, and the quantities 1, 2 and 3 all differ, so lines
// written in another order or stock taken from the wrong product would show.
TEST_F(PosSaleWriting, LinesAndStockUpdatesInCartOrder) {
    insertProduct("a", "A", 10, 1, 1);
    insertProduct("b", "B", 10, 1, 2);
    insertProduct("c", "C", 10, 1, 3);
    CartModel cart;
    cart.id = newCartId();
    cart.createdAt = QDateTime::currentDateTime();
    int n = 1;
    for (const char* id : {"c", "a", "b"}) {
        cart.items.push_back(
            CartItemModel{QStringLiteral("line-%1").arg(n), product(id, id, 1, 10), QString(), double(n)});
        ++n;
    }
    // A single entry of 6 stands in for the three lines, (1 + 2 + 3) × 1.
    cart.totals = SaleCalculator::calculate({{6, 1}}, false, 0, false, 2);
    const auto result = TestEnv::wait(datasource->completeSale(cart, PaymentMethod::cash));
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(result.data(), QStringLiteral("T1-000001"));
    // Ordering by rowid gives the order in which the lines were inserted.
    EXPECT_EQ(database.scalar("SELECT group_concat(product_id || quantity, ',') FROM "
                              "(SELECT product_id, quantity FROM sale_items ORDER BY rowid)"),
              "c1.0,a2.0,b3.0");
    // From 10 each: a loses 2, b loses 3 and c loses 1.
    EXPECT_EQ(
        database.scalar("SELECT group_concat(id || current_stock, ',') FROM (SELECT * FROM products ORDER BY id)"),
        "a8.0,b7.0,c9.0");
    EXPECT_EQ(database.scalar("SELECT payment_method FROM sales"), "cash");
}

TEST_F(PosSaleWriting, RefusedWritesLeaveNothingBehind) {
    insertProduct("p", "Tea", 5, 2, 3);
    CartModel cart;
    cart.id = newCartId();
    cart.createdAt = QDateTime::currentDateTime();
    cart.items = {CartItemModel{newCartId(), product("p", "Tea", 3, 5), QString(), 2}};
    cart.totals = SaleCalculator::calculate({{6, 1}}, false, 0, false, 2);
    ASSERT_TRUE(TestEnv::wait(datasource->completeSale(cart, PaymentMethod::cash)).isSuccess());

    // The same cart again: the sale's key refuses it, and nothing moves.
    const auto twice = TestEnv::wait(datasource->completeSale(cart, PaymentMethod::cash));
    ASSERT_TRUE(twice.isFailure());
    EXPECT_FALSE(twice.error().message.isEmpty());
    // The same cart would be refused again, so the error must not offer another try.
    EXPECT_FALSE(twice.error().retryable);
    EXPECT_EQ(database.count("sales"), 1);
    EXPECT_EQ(database.count("sale_items"), 1);
    EXPECT_EQ(database.scalar("SELECT current_stock FROM products WHERE id = 'p'"), "3.0");

    // A product gone from the catalogue: the line's reference fails the whole sale.
    CartModel gone = cart;
    // A new id, so that the refusal can come only from the missing product and not from the key
    // already used.
    gone.id = newCartId();
    // The line that can be stored comes first. Its row and its stock change have to be undone when
    // the second line fails, so the stock stays at 3 and does not drop to 2.
    gone.items = {CartItemModel{newCartId(), product("p", "Tea", 3, 5), QString(), 1},
                  CartItemModel{newCartId(), product("missing", "Gone", 3, 5), QString(), 1}};
    const auto refused = TestEnv::wait(datasource->completeSale(gone, PaymentMethod::cash));
    ASSERT_TRUE(refused.isFailure());
    EXPECT_TRUE(refused.error().message.contains(QStringLiteral("FOREIGN KEY")))
        << refused.error().message.toStdString();
    EXPECT_EQ(database.count("sales"), 1);
    EXPECT_EQ(database.count("sale_items"), 1);
    EXPECT_EQ(database.scalar("SELECT current_stock FROM products WHERE id = 'p'"), "3.0");
}

// SQLite stores a NaN as NULL and accepts infinity as a REAL, so such values are refused by name,
// before they can spoil sums or break a column rule.
TEST_F(PosSaleWriting, NumbersThatAreNoNumbersNeverReachTheDatabase) {
    insertProduct("p", "Tea", 5, 2, 3);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        PosProductPtr product;
        SaleTotals totals;
        const char* message;
    };
    // In the first case price and totals are both infinite, and the message names the subtotal, so
    // the totals are looked at before the lines. The other cases have one bad value each, which
    // ties the message to that column.
    const Case cases[] = {
        {"infinite price", product("p", "Tea", inf, 5, 2), SaleTotals{inf, 0, false, 0, 0, inf},
         "subtotal is not a finite number."},
        {"price that is no number", product("p", "Tea", nan, 5, 2), SaleTotals{3, 0, false, 0, 0, 3},
         "selling_price is not a finite number."},
        {"cost that is no number", product("p", "Tea", 3, 5, nan), SaleTotals{3, 0, false, 0, 0, 3},
         "cost_price_at_sale is not a finite number."},
        {"total that is no number", product("p", "Tea", 3, 5, 2), SaleTotals{3, 0, false, 0, 0, nan},
         "total_amount is not a finite number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CartModel cart;
        // A new id in every round, so no refusal can come from a key used before.
        cart.id = newCartId();
        cart.createdAt = QDateTime::currentDateTime();
        cart.items = {CartItemModel{newCartId(), c.product, QString(), 1}};
        cart.totals = c.totals;
        const auto refused = TestEnv::wait(datasource->completeSale(cart, PaymentMethod::cash));
        ASSERT_TRUE(refused.isFailure());
        EXPECT_EQ(refused.error().message, QString::fromLatin1(c.message));
        EXPECT_EQ(database.count("sales"), 0);
        EXPECT_EQ(database.count("sale_items"), 0);
        EXPECT_EQ(database.scalar("SELECT current_stock FROM products WHERE id = 'p'"), "5.0");
    }
}

TEST_F(PosSaleWriting, TodaysInsightCountsOnlyTodaysCompletedSales) {
    insertProduct("a", "Apple", 100, 1, 2);
    insertProduct("b", "Bread", 100, 1, 5);
    insertProduct("c", "Cheese", 100, 1, 1);
    insertProduct("d", "Dates", 100, 1, 1);
    auto cubit = makeCubit();
    // Rings up one sale, one unit per add, and completes it. It returns nothing, as the ASSERT
    // macros require of the function they stand in.
    auto sell = [&](std::vector<std::pair<PosProductPtr, int>> lines) {
        for (auto& [p, n] : lines)
            for (int i = 0; i < n; ++i) TestEnv::wait(cubit->addToCart(p));
        TestEnv::wait(cubit->completeSale(PaymentMethod::cash));
        ASSERT_EQ(cubit->state().status, PosStatus::success);
    };
    const auto a = product("a", "Apple", 2, 100), b = product("b", "Bread", 5, 100), c = product("c", "Cheese", 1, 100),
               d = product("d", "Dates", 1, 100);
    // The two sales give Apple 4, Cheese 2, Bread 1 and Dates 1.
    sell({{a, 3}, {b, 1}});
    sell({{a, 1}, {c, 2}, {d, 1}});
    // Yesterday's and refunded sales stay out.
    database.exec("INSERT INTO sales (id, total_quantity, subtotal, total_amount, created_at) VALUES "
                  "('old', 50, 500, 500, datetime('now', 'localtime', '-1 day'))");
    // Fifty Dates sold yesterday: if the day were ignored, Dates would lead the list.
    database.exec("INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total) VALUES "
                  "('old-1', 'old', 'd', 50, 10, 500)");
    // Dated today, so its status alone keeps it out. The local time modifier makes the stored day
    // agree with QDate::currentDate().
    database.exec("INSERT INTO sales (id, total_quantity, subtotal, total_amount, created_at, status) VALUES "
                  "('ref', 9, 90, 90, datetime('now', 'localtime'), 'refunded')");

    const auto result = TestEnv::wait(datasource->getSalesInsight(QDate::currentDate()));
    ASSERT_TRUE(result.isSuccess());
    const SalesInsight& insight = result.data();
    // 3 + 1 units in the first sale and 1 + 2 + 1 in the second.
    EXPECT_EQ(insight.unitsSold, 8);
    // The first sale brings 3 × 2 + 5 = 11 and the second 2 + 2 × 1 + 1 = 5, together 16.
    EXPECT_EQ(insight.salesAmount, 3 * 2 + 5 + 2 + 2 * 1 + 1);
    // The list stops at three, sorted by units. Dates also sold one unit, but Bread takes the last
    // place.
    EXPECT_EQ(insight.topProducts,
              (std::vector<TopSellingProduct>{
                  {QStringLiteral("Apple"), 4}, {QStringLiteral("Cheese"), 2}, {QStringLiteral("Bread"), 1}}));
}

TEST_F(PosSaleWriting, ASplitPaymentStoresAMixedSaleWhosePartsAddUpToItsTotal) {
    insertProduct("p", "Tea", 10, 2, 3);
    setTax(true, 14);
    auto cubit = makeCubit();
    cubit->setProducts({product("p", "Tea", 3, 10, 2)});
    // 3 × 3 is 9, and 14 % on top adds 1.26, so the total is 10.26.
    for (int i = 0; i < 3; ++i) TestEnv::wait(cubit->addToCart(cubit->state().allProducts->front()));
    const double total = cubit->state().cart->totals.totalAmount;  // 9 + 14 %
    // Cash covers 5 out of a note of 10, and the card takes the rest, 5.26. Taking the rest from
    // the total keeps the sum of the parts equal to it.
    TestEnv::wait(cubit->completeSale(SalePayment::split(5, total - 5, 10)));
    ASSERT_EQ(cubit->state().status, PosStatus::success) << cubit->state().toString().toStdString();
    ASSERT_TRUE(cubit->state().lastSale);
    EXPECT_EQ(cubit->state().lastSale->payment.method, PaymentMethod::mixed);

    EXPECT_EQ(database.scalar("SELECT payment_method FROM sales"), "mixed");
    // In descending order "cash" comes before "card". The card part has no handed-over amount, so
    // its column is NULL and shows as a dash.
    EXPECT_EQ(database.scalar("SELECT group_concat(method || ' ' || printf('%.2f', amount) || ' ' || "
                              "CASE WHEN tendered IS NULL THEN '-' ELSE printf('%.2f', tendered) END, ', ') FROM "
                              "(SELECT * FROM sale_payments ORDER BY method DESC)"),
              "cash 5.00 10.00, card 5.26 -");
    // The difference is printed to six decimals, so a tail from binary fractions does not count
    // but a missing cent would.
    EXPECT_EQ(
        database.scalar("SELECT printf('%.6f', (SELECT SUM(amount) FROM sale_payments) - total_amount) FROM sales"),
        "0.000000");
    EXPECT_EQ(database.scalar("SELECT COUNT(*) FROM sale_payments WHERE sale_id = (SELECT id FROM sales)"), "2");
}

TEST_F(PosSaleWriting, PaymentPartsThatDoNotFitTheTotalWriteNothing) {
    insertProduct("p", "Tea", 10, 2, 3);
    CartModel cart;
    cart.id = newCartId();
    cart.createdAt = QDateTime::currentDateTime();
    cart.items = {CartItemModel{newCartId(), product("p", "Tea", 3, 10), QString(), 2}};
    cart.totals = SaleCalculator::calculate({{6, 1}}, false, 0, false, 2);
    struct Case {
        const char* name;
        SalePayment payment;
    };
    // Removing the card part leaves a mixed payment with one part that still adds up to 6, so a
    // check of the sum alone would let it through.
    SalePayment cashOnly = SalePayment::split(6, 0);
    cashOnly.parts.pop_back();
    // The cart costs 6. The first two payments add up to 5 and 7. The others reach 6 but break
    // another rule: a negative part, 3 handed over for a cash part of 4, a mixed payment with one
    // part, or 5 handed over for 6.
    const Case cases[] = {
        {"short by one", SalePayment::split(2, 3)},   {"over by one", SalePayment::split(4, 3)},
        {"negative card", SalePayment::split(7, -1)}, {"tendered less than the cash part", SalePayment::split(4, 2, 3)},
        {"mixed without a card part", cashOnly},      {"cash handed over short", SalePayment::cash(6, 5)},
    };
    for (const Case& c : cases) {
        // The same cart, with the same id, goes through every case and is accepted further down. A
        // sale row left by a refused payment would make that last attempt fail on its key.
        const auto result = TestEnv::wait(datasource->completeSale(cart, c.payment));
        EXPECT_TRUE(result.isFailure()) << c.name;
    }
    EXPECT_EQ(database.count("sales"), 0);
    EXPECT_EQ(database.count("sale_payments"), 0);
    EXPECT_EQ(database.scalar("SELECT current_stock FROM products"), "10.0");

    // Cash with what was handed over: one part, its change derived.
    ASSERT_TRUE(TestEnv::wait(datasource->completeSale(cart, SalePayment::cash(6, 10))).isSuccess());
    EXPECT_EQ(database.scalar("SELECT method || ' ' || amount || ' ' || tendered FROM sale_payments"), "cash 6.0 10.0");
    // The change is 10 handed over less the 6 due.
    EXPECT_EQ(SalePayment::cash(6, 10).parts.front().change(), 4.0);
}

// The sale stores who sold, as the cashier source names them at the completion, and keeps
// it for the receipt.
TEST_F(PosSaleWriting, TheSaleStoresItsCashier) {
    insertProduct("p", "Tea", 10, 2, 3);
    auto cubit = makeCubit();
    QString cashier = QStringLiteral("Mona");
    // The source reads the local name by reference, so changing the variable between two sales is
    // enough to change the cashier.
    cubit->setCashierSource([&cashier] { return cashier; });
    const auto tea = product("p", "Tea", 3, 10, 2);
    // The second name is not Latin, which shows that the text reaches the column as UTF-8
    // unchanged.
    for (const char* name : {"Mona", "كريم"}) {
        cashier = QString::fromUtf8(name);
        TestEnv::wait(cubit->addToCart(tea));
        TestEnv::wait(cubit->completeSale(PaymentMethod::cash));
        ASSERT_EQ(cubit->state().status, PosStatus::success);
        ASSERT_TRUE(cubit->state().lastSale);
        EXPECT_EQ(cubit->state().lastSale->cashier, cashier);
        // The newest row is the sale just made; the one before it has to keep its own name.
        EXPECT_EQ(database.scalar("SELECT cashier_name FROM sales ORDER BY rowid DESC LIMIT 1"), name);
    }
    // Written as given, blanks around it dropped; none stays none.
    for (const char* given : {" Sara ", ""}) {
        // Goes straight to the datasource with the name as an argument, so the trimming shown here
        // happens on the writing side and not in the cubit.
        CartModel cart;
        cart.id = newCartId();
        cart.createdAt = QDateTime::currentDateTime();
        cart.items = {CartItemModel{newCartId(), tea, QStringLiteral("Drinks"), 1}};
        cart.totals.subtotal = cart.totals.totalAmount = 3;
        ASSERT_TRUE(
            TestEnv::wait(datasource->completeSale(cart, SalePayment::card(), QString::fromLatin1(given))).isSuccess());
        // A sale without a cashier stores NULL and not an empty text, and ifnull makes that
        // visible in the result.
        EXPECT_EQ(database.scalar("SELECT ifnull(cashier_name, 'NULL') FROM sales WHERE id = '" +
                                  cart.id.toStdString() + "'"),
                  *given ? "Sara" : "NULL");
    }
}

// Each checkout runs the same four statements; the connection keeps them prepared, so one
// refused halfway leaves nothing bound or half-stepped for the next, and the kept totals
// follow the rows through both.
TEST_F(PosSaleWriting, ACheckoutAfterARefusedOneReusesItsStatementsAndKeepsTheTotalsRight) {
    insertProduct("a", "A", 10, 1, 2);
    insertProduct("b", "B", 10, 1.5, 4);
    // Builds a cart with a new id from pairs of product id and quantity. Product b costs 4 and any
    // other id 2, as in the rows above, so an unknown id can be used to have the sale refused.
    auto makeCart = [&](std::vector<std::pair<const char*, int>> lines) {
        CartModel cart;
        cart.id = newCartId();
        cart.createdAt = QDateTime::currentDateTime();
        double subtotal = 0;
        for (const auto& [id, quantity] : lines) {
            const double price = std::string(id) == "b" ? 4 : 2;
            cart.items.push_back(CartItemModel{newCartId(),
                                               product(id, id, price, 10, std::string(id) == "b" ? 1.5 : 1), QString(),
                                               double(quantity)});
            subtotal += price * quantity;
        }
        cart.totals = SaleCalculator::calculate({{subtotal, 1}}, false, 0, false, 2);
        return cart;
    };
    // 1 × 2 + 2 × 4 = 10, paid with 20.
    const CartModel first = makeCart({{"a", 1}, {"b", 2}});
    ASSERT_TRUE(
        TestEnv::wait(datasource->completeSale(first, SalePayment::cash(10, 20), QStringLiteral("Mona"))).isSuccess());
    // Its second line names no product: refused after the sale row and a line were written.
    const auto refused =
        TestEnv::wait(datasource->completeSale(makeCart({{"b", 1}, {"missing", 1}}), SalePayment::card()));
    ASSERT_TRUE(refused.isFailure());
    // 3 × 4 + 2 × 2 = 16. No cashier is passed, so a name still bound from the first sale would
    // show up in this row.
    const CartModel third = makeCart({{"b", 3}, {"a", 2}});
    ASSERT_TRUE(TestEnv::wait(datasource->completeSale(third, PaymentMethod::card)).isSuccess());

    // The refused sale has no row between the two, and the dash shows that the third one has no
    // cashier.
    EXPECT_EQ(
        database.scalar("SELECT group_concat(id || ' ' || payment_method || ' ' || ifnull(cashier_name, '-') || ' ' || "
                        "total_amount, ', ') FROM (SELECT * FROM sales ORDER BY rowid)"),
        first.id.toStdString() + " cash Mona 10.0, " + third.id.toStdString() + " card - 16.0");
    // The refused sale's line for b would stand in the middle as "b1.0=4.0" if it had not been
    // rolled back.
    EXPECT_EQ(database.scalar("SELECT group_concat(product_id || quantity || '=' || total, ',') FROM "
                              "(SELECT * FROM sale_items ORDER BY rowid)"),
              "a1.0=2.0,b2.0=8.0,b3.0=12.0,a2.0=4.0");
    // Product a goes from 10 by 1 and 2 to 7, and b by 2 and 3 to 5. The unit of b in the refused
    // sale is not taken off.
    EXPECT_EQ(
        database.scalar("SELECT group_concat(id || current_stock, ',') FROM (SELECT * FROM products ORDER BY id)"),
        "a7.0,b5.0");
    // The cash sale stored one part with its 20. The card sale, given as a bare method, stored
    // none.
    EXPECT_EQ(database.scalar("SELECT count(*) || ' ' || tendered FROM sale_payments"), "1 20.0");
    const QStringList findings =
        TestEnv::wait(database.service().run([](SQLite::Database& db) { return ConsistencyCheck::findings(db); }));
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
    // Product b sold 2 and 3 units for 8 and 12. Counting the refused unit would give 6 and 24.
    EXPECT_EQ(database.scalar("SELECT units_sold || ' ' || revenue FROM product_sales_totals WHERE product_id = 'b'"),
              "5.0 20.0");

    // One prepared line statement served every line of all three checkouts.
    const auto lineRuns = TestEnv::wait(database.service().run([](SQLite::Database& db) {
        std::vector<int> runs;
        // Starting from null yields the connection's first prepared statement, and each call
        // yields the next until none is left. The 0 passed to the status call reads the run
        // counter without resetting it.
        for (sqlite3_stmt* s = sqlite3_next_stmt(db.getHandle(), nullptr); s; s = sqlite3_next_stmt(db.getHandle(), s))
            if (std::string(sqlite3_sql(s)).rfind("INSERT INTO sale_items", 0) == 0)
                runs.push_back(sqlite3_stmt_status(s, SQLITE_STMTSTATUS_RUN, 0));
        return runs;
    }));
    // (SQLite counts each trigger program the statement ran as a run of it too.)
    ASSERT_EQ(lineRuns.size(), 1u);
    // Three checkouts with two lines each make six runs, the refused line included. Runs of
    // triggers add to the count, so six is a lower bound and not an exact figure.
    EXPECT_GE(lineRuns.front(), 6);
}
