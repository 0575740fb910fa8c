// The derived texts of the product details and the product picker.

#include "products_page_fixture.h"

#include "core/components/status_chip.h"
#include "core/localization/localization.h"
#include "core/state/blind_counts.h"
#include "core/widgets/app_input_field.h"
#include "features/product/presentation/cubit/product_cubit.h"
#include "features/product/presentation/dialogs/product_details_dialog.h"
#include "features/product/presentation/screens/product_screen.h"
#include "features/product/presentation/widgets/product_card.h"
#include "features/product/presentation/widgets/product_characteristic_chips.h"
#include "features/product/presentation/widgets/product_filter_bar.h"
#include "features/product/presentation/widgets/product_list_view.h"
#include "features/product/presentation/widgets/product_selector.h"
#include "support/scoped_settings.h"
#include "support/test_env.h"

#include <QAbstractButton>
#include <QMap>
#include <QScopeGuard>
#include <QSemaphore>

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace {

TEST(ProductDetailsTexts, PricesStockMarginAndDates) {
    EXPECT_EQ(formatProductPrice(1234.5), "E£ 1,234.50");
    EXPECT_EQ(formatProductPrice(12), "E£ 12.00");
    EXPECT_EQ(formatProductPrice(0.125), "E£ 0.13");
    EXPECT_EQ(formatStockDisplay(QString("kg"), 12), "12 kg");
    EXPECT_EQ(formatStockDisplay(QString("kg"), 2.5), "2.50 kg");
    EXPECT_EQ(formatStockDisplay(std::nullopt, 7), "7");

    ProductModel p;
    p.sellingPrice = 0;
    EXPECT_FALSE(ProductDetailsDialog::marginOf(p));
    p.sellingPrice = 100;
    p.costPrice = 120;
    EXPECT_DOUBLE_EQ(*ProductDetailsDialog::marginOf(p), -20.0);
    p.updatedAt = QString("2025-03-01 14:05:09.120");
    EXPECT_EQ(ProductDetailsDialog::updatedDateOf(p), QString("01/03/2025"));
    {
        const ScopedSettings settings;
        settings.dates("MM/DD/YYYY", "12-hour");
        EXPECT_EQ(ProductDetailsDialog::updatedDateOf(p), QString("03/01/2025"));
    }
    p.updatedAt = QString();
    EXPECT_FALSE(ProductDetailsDialog::updatedDateOf(p));

    EXPECT_EQ(ProductDetailsDialog::footerStatText({3, 2, 1}),
              QString::fromUtf8("3 Characteristics · 2 Filled · 1 Missing"));
    EXPECT_EQ(ProductDetailsDialog::footerStatText({3, 3, 0}), QString::fromUtf8("3 Characteristics · 3 Filled"));
    Localization::instance().setLocale(QStringLiteral("ar"));
    EXPECT_EQ(ProductDetailsDialog::footerStatText({3, 2, 1}), QStringLiteral("3 خصائص · 2 مكتملة · 1 ناقصة"));
    Localization::instance().setLocale(QStringLiteral("en"));
    EXPECT_EQ(productStatusLabel(StatusType::lowStock), "Low stock");
    EXPECT_EQ(productStatusLabel(StatusType::pending), "Inactive");
}

TEST(ProductDetailsTexts, TheDialogLeavesOutWhatTheProductLacks) {
    ProductModel p;
    p.id = "p1";
    p.name = "Tea";
    p.sku = "T-1";
    p.note = QString("   ");
    p.sellingPrice = 100;
    p.costPrice = 120;
    ProductDetailsDialog dialog(ProductDetailsDialog::Data{p, {}, {}, {}});
    const QStringList texts = dialog.shownTexts();
    EXPECT_FALSE(texts.contains("Barcode"));
    EXPECT_FALSE(texts.contains("Notes"));
    EXPECT_TRUE(texts.contains("-20.0%"));
    EXPECT_TRUE(texts.contains("No characteristics assigned to this category."));
    EXPECT_EQ(texts.count(QString::fromUtf8("—")), 2);  // category and unit
}

// In Arabic the details read in Arabic, and their Close button, whose label is then Arabic
// too, still closes them.
TEST(ProductDetailsTexts, InArabicTheDialogReadsArabicAndItsCloseCloses) {
    Localization::instance().setLocale(QStringLiteral("ar"));
    const auto english = qScopeGuard([] { Localization::instance().setLocale(QStringLiteral("en")); });
    ProductModel p;
    p.id = "p1";
    p.name = "Tea";
    p.sku = "T-1";
    p.currentStock = 3;
    p.status = StatusType::inStock;
    ProductDetailsDialog dialog(ProductDetailsDialog::Data{p, {}, {}, {}});
    const QStringList texts = dialog.shownTexts();
    for (const char* label : {"المخزون الحالي", "الحد الأدنى للمخزون", "معلومات عامة", "التسعير", "سعر التكلفة"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(label))) << label << " in " << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Current Stock")));

    static_cast<QWidget&>(dialog).show();
    auto* close = dialog.findChild<QAbstractButton*>(QStringLiteral("ProductDetailsClose"));
    ASSERT_TRUE(close);
    close->click();
    EXPECT_TRUE(TestEnv::waitUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// While a blind stock take counts the product its details say "Being counted" where the stock
// and its status stood, and no chip tells whether it is in stock.
TEST(ProductDetailsTexts, ABlindCountHidesTheStockAndItsStatus) {
    ProductModel p;
    p.id = "p1";
    p.name = "Tea";
    p.sku = "T-1";
    p.currentStock = 4821;
    p.minStock = 5000;
    p.status = StatusType::lowStock;
    const auto uncounted = qScopeGuard([] {
        BlindCounts::publish({});
        TestEnv::flushEvents();
    });
    const auto read = [&p] {
        ProductDetailsDialog dialog(ProductDetailsDialog::Data{p, {}, {}, {}});
        QStringList texts = dialog.shownTexts();
        for (const StatusChip* chip : dialog.findChildren<StatusChip*>()) texts << chip->label();
        return texts;
    };
    const QString counting = trKey("products.stockBeingCounted");
    const QString low = productStatusLabel(StatusType::lowStock);
    const QStringList open = read();
    EXPECT_TRUE(open.contains(QStringLiteral("4821"))) << open.join('|').toStdString();
    EXPECT_TRUE(open.contains(low)) << open.join('|').toStdString();

    BlindCounts::publish({QStringLiteral("p1")});
    ASSERT_TRUE(TestEnv::waitUntil([] { return BlindCounts::instance().contains(QStringLiteral("p1")); }));
    const QStringList counted = read();
    for (const QString& text : counted) {
        EXPECT_FALSE(text.contains(QStringLiteral("4821")) || text.contains(QStringLiteral("4,821")))
            << text.toStdString();
        EXPECT_NE(text, low);
    }
    EXPECT_GE(counted.count(counting), 2) << counted.join('|').toStdString();
    EXPECT_TRUE(counted.contains(QStringLiteral("5000")));  // the minimum is no count
}

class ProductChips : public ProductsPageFixture {};

TEST_F(ProductChips, RequiredFirstAtMostThreeAndOneCategoryLoad) {
    seedProducts(2);
    addCharacteristic("c1", "A", "text", 1, 0, 0);
    addCharacteristic("c2", "B", "text", 1, 0, 1);
    addCharacteristic("c3", "C", "text", 1, 1, 2);
    addCharacteristic("c4", "D", "text", 1, 0, 3);
    addCharacteristic("c5", "E", "boolean", 1, 0, 4);
    for (const char* c : {"c1", "c2", "c3", "c4"})
        db.exec(std::string("INSERT INTO product_characteristic_values (id, product_id, characteristic_id, text_val) "
                            "VALUES ('p01") +
                c + "', 'p01', '" + c + "', 'v" + c + "')");
    // two loads of one category, as two pages would make
    const auto firstData = TestEnv::wait(ProductCharacteristicChips::load({product("p01", "SKU-01", "P01")}));
    const auto secondData = TestEnv::wait(ProductCharacteristicChips::load({product("p03", "SKU-03", "P03")}));
    ProductCharacteristicChips first(firstData, 1, "p01");
    ProductCharacteristicChips second(secondData, 1, "p03");
    EXPECT_EQ(first.chipTexts(), (QStringList{"vc3", "vc1", "vc2"}));
    EXPECT_EQ(second.chipCount(), 0);
    EXPECT_TRUE(second.isHidden());
    EXPECT_EQ(ProductCharacteristicChips::categoryLoadCount(), 1);
}

// Counts the statements on the page's own connection that read characteristic values.
class ValueReadCounter {
public:
    explicit ValueReadCounter(DatabaseService& database) : database_(database) { install(this); }
    ~ValueReadCounter() { install(nullptr); }
    int reads() const { return reads_; }

private:
    static int onStatement(unsigned, void* self, void*, void* sql) {
        if (std::strstr(static_cast<const char*>(sql), "product_characteristic_values"))
            ++static_cast<ValueReadCounter*>(self)->reads_;
        return 0;
    }
    void install(ValueReadCounter* counter) {
        TestEnv::wait(database_.run([counter](SQLite::Database& db) {
            sqlite3_trace_v2(db.getHandle(), counter ? SQLITE_TRACE_STMT : 0, counter ? onStatement : nullptr, counter);
            return true;
        }));
    }
    DatabaseService& database_;
    std::atomic<int> reads_ = 0;
};

// 25 products, each with the value "value NN" of its category's one characteristic.
class ProductCardChips : public ProductChips {
protected:
    void seedValues() {
        seedProducts(25);
        addCharacteristic("odd", "Odd", "text", 1);
        addCharacteristic("even", "Even", "text", 2);
        for (int i = 1; i <= 25; ++i) {
            const std::string num = (i < 10 ? "0" : "") + std::to_string(i);
            db.exec(
                "INSERT INTO product_characteristic_values (id, product_id, characteristic_id, text_val) VALUES ('v" +
                num + "', 'p" + num + "', '" + (i % 2 ? "odd" : "even") + "', 'value " + num + "')");
        }
    }
    QStringList chipsOf(const QString& name) const {
        for (ProductCard* row : list()->rows())
            if (row->product().name == name) return row->chips()->chipTexts();
        return {};
    }
    QStringList shownNames() const {
        QStringList names;
        for (ProductCard* row : list()->rows()) names << row->product().name;
        return names;
    }
    void type(const QString& text) { screen->filterBar()->searchBar()->field()->setText(text); }
};

// Holds the database worker until it goes out of scope: reads queue up behind it.
class WorkerHold {
public:
    explicit WorkerHold(DatabaseService& database) {
        held_ = database.run([gate = gate_](SQLite::Database&) {
            gate->acquire();
            return true;
        });
    }
    ~WorkerHold() {
        gate_->release();
        TestEnv::wait(held_);
    }

private:
    std::shared_ptr<QSemaphore> gate_ = std::make_shared<QSemaphore>();
    QFuture<bool> held_;
};

TEST_F(ProductCardChips, APageAndEachKeystrokeReadTheShownValuesInOneQuery) {
    seedValues();
    ValueReadCounter counter(db.service());
    openPage();
    EXPECT_EQ(list()->rows().size(), 20);
    EXPECT_EQ(counter.reads(), 1);
    EXPECT_EQ(chipsOf("P25"), QStringList{"value 25"});
    EXPECT_EQ(chipsOf("P06"), QStringList{"value 06"});

    struct Keystroke {
        const char* text;
        int rows;
        int reads;
    };
    const Keystroke keystrokes[] = {
        {"p0", 9, 1},   // P05..P01 are new: one read for all of them
        {"p1", 10, 1},  // all new
        {"p", 20, 1},   // P25..P20 and P09..P06 are new
        {"p2", 6, 0},   // all on screen already
    };
    int reads = counter.reads();
    for (const auto& key : keystrokes) {
        type(key.text);
        waitForCards();
        EXPECT_EQ(list()->rows().size(), key.rows) << key.text;
        EXPECT_EQ(counter.reads(), reads + key.reads) << key.text;
        reads = counter.reads();
    }
    EXPECT_EQ(chipsOf("P22"), QStringList{"value 22"});
}

// A row shown for a product it did not show before has that product's chips as it appears; a
// read for a keystroke that a later one replaced shows nothing when it answers.
TEST_F(ProductCardChips, RowsShownForNewProductsComeWithTheirChipsAndAReplacedReadIsDropped) {
    seedValues();
    openPage();
    const auto shownBy = [this] {
        QHash<ProductCard*, QString> names;
        for (ProductCard* row : list()->rows()) names.insert(row, row->product().name);
        return names;
    };
    // The chips of the rows that show another product than they did.
    const auto newlyShown = [this](const QHash<ProductCard*, QString>& was) {
        QMap<QString, QStringList> chips;
        for (ProductCard* row : list()->rows())
            if (was.value(row) != row->product().name) chips.insert(row->product().name, row->chips()->chipTexts());
        return chips;
    };
    auto valuesOf = [](int from, int to) {
        QMap<QString, QStringList> values;
        for (int i = from; i <= to; ++i) {
            const QString num = QString::number(i).rightJustified(2, QLatin1Char('0'));
            values.insert("P" + num, {"value " + num});
        }
        return values;
    };

    QHash<ProductCard*, QString> was = shownBy();
    type("p0");  // P09..P06 are on screen already
    waitForCards();
    EXPECT_EQ(newlyShown(was), valuesOf(1, 5));

    was = shownBy();
    const QStringList before = shownNames();
    {
        WorkerHold hold(db.service());
        type("p1");  // P14..P10 need their chips read
        EXPECT_FALSE(list()->showsCurrentState());
        EXPECT_EQ(shownNames(), before);
        for (ProductCard* row : list()->rows())
            EXPECT_EQ(row->chips()->chipTexts(), QStringList{"value " + row->product().name.mid(1)});
        type("p2");  // P25..P20 wait hidden with their chips since the first page: shown at once
        EXPECT_TRUE(list()->showsCurrentState());
    }
    // the read for "p1" answers after "p2" showed
    TestEnv::wait(db.service().run([](SQLite::Database&) { return true; }));
    TestEnv::flushEvents();
    EXPECT_EQ(shownNames(), (QStringList{"P25", "P24", "P23", "P22", "P21", "P20"}));
    EXPECT_EQ(newlyShown(was), valuesOf(20, 25));
}

TEST_F(ProductCardChips, ValuesSavedWithAProductShowOnItsRow) {
    seedValues();
    openPage();
    ASSERT_EQ(chipsOf("P25"), QStringList{"value 25"});
    ProductModel edited = list()->rows().first()->product();
    ProductCharacteristicValue value;
    value.characteristicId = "odd";
    value.textVal = QString("edited");
    edited.characteristicValues = {value};
    ASSERT_TRUE(TestEnv::wait(datasource->updateProduct(edited, {"odd"})).isSuccess());
    screen->productCubit()->getProducts();  // as the list does after the edit page saves
    TestEnv::waitUntil([&] { return chipsOf("P25") == QStringList{"edited"}; });
    EXPECT_EQ(chipsOf("P25"), QStringList{"edited"});
    EXPECT_EQ(chipsOf("P24"), QStringList{"value 24"});
}

TEST_F(ProductChips, ThePickerFollowsTheListStateAndOffersEveryProduct) {
    seedProducts(3);
    insertProduct("x", "Loose tea", "", 2, 1, 1, 0, "2025-01-01 09:00:00.000");
    auto cubit = std::make_shared<ProductCubit>(datasource);
    std::optional<ProductRefHandle> chosen;
    ProductSelector selector(cubit, std::nullopt, [&](const std::optional<ProductRefHandle>& ref) { chosen = ref; });
    auto loading = cubit->getProducts();
    // While the list loads (unless the worker already answered) the picker shows no choices.
    if (std::holds_alternative<ProductLoading>(cubit->state())) {
        EXPECT_NE(selector.dropdown(), selector.currentView());
    }
    TestEnv::wait(std::move(loading));
    cubit->filterByCategory(1, QString("Drinks"));
    ASSERT_EQ(selector.currentView(), selector.dropdown());
    EXPECT_EQ(selector.dropdown()->itemCount(), 4);  // filters do not apply
    const auto found = selector.dropdown()->filtered("p01 sku");
    ASSERT_EQ(found.size(), 1u);  // across the end of the name and the start of the SKU
    EXPECT_EQ(selector.dropdown()->itemSubtitle(found[0]), "SKU-01");
    const auto loose = selector.dropdown()->filtered("loose");
    ASSERT_EQ(loose.size(), 1u);
    EXPECT_EQ(selector.dropdown()->itemSubtitle(loose[0]), "");
}

}  // namespace
