#pragma once

#include "core/utils/sql_row.h"
#include "features/pos/data/models/pos_product.h"

#include <QString>
#include <QVariantMap>

#include <vector>

// One line of a stored sale; its total is quantity times sellingPrice.
struct SaleItemModel {
    QString saleItemId;
    PosProduct product;
    double quantity = 0;  // a weighed line holds a fraction
    double sellingPrice = 0;

    // One line of the history's joined query, with the product as sold (a product row
    // that is gone reads as "Deleted product"). Throws std::runtime_error on a bad row.
    static SaleItemModel fromMap(const QVariantMap& row);
    // The same of each row of a statement, its columns found once by name.
    class Reader {
    public:
        explicit Reader(const SqlRow::Columns& row);
        SaleItemModel read() const;

    private:
        const SqlRow::Columns& row_;
        std::vector<SqlRow::Column> columns_;
    };
};
