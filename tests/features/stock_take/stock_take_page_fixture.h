#pragma once

#include "features/stock_take/data/datasources/stock_take_datasource.h"
#include "support/test_admin_lock.h"
#include "support/test_database.h"

#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace stock_take {
class StockTakeScreen;
}

// The stock takes page over a real file in a shown window: a shop with drinks (cola, tea)
// and a snack, each stock a figure no other text on the page holds, and the
// administrator password set.
class StockTakePageFixture : public ::testing::Test {
protected:
    StockTakePageFixture();
    ~StockTakePageFixture() override;

    stock_take::StockTakeScreen* openPage(QSize size = QSize(1280, 760));
    // Chooses the scope by its text in the list, sets the blind box and presses Start.
    void startCount(const QString& scopeText, bool blind);
    // The scanner: the text and Enter into the scan field.
    void scan(const QString& text);
    // Types into the counted cell of the product's row and presses Enter.
    void typeCount(const QString& productName, const QString& text);
    // Every text the page shows: labels, table cells and headers, fields and lists.
    QStringList visibleTexts() const;
    double stockOf(const std::string& productId);

    TestDatabase db;
    std::shared_ptr<stock_take::StockTakeDatasource> datasource;
    TestAdminLock adminLock;
    std::unique_ptr<QWidget> window;
    stock_take::StockTakeScreen* page = nullptr;
};
