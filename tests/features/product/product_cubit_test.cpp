#include "features/product/presentation/cubit/product_cubit.h"
#include "catalog_fixture.h"
#include "features/product/presentation/widgets/product_filter_index.h"
#include "support/search_fold_cases.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QStringList ids(const ProductList& list) {
    QStringList result;
    for (const ProductModel& p : list) result << p.id;
    return result;
}

class ProductCubitTest : public CatalogFixture {
protected:
    void SetUp() override {
        //            id    name            sku      cat unit stock min created_at                 barcode
        insertProduct("p1", "Apple Juice", "AJ-01", 1, 1, 5, 1, "2025-01-01 10:00:00.000", "'111AB'");
        insertProduct("p2", "Banana Chips", "BC-AB", 2, 2, 0, 0, "2025-01-02 10:00:00.000");
        insertProduct("p3", "cherry cola", "CC-01", 1, 2, 12, 1, "2025-01-03 10:00:00.100", "'222'");
        insertProduct("p4", "Date Bar", "DB-01", 2, 1, -2, 0, "2025-01-03 10:00:00.500");
        insertProduct("p5", "Zucchini", "ZZ-1", 1, 1, 7, 1, "2024-12-31 10:00:00.000");
    }

    std::unique_ptr<ProductCubit> loadedCubit() {
        auto cubit = std::make_unique<ProductCubit>(datasource);
        TestEnv::wait(cubit->getProducts());
        return cubit;
    }
    static const ProductSuccess& success(const ProductCubit& cubit) { return std::get<ProductSuccess>(cubit.state()); }
};

}  // namespace

TEST_F(ProductCubitTest, FiltersSearchesAndSortsInMemory) {
    struct Case {
        const char* what;
        std::function<void(ProductCubit&)> act;
        QStringList expected;
    };
    const Case cases[] = {
        {"newest first by default", [](ProductCubit&) {}, {"p4", "p3", "p2", "p1", "p5"}},
        {"category", [](ProductCubit& c) { c.filterByCategory(1, "Drinks"); }, {"p3", "p1", "p5"}},
        {"unit", [](ProductCubit& c) { c.filterByUnit(2, "Kilogram"); }, {"p3", "p2"}},
        {"unit drops category",
         [](ProductCubit& c) {
             c.filterByCategory(1, "Drinks");
             c.filterByUnit(1, "Piece");
         },
         {"p4", "p1", "p5"}},
        {"category drops unit",
         [](ProductCubit& c) {
             c.filterByUnit(1, "Piece");
             c.filterByCategory(2, "Snacks");
         },
         {"p4", "p2"}},
        {"search ignores case across name, SKU and barcode",
         [](ProductCubit& c) { c.searchProducts(" ab "); },
         {"p2", "p1"}},
        {"search within a category",
         [](ProductCubit& c) {
             c.filterByCategory(1, "Drinks");
             c.searchProducts("c");
         },
         {"p3", "p1", "p5"}},
        {"search by barcode digits", [](ProductCubit& c) { c.searchProducts("22"); }, {"p3"}},
        {"clear filters clears the search too",
         [](ProductCubit& c) {
             c.filterByCategory(2, "Snacks");
             c.searchProducts("date");
             c.clearFilters();
         },
         {"p4", "p3", "p2", "p1", "p5"}},
        {"name ascending, lower-cased",
         [](ProductCubit& c) { c.changeSort(ProductSortField::name); },
         {"p1", "p2", "p3", "p4", "p5"}},
        {"sku ascending", [](ProductCubit& c) { c.changeSort(ProductSortField::sku); }, {"p1", "p2", "p3", "p4", "p5"}},
        {"stock ascending",
         [](ProductCubit& c) { c.changeSort(ProductSortField::stock); },
         {"p4", "p2", "p1", "p5", "p3"}},
        {"stock twice flips to descending",
         [](ProductCubit& c) {
             c.changeSort(ProductSortField::stock);
             c.changeSort(ProductSortField::stock);
         },
         {"p3", "p5", "p1", "p2", "p4"}},
        {"another field sorts ascending again",
         [](ProductCubit& c) {
             c.changeSort(ProductSortField::stock);
             c.changeSort(ProductSortField::stock);
             c.changeSort(ProductSortField::name);
         },
         {"p1", "p2", "p3", "p4", "p5"}},
        {"the default field again flips to oldest first",
         [](ProductCubit& c) { c.changeSort(ProductSortField::createdAt); },
         {"p5", "p1", "p2", "p3", "p4"}},
        {"sort is kept by a later filter",
         [](ProductCubit& c) {
             c.changeSort(ProductSortField::name);
             c.filterByUnit(2, "Kilogram");
         },
         {"p2", "p3"}},
    };
    for (const auto& c : cases) {
        auto cubit = loadedCubit();
        c.act(*cubit);
        EXPECT_EQ(ids(success(*cubit).products), c.expected) << c.what;
        EXPECT_EQ(success(*cubit).allProducts.size(), 5) << c.what;
        EXPECT_EQ(success(*cubit).page, 0) << c.what;
    }
}

TEST_F(ProductCubitTest, SearchLowersTextBeyondAsciiAndNeverMatchesAcrossFields) {
    insertProduct("u1", "\xc3\x84PFEL Saft", "\xd8\xb9\xd8\xb5\xd9\x8a\xd8\xb1-1", 1, 1, 1, 0,
                  "2025-03-01 00:00:00.000");
    insertProduct("u2", "ab", "cd", 1, 1, 1, 0, "2025-03-02 00:00:00.000", "'EF'");
    auto cubit = loadedCubit();
    struct Case {
        QString search;
        QStringList expected;
    };
    const Case cases[] = {
        {QString::fromUtf8("\xc3\xa4pfel"), {"u1"}},                      // Ä lower-cases to ä
        {QString::fromUtf8("\xd8\xb9\xd8\xb5\xd9\x8a\xd8\xb1"), {"u1"}},  // Arabic SKU
        {"bcd", {}},                                                      // name and SKU are separate texts
        {QStringLiteral("b\x01"
                        "c"),
         {}},
        {"ef", {"u2"}},
    };
    for (const auto& c : cases) {
        cubit->searchProducts(c.search);
        EXPECT_EQ(ids(success(*cubit).products), c.expected) << c.search.toStdString();
    }
    EXPECT_EQ(ProductFilterIndex::lowerText(QString::fromUtf8("Stra\xc3\x9f"
                                                              "E \xc4\xb0")),
              QString::fromUtf8("Stra\xc3\x9f"
                                "E \xc4\xb0")
                  .toLower());
    EXPECT_EQ(ProductFilterIndex::lowerText("Mixed CASE 12-ab"), "mixed case 12-ab");
}

TEST_F(ProductCubitTest, NamesThatStartWithTheSearchComeFirstInTheChosenOrder) {
    insertProduct("c1", "Cola 330ml", "CL-330", 1, 1, 4, 0, "2025-02-01 00:00:00.000");
    insertProduct("c2", "Chocolate Bar", "CH-01", 1, 1, 9, 0, "2025-02-02 00:00:00.000");
    insertProduct("c3", "cola zero", "CL-0", 2, 1, 1, 0, "2025-02-03 00:00:00.000");
    insertProduct("c4", "Diet Cola", "COLA-D", 2, 1, 2, 0, "2025-02-04 00:00:00.000");
    auto cubit = loadedCubit();
    struct Case {
        const char* what;
        std::function<void(ProductCubit&)> act;
        QStringList expected;
    };
    const Case cases[] = {
        {"newest first within each group",
         [](ProductCubit& c) { c.searchProducts("cola"); },
         {"c3", "c1", "c4", "c2", "p3"}},
        {"case and blanks do not matter",
         [](ProductCubit& c) { c.searchProducts(" COLA "); },
         {"c3", "c1", "c4", "c2", "p3"}},
        {"by stock, ascending",
         [](ProductCubit& c) {
             c.changeSort(ProductSortField::stock);
             c.searchProducts("cola");
         },
         {"c3", "c1", "c4", "c2", "p3"}},
        {"by name",
         [](ProductCubit& c) {
             c.changeSort(ProductSortField::name);
             c.searchProducts("cola");
         },
         {"c1", "c3", "p3", "c2", "c4"}},
        {"within a category",
         [](ProductCubit& c) {
             c.filterByCategory(2, "Snacks");
             c.searchProducts("cola");
         },
         {"c3", "c4"}},
    };
    for (const auto& c : cases) {
        cubit = loadedCubit();
        c.act(*cubit);
        EXPECT_EQ(ids(success(*cubit).products), c.expected) << c.what;
    }
}

TEST_F(ProductCubitTest, KeepsTheChoicesInTheStateAndAcrossAReload) {
    auto cubit = loadedCubit();
    cubit->filterByCategory(1, "Drinks");
    cubit->searchProducts("   ");
    EXPECT_FALSE(success(*cubit).searchQuery.has_value());
    cubit->searchProducts("  co ");
    cubit->changeSort(ProductSortField::sellingPrice);
    cubit->changeViewType(ProductViewType::grid);

    const ProductSuccess& before = success(*cubit);
    EXPECT_EQ(before.selectedCategory, QString("Drinks"));
    EXPECT_EQ(before.selectedCategoryId, 1);
    EXPECT_EQ(before.searchQuery, QString("co"));
    EXPECT_EQ(before.sortField, ProductSortField::sellingPrice);
    EXPECT_TRUE(before.sortAscending);

    TestEnv::wait(cubit->getProducts());
    const ProductSuccess& after = success(*cubit);
    EXPECT_EQ(ids(after.products), QStringList({"p3"}));
    EXPECT_EQ(after.searchQuery, QString("co"));
    EXPECT_EQ(after.selectedCategoryId, 1);
    EXPECT_EQ(after.viewType, ProductViewType::grid);
    EXPECT_EQ(after.sortField, ProductSortField::sellingPrice);
}

TEST_F(ProductCubitTest, EmitsOnlyWhenAnOperationApplies) {
    auto cubit = std::make_unique<ProductCubit>(datasource);
    int emitted = 0;
    QObject::connect(cubit.get(), &CubitBase::stateChanged, [&] { ++emitted; });

    // Before a success nothing but a load acts.
    cubit->searchProducts("a");
    cubit->nextPage();
    cubit->changeViewType(ProductViewType::grid);
    EXPECT_EQ(emitted, 0);

    TestEnv::wait(cubit->getProducts());
    EXPECT_EQ(emitted, 2);                         // loading, success
    cubit->changeViewType(ProductViewType::list);  // already the list
    cubit->nextPage();                             // a single page
    cubit->previousPage();
    cubit->updateProducts(std::nullopt);
    EXPECT_EQ(emitted, 2);
    cubit->changeViewType(ProductViewType::grid);
    cubit->changeViewType(ProductViewType::grid);
    EXPECT_EQ(emitted, 3);
    cubit->searchProducts("x");
    cubit->searchProducts("x");  // states compare by identity: both reach the listeners
    EXPECT_EQ(emitted, 5);
}

TEST_F(ProductCubitTest, AnAddedProductGoesFirstEvenWhenTheFilterHidesIt) {
    auto cubit = loadedCubit();
    cubit->filterByCategory(2, "Snacks");
    const ProductList previousAll = success(*cubit).allProducts;
    ProductModel added{.id = "new", .categoryId = 1, .unitId = 1, .sku = "N", .name = "New"};
    cubit->updateProducts(added);
    EXPECT_EQ(ids(success(*cubit).allProducts), QStringList({"new", "p4", "p3", "p2", "p1", "p5"}));
    EXPECT_EQ(ids(success(*cubit).products), QStringList({"p4", "p2"}));
    EXPECT_EQ(ids(previousAll).size(), 5);  // the emitted list never changes

    // Without a creation time it sorts last when newest come first.
    cubit->clearFilters();
    EXPECT_EQ(ids(success(*cubit).products).last(), "new");
}

TEST_F(ProductCubitTest, PagesTwentyAtATimeAndClampsAfterADelete) {
    db.exec("DELETE FROM products");
    for (int i = 0; i < 41; ++i) {
        const auto text = [i](const char* pattern) { return QString::asprintf(pattern, i).toStdString(); };
        insertProduct(text("q%d"), text("Item %d"), text("SKU-%d"), 1, 1, 1, 0, text("2025-02-01 10:00:%02d.000"));
    }
    auto cubit = loadedCubit();
    EXPECT_EQ(success(*cubit).totalPages(), 3);
    EXPECT_EQ(success(*cubit).pagedProducts().size(), 20);
    cubit->nextPage();
    cubit->nextPage();
    cubit->nextPage();  // already on the last page
    EXPECT_EQ(success(*cubit).page, 2);
    ASSERT_EQ(success(*cubit).pagedProducts().size(), 1);
    const QString last = success(*cubit).pagedProducts()[0].id;
    EXPECT_EQ(last, "q0");

    const ProductDeleteResult result = TestEnv::wait(cubit->deleteProduct(last));
    EXPECT_TRUE(result.deleted);
    EXPECT_EQ(success(*cubit).page, 1);
    EXPECT_EQ(success(*cubit).totalPages(), 2);
    cubit->previousPage();
    cubit->previousPage();
    EXPECT_EQ(success(*cubit).page, 0);

    cubit->searchProducts("nothing like this");
    EXPECT_EQ(success(*cubit).totalPages(), 1);
    EXPECT_TRUE(success(*cubit).pagedProducts().isEmpty());
}

TEST_F(ProductCubitTest, AFailedDeleteLeavesTheListAndHandsBackTheMessage) {
    addSaleLines("p2", 2);
    auto cubit = loadedCubit();
    int emitted = 0;
    QObject::connect(cubit.get(), &CubitBase::stateChanged, [&] { ++emitted; });
    const ProductDeleteResult result = TestEnv::wait(cubit->deleteProduct("p2"));
    EXPECT_FALSE(result.deleted);
    EXPECT_EQ(result.message, QString::fromUtf8("Cannot delete \u2014 this product has 2 sale record(s)."));
    EXPECT_EQ(emitted, 0);
    EXPECT_EQ(success(*cubit).allProducts.size(), 5);
}

TEST_F(ProductCubitTest, AFailedLoadForgetsThePreviousChoices) {
    auto cubit = loadedCubit();
    cubit->filterByCategory(1, "Drinks");
    db.exec("ALTER TABLE products RENAME TO gone");
    TestEnv::wait(cubit->getProducts());
    ASSERT_TRUE(std::holds_alternative<ProductFailure>(cubit->state()));
    EXPECT_EQ(std::get<ProductFailure>(cubit->state()).message, "Could not find products");

    db.exec("ALTER TABLE gone RENAME TO products");
    TestEnv::wait(cubit->getProducts());
    EXPECT_FALSE(success(*cubit).selectedCategoryId.has_value());
    EXPECT_EQ(success(*cubit).products.size(), 5);
}

TEST_F(ProductCubitTest, AnEmptyCatalogueIsOnePageOfNothing) {
    db.exec("DELETE FROM products");
    auto cubit = loadedCubit();
    EXPECT_TRUE(success(*cubit).products.isEmpty());
    EXPECT_EQ(success(*cubit).page, 0);
    EXPECT_EQ(success(*cubit).totalPages(), 1);
}

TEST_F(ProductCubitTest, ClosingDuringALoadStopsEveryEmission) {
    auto* cubit = new ProductCubit(datasource);
    int emitted = 0;
    QObject::connect(cubit, &CubitBase::stateChanged, [&] { ++emitted; });
    auto load = cubit->getProducts();
    // The load may already be done when the worker is quick; what matters is silence after close.
    const int atClose = emitted;
    EXPECT_GE(atClose, 1);
    cubit->close();
    delete cubit;
    TestEnv::wait(std::move(load));
    EXPECT_EQ(emitted, atClose);
}

TEST_F(ProductCubitTest, SearchFindsArabicNamesHoweverKeyed) {
    int n = 0;
    for (const auto& c : SearchFoldCases::cases()) {
        ++n;
        insertProduct("f" + std::to_string(n), c.name.toStdString(), "F-" + std::string(1, char('a' + n)), 1, 1, 1, 0,
                      "2025-03-01 00:00:00.000");
    }
    auto cubit = loadedCubit();
    n = 0;
    for (const auto& c : SearchFoldCases::cases()) {
        cubit->searchProducts(c.search);
        EXPECT_EQ(ids(success(*cubit).products), QStringList{QStringLiteral("f%1").arg(++n)}) << c.what;
    }
    cubit->searchProducts(SearchFoldCases::nowhere());
    EXPECT_TRUE(success(*cubit).products.isEmpty());
}
