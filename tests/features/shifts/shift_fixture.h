#pragma once

#include "core/utils/sale_calculator.h"
#include "core/utils/stored_time.h"
#include "core/utils/vat.h"
#include "features/pos/data/datasources/pos_datasource.h"
#include "features/sale_history/data/datasources/sale_refund.h"
#include "features/shifts/data/datasources/shift_datasource.h"
#include "features/shifts/data/datasources/shift_ledger.h"
#include "support/scoped_settings.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <SQLiteCpp/Statement.h>

#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A real file with products, the counter's sale writer, the refunds and the shifts.
class ShiftFixture : public ::testing::Test {
protected:
    void SetUp() override {
        database.exec("INSERT INTO categories (id, name) VALUES (1, 'Drinks')");
        database.exec("INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc')");
        database.exec("INSERT INTO products (id, name, sku, category_id, unit_id, cost_price, selling_price, "
                      "current_stock) VALUES ('p', 'Tea', 'SKU-p', 1, 1, 1, 2, 1000000)");
        pos = std::make_shared<PosDatasource>(database.shared());
        book = std::make_shared<shifts::ShiftDatasource>(database.shared());
    }

    // A sale of `quantity` units at `price` (no tax), paid as given; answers its id.
    QString sell(double price, int quantity, const SalePayment& payment, bool expectWritten = true) {
        CartModel cart;
        cart.id = newCartId();
        cart.createdAt = QDateTime::currentDateTime();
        auto product = std::make_shared<PosProduct>();
        product->productId = QStringLiteral("p");
        product->name = QStringLiteral("Tea");
        product->sellingPrice = price;
        product->costPrice = 1;
        cart.items.push_back(CartItemModel{newCartId(), product, QString(), double(quantity)});
        cart.totals = SaleCalculator::calculate({{price, double(quantity)}}, false, 0, false, 2);
        const auto written = TestEnv::wait(pos->completeSale(cart, payment, QStringLiteral("Mona")));
        EXPECT_EQ(written.isSuccess(), expectWritten)
            << (written.isFailure() ? written.error().message.toStdString() : "");
        lastError = written.isFailure() ? written.error().message : QString();
        return cart.id;
    }

    void refundWhole(const QString& saleId) {
        TestEnv::wait(
            database.service().run([id = saleId.toStdString()](SQLite::Database& db) { SaleRefund::refund(db, id); }));
    }
    // Gives back `units` of the sale's first line.
    void refundUnits(const QString& saleId, int units) {
        TestEnv::wait(database.service().run([id = saleId.toStdString(), units](SQLite::Database& db) {
            SQLite::Statement line(db, "SELECT id FROM sale_items WHERE sale_id = ? ORDER BY rowid LIMIT 1");
            line.bind(1, id);
            line.executeStep();
            SaleRefund::refundLines(db, id, {{line.getColumn(0).getString(), units}},
                                    storedLocalTime(QDateTime::currentDateTime()).toStdString());
        }));
    }

    shifts::Shift open(double openingFloat) {
        const auto opened = TestEnv::wait(book->open(openingFloat, QStringLiteral("Mona")));
        EXPECT_TRUE(opened.isSuccess()) << (opened.isFailure() ? opened.error().message.toStdString() : "");
        return opened.data();
    }
    void move(shifts::MovementKind kind, double amount, const char* reason) {
        const auto moved = TestEnv::wait(book->recordMovement(kind, amount, QString::fromUtf8(reason), "Mona"));
        EXPECT_TRUE(moved.isSuccess()) << (moved.isFailure() ? moved.error().message.toStdString() : "");
    }
    shifts::OpenShift current() {
        const auto answer = TestEnv::wait(book->current());
        EXPECT_TRUE(answer.isSuccess());
        EXPECT_TRUE(answer.data().has_value());
        return *answer.data();
    }
    ApiResult<shifts::ZReport> close(const QString& id, std::optional<double> counted, const char* note = "",
                                     bool asAdministrator = false) {
        shifts::ShiftCount count;
        count.countedCash = counted;
        count.note = QString::fromUtf8(note);
        return TestEnv::wait(book->close(id, count, QStringLiteral("Mona"), asAdministrator));
    }

    TestDatabase database;
    ScopedSettings settings;
    std::shared_ptr<PosDatasource> pos;
    std::shared_ptr<shifts::ShiftDatasource> book;
    QString lastError;
};
