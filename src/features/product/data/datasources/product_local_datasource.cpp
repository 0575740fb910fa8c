/*
 * Reads and writes products through callables handed to DatabaseService, with the outcome returned
 * as futures. The catalogue is read row by row into a store, sorted newest first and remembered
 * weakly along with a mark of the database, so an unchanged database can answer from a copy still
 * in use. Adding, updating, assigning barcodes and deleting share one pattern: open a transaction
 * and a TillWrite, change the rows, append the product's state, then commit through the TillWrite.
 * An exception before the commit leaves the transaction to roll back and becomes a failure result.
 * SKU suggestions are worked out from the codes already stored.
 */
#include "features/product/data/datasources/product_local_datasource.h"

#include "core/database/database_service.h"
#include "core/database/raw_rows.h"
#include "core/sync/row_state.h"
#include "core/sync/till_write.h"
#include "core/utils/json_row.h"
#include "core/utils/stored_numbers.h"

#include <nlohmann/json.hpp>

#include <QHash>
#include <QRegularExpression>
#include <QUuid>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <QSet>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <optional>
#include <stdexcept>

namespace {

// Raised inside a delete to roll it back; never leaves this file.
struct ProductInUseException {
    // Number of sale and refund lines naming the product, shown in the failure text. The type does
    // not derive from std::exception, so deleteProduct needs a separate handler for it.
    qint64 count = 0;
};

// LEFT JOIN keeps products whose category or unit is missing; their joined name is then NULL.
// There is no ORDER BY, as newestFirst sorts after the read.
const char* const kSelectProducts =
    "SELECT p.*, c.name AS category_name, u.name AS unit_name FROM products p "
    "LEFT JOIN categories c ON c.id = p.category_id LEFT JOIN units u ON u.id = p.unit_id";

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

std::string utf8(const QString& text) { return text.toStdString(); }

template <typename T>
void bindOptional(SQLite::Statement& statement, int index, const std::optional<T>& value) {
    if (!value) {
        statement.bind(index);
    } else if constexpr (std::is_same_v<T, QString>) {
        statement.bind(index, utf8(*value));
    } else if constexpr (std::is_same_v<T, bool>) {
        statement.bind(index, *value ? 1 : 0);
    } else {
        statement.bind(index, *value);
    }
}

// ---- reading the list: straight from the statement, by column index ----

class ProductRowReader {
public:
    // The names listed here and the Column enum must keep the same order, since the reads below
    // use the enum value as the column's index.
    explicit ProductRowReader(SQLite::Database& db)
        : rows_(db, kSelectProducts,
                {"id", "name", "sku", "barcode", "category_id", "unit_id", "cost_price", "selling_price", "min_stock",
                 "image_url", "note", "created_at", "updated_at", "current_stock", "category_name", "unit_name"},
                "products row") {}

    // Adds the next row to the store; false after the last.
    bool readInto(ProductStore::Builder& store) {
        if (!rows_.next()) return false;
        (void)rows_.utf8(Id);
        (void)rows_.utf8(Name);
        // Maps the store's own text order to statement columns, worked out at compile time. The
        // array starts zeroed, and zero is Id, so a text kind added to ProductStore without a line
        // here would be filled with the product's id.
        static constexpr std::array<Column, ProductStore::TextCount> kTexts = [] {
            std::array<Column, ProductStore::TextCount> columns{};
            columns[ProductStore::Name] = Name;
            columns[ProductStore::Sku] = Sku;
            columns[ProductStore::Barcode] = Barcode;
            columns[ProductStore::Id] = Id;
            columns[ProductStore::ImageUrl] = ImageUrl;
            columns[ProductStore::Note] = Note;
            columns[ProductStore::CreatedAt] = CreatedAt;
            columns[ProductStore::UpdatedAt] = UpdatedAt;
            return columns;
        }();
        // A null pointer with length 0 stands for a missing text. The other entries point at the
        // current row's text instead of copying it, so store.add has to take them before
        // rows_.next() moves on.
        std::array<const char*, ProductStore::TextCount> texts{};
        std::array<int, ProductStore::TextCount> bytes{};
        for (int t = 0; t < ProductStore::TextCount; ++t) {
            // A NULL SKU (a row written by another program) is the entity's empty SKU.
            if (!rows_.isText(kTexts[t])) continue;
            const std::string_view text = rows_.utf8(kTexts[t]);
            texts[t] = text.data();
            bytes[t] = static_cast<int>(text.size());
        }
        ProductStore::Builder::Numbers numbers;
        numbers.categoryId = rows_.integer(CategoryId);
        numbers.unitId = rows_.integer(UnitId);
        numbers.costPrice = rows_.number(CostPrice);
        numbers.sellingPrice = rows_.number(SellingPrice);
        numbers.minStock = rows_.number(MinStock);
        numbers.currentStock = rows_.number(CurrentStock);
        // The joined names follow from the ids within one read: one text per id.
        const std::uint32_t category = joinedName(store, categoryNames_, numbers.categoryId, CategoryName);
        const std::uint32_t unit = joinedName(store, unitNames_, numbers.unitId, UnitName);
        store.add(texts, bytes, numbers, category, unit);
        return true;
    }

private:
    // In the order of the names given to rows_.
    enum Column {
        Id,
        Name,
        Sku,
        Barcode,
        CategoryId,
        UnitId,
        CostPrice,
        SellingPrice,
        MinStock,
        ImageUrl,
        Note,
        CreatedAt,
        UpdatedAt,
        CurrentStock,
        CategoryName,
        UnitName
    };

    // Returns the store's index for a joined name and reads the text only the first time an id
    // turns up: 50 products of one category lead to a single addName call. The maps live as long
    // as one reader, so the next read picks up a renamed category.
    std::uint32_t joinedName(ProductStore::Builder& store, QHash<qint64, std::uint32_t>& names, qint64 id,
                             Column column) const {
        const auto it = names.constFind(id);
        if (it != names.constEnd()) return *it;
        return *names.insert(id, store.addName(rows_.optionalText(column)));
    }

    RawRows rows_;
    QHash<qint64, std::uint32_t> categoryNames_;
    QHash<qint64, std::uint32_t> unitNames_;
};

// Rows arrive in the table's order, which is nearly always the order they were created in.
// Sorting here instead of in SQL spares a sorter that would hold a second copy of every row
// while the list is built: newest first, rows of one time newest row first, no time last.
void newestFirst(ProductStore::Builder& products) {
    // Sorts row indexes oldest first and then reverses them, which also puts the later of two
    // equal rows first. Rows with the times 10:00, none, 10:00 and 09:00 sort to 1, 3, 0, 2 and
    // reverse to 2, 0, 3, 1.
    const ProductStore& store = products.store();
    const auto older = [&](std::uint32_t a, std::uint32_t b) {
        const bool hasA = store.has(a, ProductStore::CreatedAt);
        // No time sorts before any time, as NULL does in SQL.
        if (hasA != store.has(b, ProductStore::CreatedAt)) return !hasA;
        // Times are compared as text, so the order is right only while they share one format in
        // which text order is time order.
        return QAnyStringView::compare(store.view(a, ProductStore::CreatedAt), store.view(b, ProductStore::CreatedAt)) <
               0;
    };
    std::vector<std::uint32_t> order(store.size());
    std::iota(order.begin(), order.end(), 0u);
    if (!std::is_sorted(order.begin(), order.end(), older)) std::stable_sort(order.begin(), order.end(), older);
    std::reverse(order.begin(), order.end());
    products.reorder(order);
}

// SQLite reads a negative cache_size as KiB and a positive one as pages, hence the minus sign
// where this is used.
constexpr int kScanCacheKiB = 512;

ProductList readProducts(SQLite::Database& db) {
    // The scan reads each page once: filling the connection's cache with them only adds to
    // the memory the list itself needs. The cache is back to its size when the read ends.
    db.exec("PRAGMA cache_size = -" + std::to_string(kScanCacheKiB));
    // Restores the size on each way out, including a throw from the reader. It is declared before
    // the reader, so it runs after the reader's statement is gone. The catch matters because an
    // exception leaving a destructor ends the program.
    struct RestoreCache {
        SQLite::Database& db;
        ~RestoreCache() {
            try {
                db.exec("PRAGMA cache_size = -" + std::to_string(DatabaseService::kCacheKiB));
            } catch (const std::exception&) {
                // only the cache's size: reads go on as before
            }
        }
    } restore{db};

    ProductRowReader reader(db);
    ProductStore::Builder products(static_cast<std::size_t>(db.execAndGet("SELECT COUNT(*) FROM products").getInt64()));
    while (reader.readInto(products)) {
    }
    newestFirst(products);
    return ProductList(std::make_shared<const ProductStore>(products.take()), nullptr);
}

// ---- characteristic values ----

// Always inside the caller's transaction.
void saveCharacteristicValues(SQLite::Database& db, const QString& productId,
                              const QList<ProductCharacteristicValue>& values, const QStringList& assignedIds) {
    // Works in three steps: drop what is no longer assigned, update or insert one row per value,
    // then replace that value's options. productState has to be read after this to include the
    // result.
    const std::string product = utf8(productId);
    // Values of characteristics no longer assigned to the category go first.
    for (const char* table : {"product_characteristic_values", "product_characteristic_options"}) {
        if (assignedIds.isEmpty()) {
            SQLite::Statement remove(db, std::string("DELETE FROM ") + table + " WHERE product_id = ?");
            remove.bind(1, product);
            remove.exec();
            continue;
        }
        QStringList marks;
        for (qsizetype i = 0; i < assignedIds.size(); ++i) marks << QStringLiteral("?");
        const std::string condition = std::string("product_id") + " = ? AND " + "characteristic_id" + " NOT IN (" +
                                      utf8(marks.join(QLatin1Char(','))) + ")";
        SQLite::Statement remove(db, std::string("DELETE FROM ") + table + " WHERE " + condition);
        remove.bind(1, product);
        // Placeholder 1 is the product, so the ids start at 2: two assigned ids make NOT IN (?,?)
        // and bind at 2 and 3.
        for (qsizetype i = 0; i < assignedIds.size(); ++i) remove.bind(static_cast<int>(i) + 2, utf8(assignedIds[i]));
        remove.exec();
    }

    SQLite::Statement find(
        db, "SELECT id FROM product_characteristic_values WHERE product_id = ? AND characteristic_id = ?");
    SQLite::Statement update(
        db,
        "UPDATE product_characteristic_values SET text_val = ?, number_val = ?, date_val = ?, boolean_val = ? WHERE id = ?");
    SQLite::Statement insert(
        db,
        "INSERT INTO product_characteristic_values "
        "(id, product_id, characteristic_id, text_val, number_val, date_val, boolean_val) VALUES (?, ?, ?, ?, ?, ?, ?)");
    SQLite::Statement clearOptions(
        db, "DELETE FROM product_characteristic_options WHERE product_id = ? AND characteristic_id = ?");
    SQLite::Statement insertOption(
        db, "INSERT INTO product_characteristic_options (id, product_id, characteristic_id, characteristic_option_id) "
            "VALUES (?, ?, ?, ?)");

    for (const ProductCharacteristicValue& value : values) {
        const std::string characteristic = utf8(value.characteristicId);
        find.reset();
        find.bind(1, product);
        find.bind(2, characteristic);
        if (find.executeStep()) {
            const std::string rowId = find.getColumn(0).getString();
            // An existing row keeps its id. All four value columns are written, so a kind of value
            // that is no longer set becomes NULL rather than staying behind.
            update.reset();
            bindOptional(update, 1, value.textVal);
            bindOptional(update, 2, value.numberVal);
            bindOptional(update, 3, value.dateVal);
            bindOptional(update, 4, value.booleanVal);
            update.bind(5, rowId);
            update.exec();
        } else {
            insert.reset();
            insert.bind(1, utf8(newUuid()));
            insert.bind(2, product);
            insert.bind(3, characteristic);
            bindOptional(insert, 4, value.textVal);
            bindOptional(insert, 5, value.numberVal);
            bindOptional(insert, 6, value.dateVal);
            bindOptional(insert, 7, value.booleanVal);
            insert.exec();
        }
        find.reset();

        // Options are cleared even for a type that has none, so a changed type leaves no old
        // choices and the loop below can simply insert the present ones.
        clearOptions.reset();
        clearOptions.bind(1, product);
        clearOptions.bind(2, characteristic);
        clearOptions.exec();

        if (!characteristicTypeHasOptions(value.type)) continue;
        for (const QString& optionId : value.optionIds) {
            insertOption.reset();
            insertOption.bind(1, utf8(newUuid()));
            insertOption.bind(2, product);
            insertOption.bind(3, characteristic);
            insertOption.bind(4, utf8(optionId));
            insertOption.exec();
        }
    }
}

// SQLite does not generally hold a column to its declared type, so the stored type is checked.
// NULL fails too; a column that may be NULL goes through optionalColumnText. The callers turn the
// exception into a failure result.
QString columnText(const SQLite::Column& column) {
    if (!column.isText()) throw std::runtime_error("a text column holds another type");
    return QString::fromUtf8(column.getText(), column.getBytes());
}

std::optional<QString> optionalColumnText(const SQLite::Column& column) {
    if (column.isNull()) return std::nullopt;
    return columnText(column);
}

// The values of several products in one statement: their value rows, then their option
// rows (a kind column tells them apart), each in stored order.
QHash<QString, QList<ProductCharacteristicValue>> readCharacteristicValues(SQLite::Database& db,
                                                                           const QStringList& productIds) {
    // Works in two passes: the first collects value and option rows per product, the second joins
    // them, so it does not matter which kind comes first. A product with no rows of either kind
    // gets no entry.
    QHash<QString, QList<ProductCharacteristicValue>> byProduct;
    if (productIds.isEmpty()) return byProduct;
    QStringList marks;
    // Numbered placeholders let both halves of the UNION use one binding: two ids give ?1,?2 in
    // each half and only two binds.
    for (qsizetype i = 0; i < productIds.size(); ++i) marks << QStringLiteral("?%1").arg(i + 1);
    const std::string in = utf8(marks.join(QLatin1Char(',')));
    SQLite::Statement rows(
        db, "SELECT 0 AS kind, product_id, characteristic_id, id, text_val, number_val, date_val, boolean_val "
            "FROM product_characteristic_values WHERE product_id IN (" +
                in +
                ") "
                "UNION ALL SELECT 1, product_id, characteristic_id, characteristic_option_id, NULL, NULL, NULL, NULL "
                "FROM product_characteristic_options WHERE product_id IN (" +
                in + ")");
    for (qsizetype i = 0; i < productIds.size(); ++i) rows.bind(static_cast<int>(i) + 1, utf8(productIds[i]));

    struct Row {
        QString id, characteristicId;
        std::optional<QString> textVal, dateVal;
        std::optional<double> numberVal;
        std::optional<bool> booleanVal;
    };
    struct Product {
        std::vector<Row> rows;
        QList<QString> groupOrder;  // characteristic ids by first appearance of an option row
        QHash<QString, QStringList> groups;
    };
    QHash<QString, Product> read;
    while (rows.executeStep()) {
        Product& product = read[columnText(rows.getColumn(1))];
        const QString characteristicId = columnText(rows.getColumn(2));
        // Column 3 depends on the kind: an option id when it is 1, the value row's own id when it
        // is 0.
        if (rows.getColumn(0).getInt() == 1) {
            auto it = product.groups.find(characteristicId);
            if (it == product.groups.end()) {
                product.groupOrder.append(characteristicId);
                it = product.groups.insert(characteristicId, {});
            }
            it->append(columnText(rows.getColumn(3)));
            continue;
        }
        Row row;
        row.id = columnText(rows.getColumn(3));
        row.characteristicId = characteristicId;
        row.textVal = optionalColumnText(rows.getColumn(4));
        const SQLite::Column number = rows.getColumn(5);
        if (!number.isNull()) {
            if (!number.isInteger() && !number.isFloat()) throw std::runtime_error("number_val is not a number");
            row.numberVal = number.getDouble();
        }
        row.dateVal = optionalColumnText(rows.getColumn(6));
        const SQLite::Column boolean = rows.getColumn(7);
        if (!boolean.isNull()) {
            if (!boolean.isInteger()) throw std::runtime_error("boolean_val is not an integer");
            // Only 1 counts as true; 0 and other integers read as false, while NULL leaves the
            // value unset.
            row.booleanVal = boolean.getInt64() == 1;
        }
        product.rows.push_back(std::move(row));
    }

    for (auto it = read.cbegin(); it != read.cend(); ++it) {
        const Product& product = it.value();
        QList<ProductCharacteristicValue>& result = byProduct[it.key()];
        QSet<QString> withRow;
        for (const Row& row : product.rows) {
            ProductCharacteristicValue value;
            value.id = row.id;
            value.characteristicId = row.characteristicId;
            value.type = CharacteristicType::text;  // the row does not say; callers retype it
            value.textVal = row.textVal;
            value.numberVal = row.numberVal;
            value.dateVal = row.dateVal;
            value.booleanVal = row.booleanVal;
            value.optionIds = product.groups.value(row.characteristicId);
            withRow.insert(row.characteristicId);
            result.append(std::move(value));
        }
        // Option rows without a values row still count as a chosen selection.
        for (const QString& characteristicId : product.groupOrder) {
            // A value row has already carried its options along. With value rows for A and option
            // rows for A and B, only B is added here, typed as a selection and without a row id.
            if (withRow.contains(characteristicId)) continue;
            ProductCharacteristicValue value;
            value.characteristicId = characteristicId;
            value.type = CharacteristicType::selection;
            value.optionIds = product.groups.value(characteristicId);
            result.append(std::move(value));
        }
    }
    return byProduct;
}

// What the database looked like when a list was read: the connection, the rows this
// connection has changed since it opened, the commits of other connections and the
// schema (which row counts do not see).
struct DatabaseMark {
    // Counts from different connections cannot be compared: a reopened connection starts
    // ownChanges again and could by chance reach an old number.
    std::uint64_t connection = 0;
    // Covers changed rows of other tables too, so a write that has nothing to do with products
    // also makes the next getProducts read again.
    std::int64_t ownChanges = 0;
    std::int64_t otherCommits = 0;
    std::int64_t schema = 0;
    bool operator==(const DatabaseMark&) const = default;
};

DatabaseMark markOf(SQLite::Database& db, std::uint64_t connection) {
    return {connection, sqlite3_total_changes64(db.getHandle()), db.execAndGet("PRAGMA data_version").getInt64(),
            db.execAndGet("PRAGMA schema_version").getInt64()};
}

// The product's row with its characteristics' values and chosen options.
nlohmann::ordered_json productState(SQLite::Database& db, const std::string& id) {
    // Add, update and barcode assignment call this after their changes so that it holds the new
    // state; delete calls it beforehand, while the row still exists.
    nlohmann::ordered_json state;
    state["product"] = till_sync::RowState::one(db, "products", "id", id);
    state["values"] = till_sync::RowState::many(db, "product_characteristic_values", "product_id", id);
    state["options"] = till_sync::RowState::many(db, "product_characteristic_options", "product_id", id);
    return state;
}

}  // namespace

// Held weakly: a page that is left frees its catalogue, while the pages and dialogs that
// still show it share it instead of reading it again.
struct ProductLocalDatasource::ListCache {
    // Empty before the first read and after a failed one. An empty mark equals no DatabaseMark, so
    // the next call reads the table.
    std::optional<DatabaseMark> mark;
    std::weak_ptr<const ProductList::Storage> products;
};

ProductLocalDatasource::ProductLocalDatasource(std::shared_ptr<DatabaseService> database)
    : database_(std::move(database)), listCache_(std::make_shared<ListCache>()) {}

QFuture<ApiResult<ProductList>> ProductLocalDatasource::getProducts() {
    // Every visit of a product screen asks for the whole catalogue; reading 100,000 rows
    // again is only needed when something was written since.
    return database_->run(
        [database = database_.get(), cache = listCache_](SQLite::Database& db) -> ApiResult<ProductList> {
            try {
                // Taken before the rows are read. If another connection commits during the read,
                // the stored mark is already out of date and the next call reads again; a mark
                // taken afterwards could vouch for rows the list does not have.
                const DatabaseMark before = markOf(db, database->connectionSerial());
                if (cache->mark == before) {
                    // The mark may match while the list is gone, since the cache does not keep it
                    // alive; then it is read again.
                    if (auto held = cache->products.lock())
                        return Success<ProductList>{ProductList(std::move(held), nullptr)};
                }
                ProductList products = readProducts(db);
                cache->mark = before;
                cache->products = products.storage();
                return Success<ProductList>{std::move(products)};
            } catch (const std::exception&) {
                cache->mark.reset();
                return ApiResult<ProductList>::failure(QStringLiteral("Could not find products"));
            }
        });
}

QFuture<ApiResult<qint64>> ProductLocalDatasource::addProduct(ProductModel product, QStringList characteristicIds) {
    return database_->run([product = std::move(product), characteristicIds = std::move(characteristicIds)](
                              SQLite::Database& db) -> ApiResult<qint64> {
        try {
            const nlohmann::ordered_json row = product.toJson();
            StoredNumbers::requireFinite(row);
            StoredNumbers::requireTyped(row, {"current_stock"}, {"selling_price", "cost_price", "min_stock"});
            SQLite::Transaction transaction(db);
            till_sync::TillWrite till(db);
            JsonRow::insert(db, "products", row);
            // Fetched right after the insert, because saveCharacteristicValues may insert rows of
            // its own and change the last rowid.
            const qint64 rowId = db.getLastInsertRowid();
            saveCharacteristicValues(db, product.id, product.characteristicValues, characteristicIds);
            till.append("product", "upsert", utf8(product.id), productState(db, utf8(product.id)));
            till.commit(transaction);
            return Success<qint64>{rowId};
        } catch (const std::exception& e) {
            return ApiResult<qint64>::failure(QString::fromUtf8(e.what()));
        }
    });
}

QFuture<ApiResult<int>> ProductLocalDatasource::updateProduct(ProductModel product, QStringList characteristicIds) {
    return database_->run([product = std::move(product),
                           characteristicIds = std::move(characteristicIds)](SQLite::Database& db) -> ApiResult<int> {
        try {
            nlohmann::ordered_json row = product.toJson();
            // Stock moves only through receipts, adjustments and sales; creation never changes.
            row.erase("current_stock");
            row.erase("created_at");
            row.erase("id");
            row["updated_at"] = ProductModel::nowText().toStdString();
            StoredNumbers::requireFinite(row);
            StoredNumbers::requireTyped(row, {"current_stock"}, {"selling_price", "cost_price", "min_stock"});

            SQLite::Transaction transaction(db);
            till_sync::TillWrite till(db);
            std::string assignments;
            // Builds the SET list from the same row object that bindAll goes through, so
            // placeholders and values line up. With 12 keys the list has 12 placeholders and the
            // id takes number 13, the index taken from bindAll's result.
            for (auto it = row.begin(); it != row.end(); ++it) {
                if (!assignments.empty()) assignments += ", ";
                assignments += it.key() + " = ?";
            }
            SQLite::Statement update(db, "UPDATE products SET " + assignments + " WHERE id=?");
            update.bind(JsonRow::bindAll(update, row), utf8(product.id));
            // 0 means no product has this id; nothing is appended then, and the caller gets 0 as a
            // success, not a failure.
            const int changed = update.exec();
            saveCharacteristicValues(db, product.id, product.characteristicValues, characteristicIds);
            if (changed > 0) till.append("product", "upsert", utf8(product.id), productState(db, utf8(product.id)));
            till.commit(transaction);
            return Success<int>{changed};
        } catch (const std::exception& e) {
            return ApiResult<int>::failure(QString::fromUtf8(e.what()));
        }
    });
}

// A blank SKU never counts as taken and is answered without the database. Leaving out productId
// lets a product keep its own SKU while it is edited.
QFuture<bool> ProductLocalDatasource::isSkuTaken(QString sku, QString productId) {
    const QString trimmed = sku.trimmed();
    if (trimmed.isEmpty()) return QtFuture::makeReadyFuture(false);
    return database_->run([trimmed, productId](SQLite::Database& db) {
        SQLite::Statement query(db, "SELECT id FROM products WHERE sku = ? AND id != ? LIMIT 1");
        query.bind(1, utf8(trimmed));
        query.bind(2, utf8(productId));
        return query.executeStep();
    });
}

// Continues the numbering most SKUs follow: it groups them by the text before the trailing digits,
// picks the biggest group and adds 1 to its highest number. A-001, A-007 and B-9 give the prefix
// A- with highest 7 and width 3, hence A-008. With nothing numbered the result is PRD-0001.
QString nextSkuInPattern(const QStringList& skus) {
    // The lazy first group leaves all trailing digits to the second: AB12-034 splits into AB12-
    // and 034.
    static const QRegularExpression numbered(QStringLiteral("^(.*?)(\\d+)$"));
    struct Pattern {
        int count = 0;
        qint64 highest = 0;
        qsizetype width = 0;
    };
    QHash<QString, Pattern> patterns;
    QSet<QString> taken;
    QString best;
    for (const QString& raw : skus) {
        const QString sku = raw.trimmed();
        taken.insert(sku);
        const QRegularExpressionMatch match = numbered.match(sku);
        // 15 digits fit a qint64 with room for the increment. Longer ones are left out of the
        // pattern but are already in taken, so they still cannot be suggested.
        if (!match.hasMatch() || match.capturedLength(2) > 15) continue;
        const QString prefix = match.captured(1);
        Pattern& pattern = patterns[prefix];
        ++pattern.count;
        pattern.highest = std::max(pattern.highest, match.captured(2).toLongLong());
        pattern.width = std::max(pattern.width, match.capturedLength(2));
        const Pattern& leader = patterns.value(best);
        // Equal counts go to the prefix that sorts first, so the result does not depend on the
        // order of the SKUs.
        if (best.isNull() || pattern.count > leader.count || (pattern.count == leader.count && prefix < best))
            best = prefix;
    }
    const Pattern pattern = best.isNull() ? Pattern{0, 0, 4} : patterns.value(best);
    const QString prefix = best.isNull() ? QStringLiteral("PRD-") : best;
    // The width is a minimum, so 999 at width 3 is followed by 1000. The loop steps on only when a
    // code is taken, which can happen past 15 digits: 999999999999999 is followed by a 16-digit
    // number that the pattern did not count.
    for (qint64 next = pattern.highest + 1;; ++next) {
        const QString code =
            prefix + QStringLiteral("%1").arg(next, static_cast<int>(pattern.width), 10, QLatin1Char('0'));
        if (!taken.contains(code)) return code;
    }
}

// Codes starting with this till's part are numbered on their own; while there are none, the shop's
// codes set the pattern. With T2 and the codes T1-PRD-0007 and PRD-0003 the result is T2-PRD-0008;
// once T2-PRD-0002 exists it is T2-PRD-0003.
QString nextSkuInPattern(const QStringList& skus, const QString& tillCode) {
    if (tillCode.isEmpty()) return nextSkuInPattern(skus);
    // Another till's code in front ("T1-PRD-0007"): a first part with a digit, then a code of
    // the catalogue's kind.
    static const QRegularExpression tillCoded(QStringLiteral("^(?=[A-Za-z]*\\d)[A-Za-z0-9]{1,8}-(.*\\D\\d+)$"));
    // The hyphen belongs to the match, or T1 would also claim the codes of T10.
    const QString mine = tillCode + QLatin1Char('-');
    QStringList own;
    QStringList shop;
    for (const QString& raw : skus) {
        const QString sku = raw.trimmed();
        if (sku.startsWith(mine)) {
            own << sku.mid(mine.size());
            continue;
        }
        // The digit required in the first part keeps PRD-0007 whole, and the non-digit required
        // before the number keeps A1-0007 whole; T1-PRD-0007 becomes PRD-0007.
        const QRegularExpressionMatch match = tillCoded.match(sku);
        shop << (match.hasMatch() ? match.captured(1) : sku);
    }
    // Every code held with this till's part is among its own, so the next of them is free.
    return mine + nextSkuInPattern(own.isEmpty() ? shop : own);
}

// Only suggests a code: nothing is written, so calling again before a product is saved returns the
// same one. The till's code is used only when a till row has joined set.
QFuture<QString> ProductLocalDatasource::nextFreeSku() {
    return database_->run([](SQLite::Database& db) {
        SQLite::Statement query(db, "SELECT sku FROM products WHERE sku IS NOT NULL AND sku <> ''");
        QStringList skus;
        while (query.executeStep()) skus << QString::fromStdString(query.getColumn(0).getString());
        QString tillCode;
        SQLite::Statement till(db, "SELECT till_code FROM till WHERE joined <> 0");
        if (till.executeStep()) tillCode = QString::fromStdString(till.getColumn(0).getString());
        return nextSkuInPattern(skus, tillCode);
    });
}

QFuture<bool> ProductLocalDatasource::isBarcodeTaken(QString barcode, QString productId) {
    const QString trimmed = barcode.trimmed();
    if (trimmed.isEmpty()) return QtFuture::makeReadyFuture(false);
    return database_->run([trimmed, productId](SQLite::Database& db) {
        SQLite::Statement query(db, "SELECT id FROM products WHERE barcode = ? AND id != ? LIMIT 1");
        query.bind(1, utf8(trimmed));
        query.bind(2, utf8(productId));
        return query.executeStep();
    });
}

// Gives a barcode to each listed product whose barcode is NULL and returns the new codes by
// product id; others are passed over. The changes share one transaction, so a failure on the last
// product undoes the earlier ones too.
QFuture<ApiResult<QHash<QString, QString>>> ProductLocalDatasource::assignBarcodes(QStringList productIds,
                                                                                   NextBarcode next) {
    return database_->run([productIds = std::move(productIds),
                           next = std::move(next)](SQLite::Database& db) -> ApiResult<QHash<QString, QString>> {
        try {
            QHash<QString, QString> given;
            SQLite::Transaction transaction(db);
            till_sync::TillWrite till(db);
            SQLite::Statement lacking(db, "SELECT 1 FROM products WHERE id = ? AND barcode IS NULL");
            SQLite::Statement update(db, "UPDATE products SET barcode = ?, updated_at = ? WHERE id = ?");
            for (const QString& id : productIds) {
                lacking.reset();
                lacking.bind(1, utf8(id));
                // An id listed twice gets one code: by the second round its barcode is no longer
                // NULL. Unknown ids find no row and are skipped as well.
                if (!lacking.executeStep() || given.contains(id)) continue;
                // Called only for a product that needs a code, and on the connection that holds
                // the transaction, so next can see the codes written in earlier rounds.
                const QString code = next(db);
                update.reset();
                update.bind(1, utf8(code));
                update.bind(2, utf8(ProductModel::nowText()));
                update.bind(3, utf8(id));
                update.exec();
                given.insert(id, code);
                till.append("product", "upsert", utf8(id), productState(db, utf8(id)));
            }
            till.commit(transaction);
            return Success<QHash<QString, QString>>{std::move(given)};
        } catch (const std::exception& e) {
            return ApiResult<QHash<QString, QString>>::failure(QString::fromUtf8(e.what()));
        }
    });
}

// Refuses while sales or refunds name the product. The count and the delete share a transaction,
// so the count still holds when the row goes.
QFuture<ApiResult<int>> ProductLocalDatasource::deleteProduct(QString productId) {
    return database_->run([productId](SQLite::Database& db) -> ApiResult<int> {
        try {
            SQLite::Transaction transaction(db);
            // A line given back whole is kept with its refund, still naming the product.
            SQLite::Statement count(db, "SELECT (SELECT COUNT(*) FROM sale_items WHERE product_id = ?1) + "
                                        "(SELECT COUNT(*) FROM sale_refund_items WHERE product_id = ?1) AS count");
            count.bind(1, utf8(productId));
            const qint64 sales =
                count.executeStep() && !count.getColumn(0).isNull() ? count.getColumn(0).getInt64() : 0;
            // Leaves through the exception so that the transaction rolls back and the handler
            // below builds the message from the count.
            if (sales >= 1) throw ProductInUseException{sales};
            till_sync::TillWrite till(db);
            nlohmann::ordered_json state = productState(db, utf8(productId));
            SQLite::Statement remove(db, "DELETE FROM products WHERE id=?");
            remove.bind(1, utf8(productId));
            const int deleted = remove.exec();
            if (deleted > 0) till.append("product", "delete", utf8(productId), std::move(state));
            till.commit(transaction);
            return Success<int>{deleted};
        } catch (const ProductInUseException& inUse) {
            return ApiResult<int>::failure(
                QStringLiteral("Cannot delete \u2014 this product has %1 sale record(s).").arg(inUse.count));
        } catch (const std::exception& e) {
            return ApiResult<int>::failure(QString::fromUtf8(e.what()));
        }
    });
}

QFuture<ApiResult<QList<ProductCharacteristicValue>>> ProductLocalDatasource::getProductCharacteristicValues(
    QString productId) {
    return database_->run([productId](SQLite::Database& db) -> ApiResult<QList<ProductCharacteristicValue>> {
        try {
            return Success<QList<ProductCharacteristicValue>>{
                readCharacteristicValues(db, {productId}).value(productId)};
        } catch (const std::exception&) {
            return ApiResult<QList<ProductCharacteristicValue>>::failure(
                QStringLiteral("Could not load product characteristics"));
        }
    });
}

// Products without value or option rows are missing from the map rather than mapped to an empty
// list.
QFuture<ApiResult<ProductCharacteristicValuesById>> ProductLocalDatasource::getProductsCharacteristicValues(
    QStringList productIds) {
    return database_->run([productIds](SQLite::Database& db) -> ApiResult<ProductCharacteristicValuesById> {
        try {
            return Success<ProductCharacteristicValuesById>{readCharacteristicValues(db, productIds)};
        } catch (const std::exception&) {
            return ApiResult<ProductCharacteristicValuesById>::failure(
                QStringLiteral("Could not load product characteristics"));
        }
    });
}

// Reads pictures in pages by rowid. The caller passes the returned last as the next after until
// end is set. With 250 products and 100 rows the pages cover 100, 100 and 50 products, and the
// third sets end; with 200 a third, empty page does. rows must be above 0, or end is never set.
QFuture<ProductLocalDatasource::PicturePart> ProductLocalDatasource::picturesAfter(qint64 after, int rows) {
    return database_->runWhenFree([after, rows](SQLite::Database& db) {
        SQLite::Statement query(db, "SELECT rowid, image_url FROM products WHERE rowid > ?1 ORDER BY rowid LIMIT ?2");
        query.bind(1, static_cast<int64_t>(after));
        query.bind(2, rows);
        PicturePart part;
        part.last = after;
        int read = 0;
        while (query.executeStep()) {
            // Rows without a picture count as well and move last on; otherwise a page of them
            // would look like the end, or be read again.
            ++read;
            part.last = query.getColumn(0).getInt64();
            if (query.getColumn(1).isNull()) continue;
            const QString picture = QString::fromUtf8(query.getColumn(1).getText());
            if (!picture.isEmpty()) part.pictures << picture;
        }
        part.end = read < rows;
        return part;
    });
}
