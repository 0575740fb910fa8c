#include "features/labels/data/datasources/label_datasource.h"

#include "core/database/database_service.h"
#include "features/labels/data/datasources/in_store_codes.h"
#include "features/product/data/datasources/product_local_datasource.h"

#include <SQLiteCpp/Statement.h>

#include <QHash>

namespace labels {

LabelDatasource::LabelDatasource(std::shared_ptr<DatabaseService> database,
                                 std::shared_ptr<ProductLocalDatasource> products)
    : database_(std::move(database)), products_(std::move(products)) {}

QFuture<ApiResult<std::vector<LabelItem>>> LabelDatasource::items(QStringList productIds) {
    return database_->run(
        [productIds = std::move(productIds)](SQLite::Database& db) -> ApiResult<std::vector<LabelItem>> {
            try {
                SQLite::Statement query(db, "SELECT name, selling_price, barcode FROM products WHERE id = ?");
                std::vector<LabelItem> items;
                items.reserve(std::size_t(productIds.size()));
                for (const QString& id : productIds) {
                    query.reset();
                    query.bind(1, id.toStdString());
                    if (!query.executeStep()) continue;
                    LabelItem item;
                    item.productId = id;
                    item.name = QString::fromStdString(query.getColumn(0).getString());
                    item.price = query.getColumn(1).getDouble();
                    if (!query.getColumn(2).isNull())
                        item.code = QString::fromStdString(query.getColumn(2).getString());
                    items.push_back(std::move(item));
                }
                return Success<std::vector<LabelItem>>{std::move(items)};
            } catch (const std::exception&) {
                return ApiResult<std::vector<LabelItem>>::failure(
                    QStringLiteral("Could not read the products for the labels"));
            }
        });
}

QFuture<ApiResult<QHash<QString, QString>>> LabelDatasource::giveInStoreCodes(QStringList productIds) {
    return products_->assignBarcodes(std::move(productIds), &InStoreCodes::next);
}

namespace {

// The text as the literal part of a LIKE pattern, a backslash escaping.
std::string likeLiteral(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped.toStdString();
}

std::vector<ProductMatch> matchesOf(SQLite::Statement& query) {
    std::vector<ProductMatch> found;
    while (query.executeStep()) {
        ProductMatch match;
        match.productId = QString::fromStdString(query.getColumn(0).getString());
        match.name = QString::fromStdString(query.getColumn(1).getString());
        match.code = QString::fromStdString(query.getColumn(2).getString());
        if (match.code.isEmpty()) match.code = QString::fromStdString(query.getColumn(3).getString());
        match.stock = query.getColumn(4).getDouble();
        found.push_back(std::move(match));
    }
    return found;
}

}  // namespace

QFuture<ApiResult<std::vector<ProductMatch>>> LabelDatasource::search(QString text, int most) {
    return database_->run([text = text.trimmed(), most](SQLite::Database& db) -> ApiResult<std::vector<ProductMatch>> {
        try {
            if (text.isEmpty()) return Success<std::vector<ProductMatch>>{{}};
            SQLite::Statement query(db, R"sql(
                SELECT id, name, COALESCE(barcode, ''), COALESCE(sku, ''), current_stock,
                       CASE WHEN barcode = ?1 OR sku = ?1 COLLATE NOCASE THEN 0
                            WHEN name LIKE ?2 ESCAPE '\' THEN 1
                            WHEN name LIKE ?3 ESCAPE '\' THEN 2
                            ELSE 3 END AS rank
                  FROM products
                 WHERE name LIKE ?4 ESCAPE '\' OR barcode LIKE ?4 ESCAPE '\' OR sku LIKE ?4 ESCAPE '\'
                 ORDER BY rank, name COLLATE NOCASE, id
                 LIMIT ?5)sql");
            const std::string literal = likeLiteral(text);
            query.bind(1, text.toStdString());
            query.bind(2, literal + "%");
            query.bind(3, "% " + literal + "%");
            query.bind(4, "%" + literal + "%");
            query.bind(5, most);
            return Success<std::vector<ProductMatch>>{matchesOf(query)};
        } catch (const std::exception&) {
            return ApiResult<std::vector<ProductMatch>>::failure(QStringLiteral("Could not search the products"));
        }
    });
}

QFuture<ApiResult<std::vector<ProductMatch>>> LabelDatasource::inCategory(qint64 categoryId) {
    return database_->run([categoryId](SQLite::Database& db) -> ApiResult<std::vector<ProductMatch>> {
        try {
            SQLite::Statement query(db, "SELECT id, name, COALESCE(barcode, ''), COALESCE(sku, ''), current_stock "
                                        "FROM products WHERE category_id = ? ORDER BY name COLLATE NOCASE, id");
            query.bind(1, static_cast<int64_t>(categoryId));
            return Success<std::vector<ProductMatch>>{matchesOf(query)};
        } catch (const std::exception&) {
            return ApiResult<std::vector<ProductMatch>>::failure(
                QStringLiteral("Could not read the category's products"));
        }
    });
}

QFuture<ApiResult<std::vector<CategoryChoice>>> LabelDatasource::categories() {
    return database_->run([](SQLite::Database& db) -> ApiResult<std::vector<CategoryChoice>> {
        try {
            SQLite::Statement query(db, "SELECT id, name FROM categories ORDER BY name COLLATE NOCASE, id");
            std::vector<CategoryChoice> found;
            while (query.executeStep())
                found.push_back(
                    {query.getColumn(0).getInt64(), QString::fromStdString(query.getColumn(1).getString())});
            return Success<std::vector<CategoryChoice>>{std::move(found)};
        } catch (const std::exception&) {
            return ApiResult<std::vector<CategoryChoice>>::failure(QStringLiteral("Could not read the categories"));
        }
    });
}

}  // namespace labels
