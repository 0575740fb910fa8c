#include "core/format/status_type.h"
#include "core/localization/localization.h"
#include "features/product/data/models/product_list.h"
#include "features/product/domain/entities/product_ref.h"
#include "features/product/domain/entities/supplier_ref.h"
#include "features/product/presentation/widgets/product_filter_index.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <stdexcept>

TEST(StatusType, EveryKindAnswersItsOwnTranslation) {
    struct Case {
        StatusType type;
        const char* key;
        const char* english;
        const char* name;
    };
    const Case cases[] = {
        {StatusType::inStock, "products.statusInStock", "In stock", "StatusType.inStock"},
        {StatusType::lowStock, "products.statusLowStock", "Low stock", "StatusType.lowStock"},
        {StatusType::outOfStock, "products.statusOutOfStock", "Out of stock", "StatusType.outOfStock"},
        {StatusType::active, "products.statusActive", "Active", "StatusType.active"},
        {StatusType::inactive, "products.statusInactive", "Inactive", "StatusType.inactive"},
        {StatusType::pending, "products.statusPending", "Pending", "StatusType.pending"},
        {StatusType::completed, "products.statusCompleted", "Completed", "StatusType.completed"},
        {StatusType::cancelled, "products.statusCancelled", "Cancelled", "StatusType.cancelled"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatusTypeLabel::key(c.type), c.key);
        EXPECT_EQ(StatusTypeLabel::label(c.type), c.english);
        EXPECT_EQ(statusTypeName(c.type), c.name);
    }
    Localization::instance().setLocale("ar");
    EXPECT_EQ(StatusTypeLabel::label(StatusType::inactive), QString::fromUtf8("غير نشط"));
    Localization::instance().setLocale("en");
}

TEST(ProductModel, StockStatusFollowsTheFigures) {
    struct Case {
        double stock, minimum;
        StatusType status;
    };
    const Case cases[] = {{0, 0, StatusType::outOfStock}, {0, 5, StatusType::outOfStock},
                          {5, 5, StatusType::lowStock},   {-2, 0, StatusType::lowStock},
                          {6, 5, StatusType::inStock},    {0.5, 0, StatusType::inStock}};
    for (const auto& c : cases) {
        EXPECT_EQ(ProductModel::stockStatusOf(c.stock, c.minimum), c.status) << c.stock << "/" << c.minimum;
        EXPECT_EQ((ProductModel{.minStock = c.minimum, .currentStock = c.stock}).status, c.status);
    }
}

TEST(ProductModel, WritesTheRowKeysInOrderAndFillsMissingTimes) {
    ProductModel p{
        .id = "p1", .categoryId = 2, .unitId = 3, .costPrice = 1, .sellingPrice = 2, .sku = "S", .name = "N"};
    p.createdAt = "2025-01-01 00:00:00.000";
    p.categoryName = "joined";
    p.statusLabel = "shown";
    p.characteristicValues = {{.characteristicId = "c"}};
    const nlohmann::ordered_json json = p.toJson();
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "sku", "name", "category_id", "current_stock", "min_stock",
                                              "updated_at", "created_at", "selling_price", "cost_price", "unit_id",
                                              "barcode", "image_url", "note"}));
    EXPECT_EQ(json["created_at"], "2025-01-01 00:00:00.000");
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}(\\d{3})?$")
                    .match(QString::fromStdString(json["updated_at"].get<std::string>()))
                    .hasMatch());
    EXPECT_TRUE(json["barcode"].is_null());

    const ProductModel copy = p.copyWith({});
    EXPECT_TRUE(copy.characteristicValues.isEmpty());
    EXPECT_EQ(copy.statusLabel, QString("shown"));
    EXPECT_EQ(copy.categoryName, QString("joined"));
}

TEST(ProductRef, IsBuiltFromRowsAndProducts) {
    const ProductRef fromRow =
        ProductRef::fromMap({{"product_id", QVariant()}, {"product_name", "Tea"}, {"sku", "T1"}});
    EXPECT_FALSE(fromRow.productId.has_value());
    EXPECT_EQ(fromRow.productName, "Tea");
    EXPECT_EQ(fromRow.sku, QString("T1"));
    EXPECT_THROW(ProductRef::fromMap({{"product_id", "p"}}), std::runtime_error);
    EXPECT_THROW(ProductRef::fromMap({{"product_name", 5}}), std::runtime_error);

    const ProductList catalogue(std::vector{ProductModel{.id = "p9", .sku = "S9", .name = "Rice"}});
    const ProductRef fromProduct = ProductRef::fromProductRow(catalogue.row(0));
    EXPECT_EQ(fromProduct.productId, QString("p9"));
    EXPECT_EQ(fromProduct.sku, QString("S9"));

    const SupplierRef supplier = SupplierRef::fromMap({{"supplier_id", "17"}, {"company_name", QVariant()}});
    EXPECT_EQ(supplier.id, QString("17"));
    EXPECT_FALSE(supplier.companyName.has_value());
}

TEST(ProductList, WindowsShareTheirProducts) {
    std::vector<ProductModel> products;
    for (int i = 0; i < 5; ++i) products.push_back(ProductModel{.id = QString::number(i)});
    const ProductList all(std::move(products));
    const auto order = std::make_shared<const ProductList::Order>(ProductList::Order{4, 2, 0});
    const ProductList picked(all.storage(), order);

    struct Case {
        ProductList list;
        QStringList ids;
    };
    const Case cases[] = {
        {all, {"0", "1", "2", "3", "4"}}, {picked, {"4", "2", "0"}}, {picked.mid(1, 20), {"2", "0"}},
        {all.mid(3, 2), {"3", "4"}},      {all.mid(-2, 3), {"0"}},   {picked.mid(5, 2), {}},
    };
    for (const auto& c : cases) {
        QStringList ids;
        for (const ProductModel& p : c.list) ids << p.id;
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(c.list.size(), c.ids.size());
    }
    EXPECT_EQ(picked.storage(), all.storage());
    EXPECT_EQ(picked.row(0).index(), 4u);
    EXPECT_TRUE(all.isWholeStorage());
    EXPECT_FALSE(picked.isWholeStorage());
    EXPECT_TRUE(picked.isSameList(ProductList(picked)));
    EXPECT_FALSE(picked.isSameList(picked.mid(0, 2)));
    EXPECT_THROW(picked.at(3), std::out_of_range);
    EXPECT_TRUE(ProductList().isEmpty());
}

namespace {
bool sameProduct(const ProductModel& a, const ProductModel& b) {
    return a.id == b.id && a.id.isNull() == b.id.isNull() && a.name == b.name && a.sku == b.sku &&
           a.sku.isNull() == b.sku.isNull() && a.barcode == b.barcode && a.imageUrl == b.imageUrl && a.note == b.note &&
           a.createdAt == b.createdAt && a.updatedAt == b.updatedAt && a.categoryId == b.categoryId &&
           a.unitId == b.unitId && a.costPrice == b.costPrice && a.sellingPrice == b.sellingPrice &&
           a.minStock == b.minStock && a.currentStock == b.currentStock && a.categoryName == b.categoryName &&
           a.unitName == b.unitName && a.status == b.status && a.statusLabel == b.statusLabel &&
           a.characteristicValues.size() == b.characteristicValues.size();
}

// Absent and empty texts, any script, a text larger than a block, rows spread over many
// blocks, what a form adds; 20,007 products in all.
std::vector<ProductModel> edgeProducts() {
    std::vector<ProductModel> products;
    ProductModel full{.id = QString::fromUtf8("p-\u00e9"),
                      .barcode = QString("4006381333931"),
                      .categoryId = 3,
                      .unitId = 4,
                      .costPrice = 1.25,
                      .sellingPrice = 2.5,
                      .minStock = 5,
                      .imageUrl = QString("/pictures/tea.png"),
                      .note = QString::fromUtf8("ملاحظة"),
                      .createdAt = QString("2025-01-02 09:00:00.000"),
                      .updatedAt = QString("2025-01-03 10:00:00.000"),
                      .currentStock = 7,
                      .sku = QString("T-1"),
                      .name = QString::fromUtf8("شاي أخضر 🍵"),
                      .categoryName = QString("Drinks"),
                      .unitName = std::nullopt};
    full.status = ProductModel::stockStatusOf(full.currentStock, full.minStock);
    products.push_back(full);
    ProductModel empty{.id = QString("e"),
                       .barcode = QString(""),
                       .imageUrl = QString(""),
                       .sku = QString(""),
                       .name = QString(""),
                       .categoryName = QString("")};
    empty.status = ProductModel::stockStatusOf(0, 0);
    products.push_back(empty);
    ProductModel bare{.id = QString("b"), .name = QString("Bare")};  // no SKU, no optional text
    bare.status = ProductModel::stockStatusOf(0, 0);
    products.push_back(bare);
    ProductModel fromForm = full;  // as the add form hands it over
    fromForm.id = QString("f");
    fromForm.status = StatusType::lowStock;
    fromForm.statusLabel = QString("Low");
    fromForm.characteristicValues = {ProductCharacteristicValue{.characteristicId = QString("c1")}};
    products.push_back(fromForm);
    ProductModel oneTime = bare;  // one time only, of an odd length
    oneTime.id = QString("t");
    oneTime.createdAt = QString("2025-01-02 09:00:00.0001");
    products.push_back(oneTime);
    ProductModel wideTime = bare;  // a time written by another program in another script
    wideTime.id = QString("w");
    wideTime.createdAt = QString::fromUtf8("٢٠٢٥-٠١-٠٢");
    wideTime.updatedAt = QString("2025-01-03 10:00:00.000");
    products.push_back(wideTime);
    ProductModel huge = bare;  // larger than one block of texts
    huge.id = QString("h");
    huge.note = QString(300 * 1024, QLatin1Char('n'));
    products.push_back(huge);
    for (int i = 0; i < 20000; ++i) {
        ProductModel p = full;
        p.id = QStringLiteral("row-%1").arg(i);
        p.name = QStringLiteral("Product %1 ").arg(i) + QString(i % 40, QChar(0x0634));
        p.categoryName = QStringLiteral("Category %1").arg(i % 7);
        p.currentStock = i % 3;
        p.status = ProductModel::stockStatusOf(p.currentStock, p.minStock);
        products.push_back(p);
    }

    return products;
}
}  // namespace

// The compact store gives back every product as it was put in: absent and empty texts, any
// script, a text larger than a block, rows spread over many blocks, what a form adds.
TEST(ProductList, KeepsEveryProductWholeInItsCompactStore) {
    const std::vector<ProductModel> products = edgeProducts();
    const ProductModel& full = products[0];
    const ProductList list(products);
    ASSERT_EQ(list.size(), static_cast<qsizetype>(products.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        ASSERT_TRUE(sameProduct(list[i], products[static_cast<std::size_t>(i)])) << i;
    EXPECT_EQ(list[3].characteristicValues.first().characteristicId, QString("c1"));
    EXPECT_FALSE(list[1].barcode->isNull());
    EXPECT_TRUE(list[2].sku.isNull());

    // Sorting by the time added orders times kept as bytes and as UTF-16 alike, as QString does.
    ProductFilterIndex index(list.storage());
    const ProductList byTime =
        index.filter(std::nullopt, std::nullopt, std::nullopt, ProductSortField::createdAt, true);
    ASSERT_EQ(byTime.size(), list.size());
    for (qsizetype i = 1; i < byTime.size(); ++i)
        ASSERT_LE(byTime[i - 1].createdAt.value_or(QString()), byTime[i].createdAt.value_or(QString())) << i;

    // Rows read in place agree with the products they stand for.
    const ProductRow row = list.row(0);
    EXPECT_EQ(row.nameView(), full.name);
    EXPECT_EQ(row.barcodeView(), std::optional<QStringView>(u"4006381333931"));
    EXPECT_FALSE(list.row(2).barcodeView());
    EXPECT_EQ(row.categoryName(), full.categoryName);
    EXPECT_EQ(row.currentStock(), 7);

    // A text taken out outlives its list, and changing it leaves the list's own alone.
    QString name = list[0].name;
    QString note;
    {
        const ProductList other(products);
        note = other[6].note.value();
    }
    EXPECT_EQ(note.size(), 300 * 1024);
    name.append(QStringLiteral(" more"));
    EXPECT_EQ(list[0].name, full.name);
    // A copy that grows costs about its own row, not the memory of the rows around it.
    for (qsizetype i : {qsizetype(100), qsizetype(15000)}) {
        QString grown = list[i].barcode.value();
        grown += QLatin1Char('!');
        EXPECT_LT(grown.capacity(), 1024) << i;
    }
    EXPECT_EQ(list[1].name, QString(""));
}

// A product added from the form goes in front of any window of a list (the whole list, a
// filtered order, a page of it); the new list reads back as one built from the products
// themselves, sharing the texts of the list it came from, which may go first.
TEST(ProductList, AProductInFrontOfAnyWindowKeepsEveryProductWhole) {
    const std::vector<ProductModel> products = edgeProducts();
    ProductModel added = products[3];  // status, label and characteristic values of its own
    added.id = QString("added");
    added.categoryName = QString("A category no row has");
    added.unitName = QString("Drinks");                 // a name the list already holds, as a unit
    added.note = QString(70 * 1024, QLatin1Char('x'));  // past the short ends of a row

    auto base = std::make_unique<ProductList>(products);
    const auto order = std::make_shared<const ProductList::Order>(ProductList::Order{6, 3, 0, 20006, 1});
    struct Case {
        const char* name;
        ProductList window;
    };
    const Case cases[] = {
        {"whole", *base},
        {"ordered", ProductList(base->storage(), order)},
        {"page of an order", ProductList(base->storage(), order).mid(1, 3)},
        {"page of the whole", base->mid(20000, 20)},
    };
    std::vector<ProductList> fronts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProductList front = c.window.withFront(added);
        ASSERT_EQ(front.size(), c.window.size() + 1);
        EXPECT_TRUE(sameProduct(front[0], added));
        EXPECT_EQ(front[0].characteristicValues.first().characteristicId, QString("c1"));
        for (qsizetype i = 0; i < c.window.size(); ++i) ASSERT_TRUE(sameProduct(front[i + 1], c.window[i])) << i;
        EXPECT_EQ(front.row(1).nameView().data(), c.window.row(0).nameView().data());  // shared, not copied
        fronts.push_back(front);
    }
    EXPECT_EQ(base->size(), static_cast<qsizetype>(products.size()));  // the list it came from is unchanged

    // Lists made from it outlive it, and each other.
    base.reset();
    const ProductList again = fronts[1].withFront(products[1]);
    fronts.clear();
    const std::size_t picked[] = {1, 6, 3, 0, 20006, 1};
    ASSERT_EQ(again.size(), 7);
    EXPECT_TRUE(sameProduct(again[0], products[1]));
    EXPECT_TRUE(sameProduct(again[1], added));
    for (qsizetype i = 2; i < again.size(); ++i) EXPECT_TRUE(sameProduct(again[i], products[picked[i - 1]])) << i;
    EXPECT_TRUE(ProductList().withFront(added).size() == 1);
}
