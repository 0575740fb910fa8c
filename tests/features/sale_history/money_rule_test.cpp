#include "sales_fixture.h"

#include "core/utils/sale_calculator.h"
#include "core/utils/scale_code.h"
#include "features/pos/data/datasources/pos_datasource.h"
#include "features/sale_history/data/models/sale_model.h"
#include "support/scoped_settings.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

// Every amount a sale and its part refunds store, against the money rule written again here
// in plain integers: a line is price × quantity in millionths of each, rounded once half
// away from zero to the currency's smallest unit; a line's VAT is rounded the same way; the
// totals are the sums of the rounded lines.
namespace {

using Wide = __int128;

qint64 power10(int n) {
    qint64 value = 1;
    while (n-- > 0) value *= 10;
    return value;
}

// numerator / denominator, half away from zero, for numerator >= 0 and denominator > 0.
qint64 halfUp(Wide numerator, Wide denominator) { return qint64((2 * numerator + denominator) / (2 * denominator)); }

struct PricedLine {
    qint64 priceMicro = 0;     // unit price in millionths
    qint64 quantityMicro = 0;  // quantity in millionths
    double price() const { return double(priceMicro) / 1e6; }
    double quantity() const { return double(quantityMicro) / 1e6; }
};

struct Expected {
    std::vector<qint64> lines;  // in the price's basis
    std::vector<qint64> vat;
    qint64 subtotal = 0, tax = 0, total = 0;
};

Expected expectedFor(const std::vector<PricedLine>& lines, int decimals, bool taxOn, qint64 rateBasisPoints,
                     bool inclusive) {
    Expected e;
    for (const PricedLine& line : lines) {
        const qint64 amount = halfUp(Wide(line.priceMicro) * line.quantityMicro, Wide(power10(12 - decimals)));
        qint64 vat = 0;
        if (taxOn)
            vat = inclusive ? halfUp(Wide(amount) * rateBasisPoints, 10000 + rateBasisPoints)
                            : halfUp(Wide(amount) * rateBasisPoints, 10000);
        e.lines.push_back(amount);
        e.vat.push_back(vat);
        e.subtotal += amount;
        e.tax += vat;
    }
    e.total = taxOn && !inclusive ? e.subtotal + e.tax : e.subtotal;
    return e;
}

double money(qint64 units, int decimals) { return double(units) / double(power10(decimals)); }

// The shortest decimal text that reads back as value has no more than `decimals` decimals.
bool exactAt(double value, int decimals) {
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    const std::string shown(text, written.ptr);
    const auto point = shown.find('.');
    return point == std::string::npos || int(shown.size() - point - 1) <= decimals;
}

#define EXPECT_MONEY(stored, units, decimals, what)                                          \
    do {                                                                                     \
        EXPECT_EQ((stored), money((units), (decimals))) << what;                             \
        EXPECT_TRUE(exactAt((stored), (decimals))) << what << ": " << (stored) << " stored"; \
    } while (false)

struct Basket {
    int decimals = 2;
    bool taxOn = false;
    bool inclusive = false;
    qint64 rateBasisPoints = 0;
    std::vector<PricedLine> lines;
    std::vector<qint64> labelAmounts;  // per line: what its scale price label said, in units; -1 for none
};

// Counted lines, weighed lines to 3 and 6 decimals, prices of six decimals and scale price
// labels (at the currency's decimals, or whole currency).
Basket randomBasket(std::mt19937_64& random, int decimals) {
    const auto between = [&random](qint64 low, qint64 high) {
        return std::uniform_int_distribution<qint64>(low, high)(random);
    };
    Basket basket;
    basket.decimals = decimals;
    basket.taxOn = between(0, 1) == 1;
    basket.inclusive = between(0, 1) == 1;
    const qint64 rates[] = {0, 500, 1000, 1250, 1400, 1500, 2000};
    basket.rateBasisPoints = rates[between(0, 6)];
    const qint64 unit = power10(6 - decimals);  // one smallest unit of money, in millionths
    const auto count = between(1, 6);
    for (qint64 i = 0; i < count; ++i) {
        PricedLine line;
        qint64 label = -1;
        line.priceMicro = between(1, 2'000'000 / unit * 1000) * unit;  // up to 2,000 at the currency's decimals
        switch (between(0, 4)) {
        case 0: line.quantityMicro = between(1, 20) * 1'000'000; break;
        case 1:
            line.quantityMicro = between(1, 30'000) * 1000;  // grams
            break;
        case 2: line.quantityMicro = between(1, 30'000'000); break;
        case 3:
            line.priceMicro = between(1, 999'999'999);
            line.quantityMicro = between(1, 50'000'000);
            break;
        default: {
            ScaleCode::Reading reading;
            reading.status = ScaleCode::Reading::Status::read;
            reading.value = ScaleCode::Value::price;
            const bool whole = between(0, 1) == 1;
            reading.decimals = whole ? 0 : decimals;
            reading.number = between(1, 99'999);
            label = reading.number * power10(decimals - reading.decimals);
            if (label * unit < line.priceMicro / 1000) line.priceMicro = unit;  // buys at least a gram
            const auto read = ScaleCode::lineOf(reading, line.price(), decimals);
            if (!read) {
                line.quantityMicro = 1'000'000;
                label = -1;
                break;
            }
            line.priceMicro = std::llround(read->unitPrice * 1e6);
            line.quantityMicro = std::llround(read->quantity * 1e6);
            EXPECT_EQ(read->unitPrice, line.price());
            EXPECT_EQ(read->quantity, line.quantity());
        }
        }
        basket.lines.push_back(line);
        basket.labelAmounts.push_back(label);
    }
    return basket;
}

void setDecimals(int decimals) {
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.decimalPlaces = decimals;
    EffectiveSettings::instance().set(values);
}

class MoneyRule : public SalesFixture {
protected:
    MoneyRule() : pos(std::make_shared<PosDatasource>(db.shared())) {
        for (int i = 2; i <= 6; ++i) addProduct("p" + std::to_string(i), "Product " + std::to_string(i));
        db.exec("UPDATE products SET current_stock = 1000000");
    }

    CartModel cartOf(const Basket& basket) {
        CartModel cart;
        cart.id = newCartId();
        cart.createdAt = QDateTime::currentDateTime();
        std::vector<Vat::LineInput> inputs;
        for (std::size_t i = 0; i < basket.lines.size(); ++i) {
            auto product = std::make_shared<PosProduct>();
            product->productId = QStringLiteral("p%1").arg(i + 1);
            product->name = product->productId;
            product->sellingPrice = basket.lines[i].price();
            product->costPrice = 1;
            cart.items.push_back(CartItemModel{newCartId(), product, QString(), basket.lines[i].quantity()});
            inputs.push_back({basket.lines[i].price(), basket.lines[i].quantity()});
        }
        cart.totals = SaleCalculator::calculate(inputs, basket.taxOn, double(basket.rateBasisPoints) / 100,
                                                basket.inclusive, basket.decimals);
        return cart;
    }

    std::vector<std::vector<double>> rows(const std::string& sql, const QString& saleId) {
        return TestEnv::wait(db.service().run([sql, id = saleId.toStdString()](SQLite::Database& c) {
            SQLite::Statement read(c, sql);
            read.bind(1, id);
            std::vector<std::vector<double>> out;
            while (read.executeStep()) {
                std::vector<double> row;
                for (int i = 0; i < read.getColumnCount(); ++i) row.push_back(read.getColumn(i).getDouble());
                out.push_back(row);
            }
            return out;
        }));
    }
    std::vector<double> saleAmounts(const QString& id) {
        const auto read = rows("SELECT subtotal, tax_amount, total_amount FROM sales WHERE id = ?", id);
        return read.empty() ? std::vector<double>{} : read.front();
    }
    std::vector<double> lineTotals(const QString& id) {
        std::vector<double> totals;
        for (const auto& row : rows("SELECT total FROM sale_items WHERE sale_id = ? ORDER BY rowid", id))
            totals.push_back(row.front());
        return totals;
    }
    QStringList lineIds(const QString& id) {
        return TestEnv::wait(db.service().run([id = id.toStdString()](SQLite::Database& c) {
            SQLite::Statement read(c, "SELECT id FROM sale_items WHERE sale_id = ? ORDER BY rowid");
            read.bind(1, id);
            QStringList ids;
            while (read.executeStep()) ids.push_back(QString::fromStdString(read.getColumn(0).getString()));
            return ids;
        }));
    }

    ScopedSettings settings;
    std::shared_ptr<PosDatasource> pos;
};

// 10,000 baskets: the totals the counter computes, the lines it shows and, for one basket in
// fifty, what the sale stores in a real file.
TEST_F(MoneyRule, EveryBasketsAmountsAreTheIntegerRulesAndTheLinesAddUp) {
    std::mt19937_64 random(20'241'218);
    int stored = 0;
    for (const int decimals : {0, 2, 3}) {
        setDecimals(decimals);
        for (int n = 0; n < 3334; ++n) {
            const Basket basket = randomBasket(random, decimals);
            const std::string what = "basket " + std::to_string(n) + " at " + std::to_string(decimals) +
                                     " decimals, tax " + (basket.taxOn ? "on" : "off") +
                                     (basket.inclusive ? " inclusive " : " exclusive ") +
                                     std::to_string(basket.rateBasisPoints);
            const Expected e =
                expectedFor(basket.lines, decimals, basket.taxOn, basket.rateBasisPoints, basket.inclusive);
            for (std::size_t i = 0; i < basket.lines.size(); ++i) {
                if (basket.labelAmounts[i] >= 0) {
                    EXPECT_EQ(e.lines[i], basket.labelAmounts[i]) << what << " label";
                }
            }
            const CartModel cart = cartOf(basket);
            EXPECT_MONEY(cart.totals.subtotal, e.subtotal, decimals, what << " subtotal");
            EXPECT_MONEY(cart.totals.taxAmount, e.tax, decimals, what << " tax");
            EXPECT_MONEY(cart.totals.totalAmount, e.total, decimals, what << " total");
            // The lines shown add up to the subtotal shown.
            qint64 shown = 0;
            for (std::size_t i = 0; i < cart.items.size(); ++i) {
                EXPECT_MONEY(cart.items[i].total(), e.lines[i], decimals, what << " line " << i);
                shown += std::llround(cart.items[i].total() * double(power10(decimals)));
            }
            EXPECT_EQ(shown, e.subtotal) << what;
            if (::testing::Test::HasFailure()) return;

            if (n % 50 != 0) continue;
            ++stored;
            ASSERT_TRUE(TestEnv::wait(pos->completeSale(cart, PaymentMethod::cash)).isSuccess()) << what;
            const std::vector<double> amounts = saleAmounts(cart.id);
            ASSERT_EQ(amounts.size(), 3U) << what;
            EXPECT_MONEY(amounts[0], e.subtotal, decimals, what << " stored subtotal");
            EXPECT_MONEY(amounts[1], e.tax, decimals, what << " stored tax");
            EXPECT_MONEY(amounts[2], e.total, decimals, what << " stored total");
            const std::vector<double> lines = lineTotals(cart.id);
            ASSERT_EQ(lines.size(), e.lines.size()) << what;
            for (std::size_t i = 0; i < lines.size(); ++i)
                EXPECT_MONEY(lines[i], e.lines[i], decimals, what << " stored line " << i);
        }
    }
    EXPECT_EQ(stored, 3 * 67);
}

// Part refunds, one unit at a time, taxed and untaxed: each refund stores what the rule gives
// for the units given back, and the sale keeps exactly the rest.
TEST_F(MoneyRule, PartRefundsStoreExactRemainders) {
    struct Case {
        const char* name;
        int decimals;
        bool taxOn;
        bool inclusive;
        qint64 rateBasisPoints;
    };
    const Case cases[] = {
        {"tax off", 2, false, false, 0},
        {"tax off, 3 decimals", 3, false, false, 0},
        {"14 % on top", 2, true, false, 1400},
        {"15 % included", 2, true, true, 1500},
        {"5 % on top, 0 decimals", 0, true, false, 500},
    };
    for (const Case& c : cases) {
        setDecimals(c.decimals);
        // 4 × 11.89, 2 × 0.20 and 3 × 3.333333: a refund of one 11.89 leaves 46.07 of 57.96.
        Basket basket;
        basket.decimals = c.decimals;
        basket.taxOn = c.taxOn;
        basket.inclusive = c.inclusive;
        basket.rateBasisPoints = c.rateBasisPoints;
        basket.lines = {{11'890'000, 4'000'000}, {200'000, 2'000'000}, {3'333'333, 3'000'000}};
        basket.labelAmounts = {-1, -1, -1};
        const CartModel cart = cartOf(basket);
        ASSERT_TRUE(TestEnv::wait(pos->completeSale(cart, PaymentMethod::cash)).isSuccess()) << c.name;
        const QStringList ids = lineIds(cart.id);
        ASSERT_EQ(ids.size(), 3) << c.name;

        Expected left = expectedFor(basket.lines, c.decimals, c.taxOn, c.rateBasisPoints, c.inclusive);
        std::vector<qint64> held = {4, 2, 3};
        // One unit back of line 0, then of 1, 2, 0, 2: never the whole sale.
        const std::size_t order[] = {0, 1, 2, 0, 2};
        int refunds = 0;
        for (const std::size_t line : order) {
            const std::string what = std::string(c.name) + ", refund " + std::to_string(refunds + 1);
            const auto result = TestEnv::wait(datasource->refundLines(cart.id, {{ids[qsizetype(line)], 1}}, {}));
            ASSERT_TRUE(result.isSuccess()) << what << ": " << result.error().message.toStdString();
            ASSERT_FALSE(result.data()) << what;
            ++refunds;
            PricedLine one = basket.lines[line];
            one.quantityMicro = 1'000'000;
            const Expected back = expectedFor({one}, c.decimals, c.taxOn, c.rateBasisPoints, c.inclusive);
            left.subtotal -= back.subtotal;
            left.tax -= back.tax;
            left.total -= back.total;
            left.lines[line] -= back.lines.front();
            --held[line];

            const auto refundRows =
                rows("SELECT subtotal, tax_amount, total_amount FROM sale_refunds WHERE sale_id = ? ORDER BY rowid",
                     cart.id);
            ASSERT_EQ(refundRows.size(), std::size_t(refunds)) << what;
            EXPECT_MONEY(refundRows.back()[0], back.subtotal, c.decimals, what << " refund subtotal");
            EXPECT_MONEY(refundRows.back()[1], back.tax, c.decimals, what << " refund tax");
            EXPECT_MONEY(refundRows.back()[2], back.total, c.decimals, what << " refund total");
            const std::vector<double> amounts = saleAmounts(cart.id);
            EXPECT_MONEY(amounts[0], left.subtotal, c.decimals, what << " sale subtotal");
            EXPECT_MONEY(amounts[1], left.tax, c.decimals, what << " sale tax");
            EXPECT_MONEY(amounts[2], left.total, c.decimals, what << " sale total");
            const auto stillHeld = rows("SELECT total FROM sale_items WHERE id = ?", ids[qsizetype(line)]);
            if (held[line] > 0) {
                ASSERT_EQ(stillHeld.size(), 1U) << what;
                EXPECT_MONEY(stillHeld.front()[0], left.lines[line], c.decimals, what << " line left");
            }
            if (refunds == 1 && !c.taxOn && c.decimals == 2) {
                EXPECT_EQ(amounts[0], 46.07) << what;
            }
        }
    }
}

}  // namespace
