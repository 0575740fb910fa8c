/*
 * Drives a real PosCubit over the fixture's SQLite database and checks the state it publishes
 * after cart changes, searches, scans and completed sales. Cart operations return futures, so the
 * tests wait for them before reading state(), except where the overlap of several calls is the
 * point. A published cart is reached through a shared pointer, so comparing pointers shows whether
 * a refused step left the very same cart in place. Tests that store a sale first insert the
 * product row, because the products given to the cubit exist only in memory.
 */
#include "pos_fixture.h"

#include "core/dependency_injection/service_locator.h"
#include "core/services/stock_alerts/stock_alerts.h"
#include "support/scoped_settings.h"
#include "support/search_fold_cases.h"

#include <QSemaphore>
#include <QSignalSpy>

#include <SQLiteCpp/Database.h>

using PosCubitTest = PosFixture;

// The limit is checked against the quantity the line would have afterwards: with a stock of 2 the
// first two adds pass, and the third is refused because it would make 3.
TEST_F(PosCubitTest, StockLimitsOnAddAndRaise) {
    auto cubit = makeCubit();
    const auto two = product("p", "Tea", 3, 2);
    TestEnv::wait(cubit->addToCart(two));
    TestEnv::wait(cubit->addToCart(two));
    EXPECT_EQ(cubit->state().status, PosStatus::success);
    // Kept as a pointer so that the check after the refusal compares identity. An equal copy
    // published in its place would fail it.
    const CartPtr kept = cubit->state().cart;
    TestEnv::wait(cubit->addToCart(two));
    EXPECT_EQ(cubit->state().status, PosStatus::failure);
    EXPECT_EQ(cubit->state().actionStatus, ActionStatus::addItem);
    EXPECT_EQ(cubit->state().errorMessage, QStringLiteral("Cannot add \"Tea\": not enough stock."));
    EXPECT_EQ(cubit->state().cart, kept);
    EXPECT_EQ(cubit->state().totalQuantity(), 2);

    // Raising a line meets the same limit as adding, but reports its own action and its own
    // wording, so the two refusals can be told apart.
    TestEnv::wait(cubit->increaseQuantity(QStringLiteral("p")));
    EXPECT_EQ(cubit->state().actionStatus, ActionStatus::increaseQuantity);
    EXPECT_EQ(cubit->state().errorMessage, QStringLiteral("Cannot add more \"Tea\": not enough stock."));
    EXPECT_EQ(cubit->state().totalQuantity(), 2);

    // A fractional stock below one unit refuses at once; no stock figure means no limit.
    TestEnv::wait(cubit->addToCart(product("half", "Half", 1, 0.5)));
    EXPECT_EQ(cubit->state().errorMessage, QStringLiteral("Cannot add \"Half\": not enough stock."));
    const auto unlimited = product("u", "Free", 1, std::nullopt);
    for (int i = 0; i < 12; ++i) TestEnv::wait(cubit->addToCart(unlimited));
    EXPECT_EQ(cubit->state().status, PosStatus::success);
    // "Half" was refused and left no line, so the last line is the unlimited product, with all 12
    // adds merged into it.
    EXPECT_EQ(cubit->state().cart->items.back().quantity, 12);
}

// Adding a product that is already in the cart raises its line in place. The adds a, b, a, a
// therefore give two lines, with a still first and holding 3.
TEST_F(PosCubitTest, LinesKeepPositionIdAndCapturedProduct) {
    auto cubit = makeCubit();
    const auto a = product("a", "A", 1, 10), b = product("b", "B", 2, 10);
    TestEnv::wait(cubit->addToCart(a));
    TestEnv::wait(cubit->addToCart(b));
    // Taken while the line holds one unit, to show later that raising it does not give it a new
    // id.
    const QString lineA = cubit->state().cart->items[0].id;
    const QString cartId = cubit->state().cart->id;
    const QDateTime createdAt = cubit->state().cart->createdAt;
    TestEnv::wait(cubit->addToCart(a));
    TestEnv::wait(cubit->addToCart(a));
    auto cart = cubit->state().cart;
    ASSERT_EQ(cart->items.size(), 2u);
    EXPECT_EQ(cart->items[0].id, lineA);
    EXPECT_EQ(cart->items[0].quantity, 3);
    // Compares product pointers: the line holds on to the object it was given.
    EXPECT_EQ(cart->items[0].product, a);
    // 3 × 1 for a plus 1 × 2 for b.
    EXPECT_EQ(cart->totals.subtotal, 5);

    // Nothing to do: nothing is published.
    QSignalSpy spy(cubit.get(), &CubitBase::stateChanged);
    // No line has this product id, so both calls must end without emitting. The spy is attached
    // only now, which keeps the earlier adds out of its count.
    TestEnv::wait(cubit->increaseQuantity(QStringLiteral("zzz")));
    TestEnv::wait(cubit->decreaseQuantity(QStringLiteral("zzz")));
    EXPECT_EQ(spy.count(), 0);

    TestEnv::wait(cubit->decreaseQuantity(QStringLiteral("a")));
    EXPECT_EQ(cubit->state().cart->items[0].quantity, 2);
    // The line of b holds a single unit, so lowering it takes the whole line away instead of
    // leaving one with quantity 0.
    TestEnv::wait(cubit->decreaseQuantity(QStringLiteral("b")));
    EXPECT_EQ(cubit->state().actionStatus, ActionStatus::decreaseQuantity);
    ASSERT_EQ(cubit->state().cart->items.size(), 1u);
    TestEnv::wait(cubit->removeItem(QStringLiteral("a")));
    EXPECT_EQ(cubit->state().actionStatus, ActionStatus::removeItem);
    ASSERT_TRUE(cubit->state().cart);  // emptied, not gone
    EXPECT_TRUE(cubit->state().cart->items.empty());
    // An emptied cart has its totals worked out anew, back to the default values, with nothing
    // left over from the removed lines.
    EXPECT_EQ(cubit->state().cart->totals, SaleTotals{});

    // Refilled: still the first id and creation time.
    TestEnv::wait(cubit->addToCart(b));
    EXPECT_EQ(cubit->state().cart->id, cartId);
    EXPECT_EQ(cubit->state().cart->createdAt, createdAt);
}

// Three overlapping adds against a stock of 2. If they all started from the same empty cart, each
// would publish a quantity of 1 and taps would be lost; taken one after another they give 1, 2 and
// a refusal.
TEST_F(PosCubitTest, QuickTapsAllCount) {
    auto cubit = makeCubit();
    const auto p = product("p", "Tea", 3, 2);
    // Started without waiting: each waits for the cart the previous one published.
    auto first = cubit->addToCart(p);
    auto second = cubit->addToCart(p);
    auto third = cubit->addToCart(p);
    TestEnv::wait(std::move(first));
    TestEnv::wait(std::move(second));
    TestEnv::wait(std::move(third));
    ASSERT_TRUE(cubit->state().cart);
    EXPECT_EQ(cubit->state().cart->items.size(), 1u);
    EXPECT_EQ(cubit->state().totalQuantity(), 2);
    EXPECT_EQ(cubit->state().status, PosStatus::failure);  // the third went past the stock
}

TEST_F(PosCubitTest, TaxFromTheSettingsOnEveryChange) {
    // One settings situation and the totals expected from it. The arrange step runs after the
    // table has been created empty and before the cubit exists.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool taxEnabled;
        double tax;
        double total;
    };
    // Missing or unreadable settings count as no tax and do not stop the add. With tax on top the
    // total grows to 114; with the tax inside the prices it stays at 100 and only the tax share is
    // worked out.
    const std::vector<Case> cases{
        {"no settings row", [] {}, false, 0, 100},
        {"tax off", [this] { setTax(false, 14); }, false, 0, 100},
        {"14 % on top", [this] { setTax(true, 14); }, true, 14, 114},
        {"0 %", [this] { setTax(true, 0); }, true, 0, 100},
        // 100 × 14 / 114 = 12.2807…, rounded to the cent.
        {"prices hold the tax", [this] { setTax(true, 14, true); }, true, 12.28, 100},
        {"unreadable settings", [this] { database.exec("DROP TABLE settings"); }, false, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases leave a row behind, so each case starts from a new, empty table. The 14 in
        // the column default has no effect until a row is inserted.
        database.exec("DROP TABLE IF EXISTS settings");
        database.exec("CREATE TABLE settings (id INTEGER PRIMARY KEY CHECK(id = 1), store_name TEXT NOT NULL, "
                      "currency TEXT NOT NULL DEFAULT 'EGP', currency_symbol TEXT NOT NULL DEFAULT 'E£', "
                      "tax_enabled INTEGER NOT NULL DEFAULT 0, tax_percentage REAL NOT NULL DEFAULT 14, "
                      "prices_include_tax INTEGER NOT NULL DEFAULT 0, updated_at TEXT)");
        c.arrange();
        // A new cubit for each case, so that no cart from the case before is carried along.
        auto cubit = makeCubit();
        TestEnv::wait(cubit->addToCart(product("p", "Big", 50, std::nullopt)));
        // The second change brings the subtotal from 50 to 100, so the expected figures hold only
        // if the tax is worked out again after the add.
        TestEnv::wait(cubit->increaseQuantity(QStringLiteral("p")));
        ASSERT_TRUE(cubit->state().cart);
        const SaleTotals& totals = cubit->state().cart->totals;
        EXPECT_EQ(totals.subtotal, 100);
        EXPECT_EQ(totals.taxEnabled, c.taxEnabled);
        EXPECT_DOUBLE_EQ(totals.taxAmount, c.tax);
        EXPECT_DOUBLE_EQ(totals.totalAmount, c.total);
    }
}

// The stored query is trimmed but keeps its letter case, while matching ignores case: "  aBc " is
// stored as "aBc" and still finds "GT-ABC".
TEST_F(PosCubitTest, SearchTrimsAndMatchesNameSkuOrBarcode) {
    auto cubit = makeCubit();
    // Product 1 has "abc" in its SKU and product 2 in its barcode. "Abacus" is there as a near
    // miss, since it starts with "aba" and must not be found.
    cubit->setProducts({product("1", "Green Tea", 1, 5, 0, "GT-ABC"),
                        product("2", "Coffee", 1, 5, 0, nullptr, "99abc1"), product("3", "Milk", 1, 5),
                        product("4", "Abacus", 1, 5)});
    struct Case {
        const char* query;
        const char* stored;
        std::vector<const char*> ids;
    };
    // An empty query shows the whole list, and one without a match gives an empty list.
    for (const Case& c : {Case{"  aBc ", "aBc", {"1", "2"}}, Case{"", "", {"1", "2", "3", "4"}},
                          Case{"tea", "tea", {"1"}}, Case{"zzz", "zzz", {}}}) {
        cubit->searchProducts(QString::fromLatin1(c.query));
        EXPECT_EQ(cubit->state().searchQuery, QLatin1String(c.stored));
        std::vector<QString> got;
        // The ids are collected in list order, so the comparison also fails if filtering reorders
        // the products.
        for (const auto& p : *cubit->state().filteredProducts) got.push_back(p->productId);
        std::vector<QString> want;
        for (const char* id : c.ids) want.push_back(QString::fromLatin1(id));
        EXPECT_EQ(got, want) << c.query;
    }
    // A new product list keeps the search.
    cubit->searchProducts(QStringLiteral("milk"));
    // The stored query "milk" is applied to the new list at once: "Soy Milk" stays and "Bread" is
    // filtered out, with no new call to searchProducts.
    cubit->setProducts({product("5", "Soy Milk", 1, 5), product("6", "Bread", 1, 5)});
    ASSERT_EQ(cubit->state().filteredProducts->size(), 1u);
    EXPECT_EQ(cubit->state().filteredProducts->front()->productId, QStringLiteral("5"));
}

// The counter's scans and searches go through its index of the catalogue: a code names the
// first product that has it as barcode or SKU, and a search never matches across two fields.
TEST_F(PosCubitTest, ScansNameTheFirstProductWithTheCodeAndSearchesStayInOneField) {
    auto cubit = makeCubit();
    // Products 1 and 3 share both codes with the fields swapped, so for either code the earlier
    // product has to win. The barcode of product 1 also carries blanks, which must not keep a scan
    // from finding it.
    cubit->setProducts({product("1", "Green", 1, 5, 0, "TEA-1", " 6221000000017 "), product("2", "Tea", 1, 5),
                        product("3", "Black", 1, 5, 0, "6221000000017", "TEA-1"), product("4", "Cup", 1, 5, 0, "X-9")});
    struct Scan {
        const char* typed;
        const char* id;  // none: not found
    };
    // Blanks around the typed code are dropped, and in "2*X-9" the code is what follows the star.
    // Unlike a search, a scan needs the whole code in its exact letter case, and a product name is
    // not a code.
    for (const Scan& c : {Scan{"6221000000017", "1"}, Scan{"TEA-1", "1"}, Scan{" X-9 ", "4"}, Scan{"2*X-9", "4"},
                          Scan{"x-9", nullptr}, Scan{"TEA", nullptr}, Scan{"Green", nullptr}}) {
        const PosCubit::ScannedCode scanned = cubit->findScannedCode(QString::fromLatin1(c.typed));
        if (!c.id) {
            EXPECT_FALSE(scanned.product) << c.typed;
            continue;
        }
        ASSERT_TRUE(scanned.product) << c.typed;
        EXPECT_EQ(scanned.product->productId, QLatin1String(c.id)) << c.typed;
    }
    struct Search {
        const char* query;
        std::vector<const char*> ids;
    };
    // "ntea" would match only if "Green" and "TEA-1" were joined, and "k6" only if "Black" ran
    // into the digits of its SKU. "TEA" finds products 1 and 3 by their codes and product 2 by its
    // name.
    for (const Search& c : {Search{"ntea", {}}, Search{"0017", {"1", "3"}}, Search{"tea-1", {"1", "3"}},
                            Search{"k6", {}}, Search{"TEA", {"1", "2", "3"}}}) {
        cubit->searchProducts(QString::fromLatin1(c.query));
        std::vector<QString> got;
        for (const auto& p : *cubit->state().filteredProducts) got.push_back(p->productId);
        std::vector<QString> want;
        for (const char* id : c.ids) want.push_back(QString::fromLatin1(id));
        EXPECT_EQ(got, want) << c.query;
    }
}

// There are two ways to have nothing to sell: no cart yet, and a cart whose last line was removed.
// Both get the same refusal, and no sale is written.
TEST_F(PosCubitTest, CompletingEmptyFailedAndSuccessfulSales) {
    insertProduct("p", "Tea", 5, 2, 3);
    auto cubit = makeCubit();
    TestEnv::wait(cubit->completeSale(PaymentMethod::cash));
    EXPECT_EQ(cubit->state().status, PosStatus::failure);
    EXPECT_EQ(cubit->state().actionStatus, ActionStatus::completeSale);
    EXPECT_EQ(cubit->state().errorMessage, QStringLiteral("Cannot complete sale: cart is empty."));

    const auto tea = product("p", "Tea", 3, 5);
    TestEnv::wait(cubit->addToCart(tea));
    TestEnv::wait(cubit->removeItem(QStringLiteral("p")));
    TestEnv::wait(cubit->completeSale(PaymentMethod::cash));
    EXPECT_EQ(cubit->state().errorMessage, QStringLiteral("Cannot complete sale: cart is empty."));
    EXPECT_EQ(database.count("sales"), 0);

    // A refused write keeps the cart for another try.
    TestEnv::wait(cubit->addToCart(tea));
    const CartPtr cart = cubit->state().cart;
    // With the table for the lines gone, the sale cannot be stored whole. The count below shows
    // that no sales row is left without its lines.
    database.exec("DROP TABLE sale_items");
    TestEnv::wait(cubit->completeSale(PaymentMethod::card));
    EXPECT_EQ(cubit->state().status, PosStatus::failure);
    EXPECT_EQ(cubit->state().actionStatus, ActionStatus::completeSale);
    // The database's own text reaches the state, which is why the missing table is named in it.
    EXPECT_TRUE(cubit->state().errorMessage->contains(QStringLiteral("sale_items")));
    EXPECT_EQ(cubit->state().cart, cart);
    EXPECT_EQ(database.count("sales"), 0);
}

TEST_F(PosCubitTest, SuccessDropsTheCartAndTheNextAddStartsANewOne) {
    insertProduct("p", "Tea", 5, 2, 3);
    auto cubit = makeCubit();
    const auto tea = product("p", "Tea", 3, 5);
    TestEnv::wait(cubit->addToCart(tea));
    const QString firstId = cubit->state().cart->id;
    // Connected after the add, so the list holds only what the completion publishes: loading
    // first, then success, and nothing more.
    std::vector<PosStatus> seen;
    QObject::connect(cubit.get(), &CubitBase::stateChanged, [&] { seen.push_back(cubit->state().status); });
    TestEnv::wait(cubit->completeSale(PaymentMethod::cash));
    EXPECT_EQ(seen, (std::vector<PosStatus>{PosStatus::loading, PosStatus::success}));
    EXPECT_FALSE(cubit->state().cart);
    // The finished sale took its cart with it, so this add has to make a new cart with a new id.
    TestEnv::wait(cubit->addToCart(tea));
    EXPECT_NE(cubit->state().cart->id, firstId);
}

// A sale is dated when it is completed: a cart started long before keeps its id, and the
// sale and what the sale returns carry the moment of completion.
TEST_F(PosCubitTest, ASaleTakesTheTimeItWasCompleted) {
    insertProduct("p", "Tea", 5, 2, 3);
    auto cubit = makeCubit();
    QDateTime now(QDate(2026, 3, 1), QTime(22, 58, 56));
    // The clock reads the local variable by reference, so assigning to it later moves the cubit's
    // time without setting the clock again.
    cubit->setClock([&now] { return now; });
    TestEnv::wait(cubit->addToCart(product("p", "Tea", 3, 5)));
    now = QDateTime(QDate(2026, 3, 1), QTime(23, 10, 4));
    TestEnv::wait(cubit->completeSale(PaymentMethod::cash));
    ASSERT_EQ(cubit->state().status, PosStatus::success);
    // The cart was started at 22:58:56, yet the returned sale carries 23:10:04. The creation time
    // is replaced at completion, and the stored row must agree with it.
    EXPECT_EQ(cubit->state().lastSale->cart.createdAt, now);
    EXPECT_EQ(database.scalar("SELECT created_at FROM sales"), "2026-03-01 23:10:04");
}

// Stock 5 less 2 sold leaves 3, which equals the minimum. The alert is due on reaching the
// minimum, not only below it.
TEST_F(PosCubitTest, ASaleThatTakesAProductToItsMinimumRaisesAStockAlert) {
    insertProduct("p", "Tea", 5, 2, 3);
    database.exec("UPDATE products SET min_stock = 3 WHERE id = 'p'");
    serviceLocator().registerInstance<DatabaseService>(database.shared());
    ScopedSettings scoped;
    QStringList alerts;
    // No receiver object is given, so the connection does not end by itself. It is cut below,
    // before the captured list goes out of scope, because the sender is a shared instance.
    const auto connection = QObject::connect(&StockAlerts::instance(), &StockAlerts::reached,
                                             [&](const QString& message) { alerts << message; });
    // A notifier that does nothing keeps the test from showing a desktop message. It is taken out
    // again at the end, since the instance is shared.
    StockAlerts::instance().setDesktopNotifier([](const QString&, const QString&) {});
    auto cubit = makeCubit();
    const auto tea = product("p", "Tea", 3, 5);
    TestEnv::wait(cubit->addToCart(tea));
    TestEnv::wait(cubit->increaseQuantity(QStringLiteral("p")));
    TestEnv::wait(cubit->completeSale(PaymentMethod::cash));
    ASSERT_EQ(cubit->state().status, PosStatus::success);
    // The alert need not have arrived when the sale's future is done, so the test waits for it.
    EXPECT_TRUE(TestEnv::waitUntil([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Low stock: Tea (3 left, minimum 3)")});
    QObject::disconnect(connection);
    StockAlerts::instance().setDesktopNotifier(nullptr);
    serviceLocator().reset();
}

TEST_F(PosCubitTest, ClosedWhileWaitingPublishesNothing) {
    auto cubit = makeCubit();
    const auto p = product("p", "Tea", 3, 5);
    // Both reads queue behind this job, so the holder is closed before either answers.
    QSemaphore gate;
    // This job holds the database service until the gate opens, which fixes the order: both adds
    // are pending, then the cubit is closed, then their reads run.
    QFuture<void> busy = database.service().run([&gate](SQLite::Database&) { gate.acquire(); });
    auto first = cubit->addToCart(p);
    auto second = cubit->addToCart(p);
    cubit->close();
    gate.release();
    TestEnv::wait(busy);
    // Closing must not leave the pending adds hanging: both futures still have to finish, although
    // nothing is published.
    TestEnv::wait(std::move(first));
    TestEnv::wait(std::move(second));
    EXPECT_FALSE(cubit->state().cart);
}

// Each case pairs a stored name with another way to type it. The products are numbered in case
// order, so counting again in the second loop gives the id each search has to find.
TEST_F(PosCubitTest, SearchFindsArabicNamesHoweverKeyed) {
    auto cubit = makeCubit();
    std::vector<PosProductPtr> products;
    int n = 0;
    for (const auto& c : SearchFoldCases::cases()) {
        PosProduct p;
        p.productId = QString::number(++n);
        p.name = c.name;
        p.sellingPrice = 1;
        p.categoryName = QStringLiteral("Drinks");
        products.push_back(std::make_shared<const PosProduct>(std::move(p)));
    }
    cubit->setProducts(products);
    n = 0;
    for (const auto& c : SearchFoldCases::cases()) {
        cubit->searchProducts(c.search);
        // Exactly one hit is asked for, so a folding so loose that it also matches another case's
        // name would fail here.
        ASSERT_EQ(cubit->state().filteredProducts->size(), 1u) << c.what;
        EXPECT_EQ(cubit->state().filteredProducts->front()->productId, QString::number(++n)) << c.what;
    }
    cubit->searchProducts(SearchFoldCases::nowhere());
    EXPECT_TRUE(cubit->state().filteredProducts->empty());
}
