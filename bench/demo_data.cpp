#include "demo_data.h"

#include "core/database/database_service.h"
#include "features/stock_adjustment/data/models/adjustment_reason.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QStringList>
#include <QtConcurrent/QtConcurrentMap>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace {

enum class Kind { text, number, date, boolean, selection, multiSelection };

struct CharacteristicPlan {
    const char* name;
    Kind kind;
    std::vector<const char*> options;
    const char* unitSymbol;  // for numbers, or nullptr
    double low, high;        // number range
};

// Category index lists below refer to these, in this order.
const std::vector<CharacteristicPlan>& characteristicSpecs() {
    static const std::vector<CharacteristicPlan> plans{
        {"Flavor", Kind::selection, {"Original", "Lemon", "Strawberry", "Vanilla", "Chocolate", "Mint"}, nullptr, 0, 0},
        {"Volume", Kind::number, {}, "ml", 100, 2000},
        {"Net weight", Kind::number, {}, "g", 20, 2000},
        {"Expiry date", Kind::date, {}, nullptr, 0, 0},
        {"Organic", Kind::boolean, {}, nullptr, 0, 0},
        {"Color", Kind::selection, {"Black", "White", "Red", "Blue", "Green", "Yellow"}, nullptr, 0, 0},
        {"Size", Kind::selection, {"XS", "S", "M", "L", "XL"}, nullptr, 0, 0},
        {"Material", Kind::text, {}, nullptr, 0, 0},
        {"Warranty (months)", Kind::number, {}, nullptr, 3, 36},
        {"Features",
         Kind::multiSelection,
         {"Waterproof", "Rechargeable", "Wireless", "Eco-friendly", "Travel size"},
         nullptr,
         0,
         0},
        {"Scent", Kind::selection, {"Unscented", "Lavender", "Citrus", "Ocean", "Rose"}, nullptr, 0, 0},
        {"Age range", Kind::selection, {"0-2", "3-5", "6-8", "9-12", "13+"}, nullptr, 0, 0},
        {"Pack size", Kind::number, {}, "pc", 1, 48},
        {"Allergens", Kind::multiSelection, {"Gluten", "Nuts", "Milk", "Soy", "Eggs"}, nullptr, 0, 0},
    };
    return plans;
}

struct CategorySpec {
    const char* name;
    const char* skuPrefix;
    std::vector<const char*> brands;
    std::vector<const char*> items;
    std::vector<const char*> sizes;
    std::vector<int> unitIndexes;  // into unitSpecs
    double minCost, maxCost;
    std::vector<int> characteristics;  // into characteristicSpecs
    std::vector<int> required;
};

const std::vector<CategorySpec>& categorySpecs() {
    static const std::vector<CategorySpec> plans{
        {"Beverages",
         "BEV",
         {"Nile Springs", "Oasis", "Sunrise", "Delta Fresh", "Crystal"},
         {"Mineral Water", "Orange Juice", "Apple Juice", "Iced Tea", "Cola", "Mango Nectar", "Sparkling Water",
          "Green Tea"},
         {"330 ml", "500 ml", "1 L", "1.5 L"},
         {0, 3, 5},
         0.2,
         3,
         {0, 1, 3, 4},
         {}},
        {"Snacks",
         "SNK",
         {"Crunchy", "Golden Bite", "Sahara", "Happy Snack"},
         {"Potato Chips", "Salted Peanuts", "Pretzels", "Chocolate Bar", "Wafer", "Popcorn", "Crackers", "Biscuits"},
         {"45 g", "100 g", "150 g", "250 g"},
         {0, 6},
         0.15,
         4,
         {0, 2, 3, 4, 13},
         {}},
        {"Dairy",
         "DAI",
         {"Green Valley", "Farm Fresh", "Alpine"},
         {"Whole Milk", "Yogurt", "Cheddar Cheese", "Butter", "Cream Cheese", "Labneh"},
         {"200 g", "500 g", "1 L", "1 kg"},
         {0, 1, 3},
         0.5,
         8,
         {0, 2, 3, 4},
         {3}},
        {"Bakery",
         "BAK",
         {"Baker's Choice", "Daily Bread", "Le Fournil"},
         {"Toast Bread", "Croissant", "Baguette", "Muffin", "Pita Bread", "Cake Rusk"},
         {"4 pcs", "6 pcs", "400 g", "1 pc"},
         {0, 6},
         0.2,
         3,
         {0, 2, 3, 4, 13},
         {}},
        {"Household",
         "HOU",
         {"Sparkle", "CleanPro", "Homely"},
         {"Dish Soap", "Laundry Detergent", "Glass Cleaner", "Sponges", "Trash Bags", "Paper Towels"},
         {"500 ml", "1 L", "3 kg", "10 pcs"},
         {0, 3, 6},
         0.8,
         12,
         {2, 5, 7, 10, 12},
         {}},
        {"Personal Care",
         "PER",
         {"Silk", "Pure Skin", "Aqua Fresh"},
         {"Shampoo", "Toothpaste", "Hand Soap", "Body Lotion", "Deodorant", "Shower Gel"},
         {"75 ml", "250 ml", "400 ml"},
         {0},
         1,
         10,
         {9, 10, 12},
         {}},
        {"Stationery",
         "STA",
         {"Scriptum", "Atlas", "Inkwell"},
         {"Ballpoint Pen", "Notebook A5", "Pencil HB", "Eraser", "Highlighter", "Sticky Notes"},
         {"1 pc", "3 pcs", "10 pcs", "pack of 5"},
         {0, 5, 6},
         0.1,
         5,
         {5, 12},
         {}},
        {"Electronics",
         "ELE",
         {"Voltix", "Nova", "Kairo Tech"},
         {"USB-C Cable", "AA Batteries", "Power Bank", "Earphones", "Phone Charger", "LED Bulb"},
         {"1 m", "2 m", "4 pcs", "10000 mAh", "9 W"},
         {0, 5},
         1.5,
         60,
         {5, 8, 9},
         {8}},
        {"Clothing",
         "CLO",
         {"Cotton Co.", "Urban Line", "Nilea"},
         {"T-Shirt", "Socks", "Cap", "Scarf", "Hoodie", "Polo Shirt"},
         {},
         {0, 9},
         2,
         25,
         {5, 6, 7},
         {6}},
        {"Toys",
         "TOY",
         {"Playtime", "Brainy", "Tiny Hands"},
         {"Puzzle 500 pcs", "Building Blocks", "Toy Car", "Plush Bear", "Board Game", "Yo-yo"},
         {},
         {0, 5},
         1,
         30,
         {5, 7, 9, 11},
         {}},
    };
    return plans;
}

struct UnitSpec {
    const char* name;
    const char* symbol;
};

const std::array<UnitSpec, 10> kUnits{{{"Piece", "pc"},
                                       {"Kilogram", "kg"},
                                       {"Gram", "g"},
                                       {"Liter", "L"},
                                       {"Milliliter", "ml"},
                                       {"Box", "box"},
                                       {"Pack", "pk"},
                                       {"Dozen", "dz"},
                                       {"Meter", "m"},
                                       {"Pair", "pr"}}};

const std::array<const char*, 6> kNotes{
    "Keep refrigerated", "Fragile", "Seasonal item", "Best seller", "Display near the counter", "Order in cases of 12"};
const std::array<const char*, 6> kMaterials{"Cotton", "Polyester", "Wood", "Plastic", "Stainless steel", "Glass"};

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::text: return "text";
    case Kind::number: return "number";
    case Kind::date: return "date";
    case Kind::boolean: return "boolean";
    case Kind::selection: return "selection";
    case Kind::multiSelection: return "multi_selection";
    }
    return "text";
}

class Generator {
public:
    explicit Generator(quint32 seed) : random_(seed) {}

    int below(int n) { return n <= 0 ? 0 : static_cast<int>(random_.bounded(static_cast<quint32>(n))); }
    double between(double low, double high) { return low + (high - low) * random_.generateDouble(); }
    bool chance(double p) { return random_.generateDouble() < p; }
    template <typename List>
    auto pick(const List& list) -> decltype(list[0]) {
        return list[static_cast<std::size_t>(below(static_cast<int>(list.size())))];
    }

    // A version 4 UUID text drawn from the seeded generator.
    std::string uuid() {
        std::array<quint32, 4> words{};
        for (auto& w : words) w = random_.generate();
        std::array<unsigned char, 16> bytes{};
        for (int i = 0; i < 16; ++i)
            bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(words[i / 4] >> ((i % 4) * 8));
        bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
        bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
        static const char* hex = "0123456789abcdef";
        std::string text;
        for (int i = 0; i < 16; ++i) {
            if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
            text += hex[bytes[static_cast<std::size_t>(i)] >> 4];
            text += hex[bytes[static_cast<std::size_t>(i)] & 0x0F];
        }
        return text;
    }

private:
    QRandomGenerator random_;
};

double money(double value) { return std::round(value * 100.0) / 100.0; }

std::string ean13(qint64 serial) {
    std::string digits = "62" + QStringLiteral("%1").arg(serial, 10, 10, QLatin1Char('0')).toStdString();
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (digits[static_cast<std::size_t>(i)] - '0') * (i % 2 == 0 ? 1 : 3);
    digits += static_cast<char>('0' + (10 - sum % 10) % 10);
    return digits;
}

std::string text(const QDateTime& time, const char* format) {
    return time.toString(QString::fromLatin1(format)).toStdString();
}

struct StockedProduct {
    std::string id;
    double cost;
    double price;
};

const std::array<const char*, 5> kCashiers{"Admin", "Mona", "Karim", "Sara", "Omar"};
const std::array<const char*, 12> kSupplierNames{
    "Delta Foods", "Nile Wholesale", "Cairo Trading",   "Alex Imports",      "Sinai Supplies", "Red Sea Distribution",
    "Giza Goods",  "Luxor Partners", "Aswan Merchants", "Port Said Traders", "Fayoum Farms",   "Suez Logistics"};
// Stored by their value names, as the editor stores them; a count may add stock, a
// correction does.
const std::array<stock_adjustment::AdjustmentReason, 5> kAdjustmentReasons{
    stock_adjustment::AdjustmentReason::damaged, stock_adjustment::AdjustmentReason::expired,
    stock_adjustment::AdjustmentReason::inventoryCount, stock_adjustment::AdjustmentReason::theft,
    stock_adjustment::AdjustmentReason::correction};

// A local time text ("YYYY-MM-DD HH:MM:SS") on the given day before the anchor, within
// the given opening hours, never after the anchor.
std::string stamp(Generator& gen, const QDateTime& anchor, int daysBack, int fromHour, int toHour) {
    QDateTime at(anchor.date().addDays(-daysBack),
                 QTime(fromHour + gen.below(toHour - fromHour), gen.below(60), gen.below(60)));
    if (at > anchor) at = anchor.addSecs(-1 - gen.below(3600));
    return text(at, "yyyy-MM-dd HH:mm:ss");
}

// Day before the anchor for the fraction of the history already written (0 = two years ago).
int daysBack(double fraction) { return std::clamp(729 - static_cast<int>(fraction * 730.0), 0, 729); }

// Best sellers: half of all picks come from the first fifth of the catalogue.
const StockedProduct& pickProduct(Generator& gen, const std::vector<StockedProduct>& products) {
    const int n = static_cast<int>(products.size());
    const int index = gen.chance(0.5) ? gen.below(std::max(1, n / 5)) : gen.below(n);
    return products[static_cast<std::size_t>(index)];
}

void seedHistory(SQLite::Database& db, const DemoDataOptions& options, Generator& gen,
                 const std::vector<StockedProduct>& products, DemoDataSummary& summary) {
    if (products.empty()) return;
    const int productCount = static_cast<int>(products.size());
    const QDateTime& anchor = options.anchor;

    // Suppliers
    SQLite::Statement supplier(
        db, "INSERT INTO suppliers (id, company_name, phone, email, address, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)");
    std::vector<std::string> supplierIds;
    const int supplierCount = std::max(5, productCount / 500);
    for (int i = 0; i < supplierCount; ++i) {
        const std::string id = gen.uuid();
        const std::string created = stamp(gen, anchor, 760 - gen.below(30), 9, 17);
        std::string name = kSupplierNames[static_cast<std::size_t>(i) % kSupplierNames.size()];
        if (i >= static_cast<int>(kSupplierNames.size()))
            name.append(" ").append(std::to_string(i / kSupplierNames.size() + 1));
        supplier.bind(1, id);
        supplier.bind(2, name);
        supplier.bind(3, "+20 10 " + QStringLiteral("%1").arg(i + 1, 8, 10, QLatin1Char('0')).toStdString());
        supplier.bind(4, "orders" + std::to_string(i + 1) + "@supplier.example");
        supplier.bind(5, "Industrial zone " + std::to_string(1 + gen.below(12)));
        supplier.bind(6, created);
        supplier.bind(7, created);
        supplier.exec();
        supplier.reset();
        supplierIds.push_back(id);
        ++summary.suppliers;
    }

    // Stock receipts of 1 to 20 lines each.
    SQLite::Statement entry(
        db, "INSERT INTO stock_entries (id, supplier_id, note, received_by, total_items, total_quantity, total_cost, "
            "created_at, receipt_date, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    SQLite::Statement entryLine(
        db, "INSERT INTO stock_entry_items (id, stock_entry_id, product_id, quantity, cost_price, total) "
            "VALUES (?, ?, ?, ?, ?, ?)");
    const int receiptLines = options.receiptLines >= 0 ? options.receiptLines : productCount * 3;
    struct Line {
        const StockedProduct* product;
        double quantity;
    };
    std::vector<Line> lines;
    for (int written = 0; written < receiptLines;) {
        const int count = std::min(receiptLines - written, 1 + gen.below(20));
        lines.clear();
        double quantity = 0;
        double cost = 0;
        for (int l = 0; l < count; ++l) {
            const StockedProduct& product = pickProduct(gen, products);
            const double q = static_cast<double>(6 + gen.below(115));
            lines.push_back({&product, q});
            quantity += q;
            cost += money(q * product.cost);
        }
        const std::string id = gen.uuid();
        const std::string date = stamp(gen, anchor, daysBack(static_cast<double>(written) / receiptLines), 8, 12);
        entry.bind(1, id);
        entry.bind(2, supplierIds[static_cast<std::size_t>(gen.below(supplierCount))]);
        if (gen.chance(0.2))
            entry.bind(3, gen.chance(0.5) ? "Partial delivery" : "Delivered on time");
        else
            entry.bind(3);
        entry.bind(4, gen.chance(0.7) ? "Admin" : gen.pick(kCashiers));
        entry.bind(5, count);
        entry.bind(6, quantity);
        entry.bind(7, money(cost));
        entry.bind(8, date);
        entry.bind(9, date);
        entry.bind(10, date);
        entry.exec();
        entry.reset();
        for (const Line& line : lines) {
            entryLine.bind(1, gen.uuid());
            entryLine.bind(2, id);
            entryLine.bind(3, line.product->id);
            entryLine.bind(4, line.quantity);
            entryLine.bind(5, line.product->cost);
            entryLine.bind(6, money(line.quantity * line.product->cost));
            entryLine.exec();
            entryLine.reset();
        }
        written += count;
        ++summary.receipts;
        summary.receiptLines += count;
    }

    // Stock adjustments of 1 to 8 lines, a tenth of them still drafts.
    SQLite::Statement adjustment(
        db,
        "INSERT INTO stock_adjustments (id, reason, note, total_items, total_quantity, total_inventory_value_change, "
        "created_by, status, created_at, updated_at) VALUES (?, ?, NULL, ?, ?, ?, ?, ?, ?, ?)");
    SQLite::Statement adjustmentLine(
        db,
        "INSERT INTO stock_adjustment_items (id, stock_adjustment_id, product_id, current_stock, adjustment_quantity, "
        "new_stock, cost_price, inventory_value_change) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    const int adjustments = options.adjustments >= 0 ? options.adjustments : std::max(5, productCount / 100);
    for (int a = 0; a < adjustments; ++a) {
        const std::size_t reasonIndex =
            static_cast<std::size_t>(gen.below(static_cast<int>(kAdjustmentReasons.size())));
        const bool adds = reasonIndex == 4 || (reasonIndex == 2 && gen.chance(0.4));
        const int count = 1 + gen.below(8);
        const std::string id = gen.uuid();
        const std::string date = stamp(gen, anchor, daysBack(static_cast<double>(a) / adjustments), 18, 22);
        double quantity = 0;
        double value = 0;
        struct AdjustedLine {
            const StockedProduct* product;
            double quantity;
            double before;
        };
        std::vector<AdjustedLine> adjusted;
        for (int l = 0; l < count; ++l) {
            const StockedProduct& product = pickProduct(gen, products);
            const double q = (adds ? 1.0 : -1.0) * static_cast<double>(1 + gen.below(10));
            adjusted.push_back({&product, q, static_cast<double>(10 + gen.below(100))});
            quantity += q;
            value += money(q * product.cost);
        }
        adjustment.bind(1, id);
        adjustment.bind(2, stock_adjustment::name(kAdjustmentReasons[reasonIndex]).toStdString());
        adjustment.bind(3, count);
        adjustment.bind(4, quantity);
        adjustment.bind(5, money(value));
        adjustment.bind(6, gen.chance(0.8) ? "Admin" : "Mona");
        adjustment.bind(7, gen.chance(0.9) ? "completed" : "draft");
        adjustment.bind(8, date);
        adjustment.bind(9, date);
        adjustment.exec();
        adjustment.reset();
        for (const AdjustedLine& line : adjusted) {
            adjustmentLine.bind(1, gen.uuid());
            adjustmentLine.bind(2, id);
            adjustmentLine.bind(3, line.product->id);
            adjustmentLine.bind(4, line.before);
            adjustmentLine.bind(5, line.quantity);
            adjustmentLine.bind(6, line.before + line.quantity);
            adjustmentLine.bind(7, line.product->cost);
            adjustmentLine.bind(8, money(line.quantity * line.product->cost));
            adjustmentLine.exec();
            adjustmentLine.reset();
            ++summary.adjustmentLines;
        }
        ++summary.adjustments;
    }

    // Sales of 1 to 6 lines over the opening hours of every day.
    SQLite::Statement sale(
        db,
        "INSERT INTO sales (id, total_items, total_quantity, subtotal, discount_amount, tax_enabled, tax_percentage, "
        "tax_amount, total_amount, note, created_at, updated_at, payment_method, cashier_name, status) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?, ?, ?, ?)");
    SQLite::Statement saleLine(
        db, "INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total, cost_price_at_sale) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)");
    const int saleLines = options.saleLines >= 0 ? options.saleLines : productCount * 10;
    for (int written = 0; written < saleLines;) {
        const int count = std::min(saleLines - written, 1 + gen.below(6));
        const std::string id = gen.uuid();
        lines.clear();
        double quantity = 0;
        double subtotal = 0;
        for (int l = 0; l < count; ++l) {
            const StockedProduct& product = pickProduct(gen, products);
            const double q = static_cast<double>(gen.chance(0.75) ? 1 : 2 + gen.below(4));
            lines.push_back({&product, q});
            quantity += q;
            subtotal += money(q * product.price);
        }
        subtotal = money(subtotal);
        const double discount = gen.chance(0.15) ? money(subtotal * gen.between(0.02, 0.1)) : 0.0;
        const bool taxed = gen.chance(0.7);
        const double tax = taxed ? money((subtotal - discount) * 0.14) : 0.0;
        const int statusRoll = gen.below(100);
        const int paymentRoll = gen.below(100);
        const std::string date = stamp(gen, anchor, daysBack(static_cast<double>(written) / saleLines), 9, 22);
        sale.bind(1, id);
        sale.bind(2, count);
        sale.bind(3, quantity);
        sale.bind(4, subtotal);
        sale.bind(5, discount);
        sale.bind(6, taxed ? 1 : 0);
        sale.bind(7, taxed ? 14.0 : 0.0);
        sale.bind(8, tax);
        sale.bind(9, money(subtotal - discount + tax));
        sale.bind(10, date);
        sale.bind(11, date);
        sale.bind(12, paymentRoll < 60 ? "cash" : paymentRoll < 90 ? "card" : "mixed");
        sale.bind(13, gen.pick(kCashiers));
        sale.bind(14, statusRoll < 94 ? "completed" : statusRoll < 98 ? "refunded" : "cancelled");
        sale.exec();
        sale.reset();
        for (const Line& line : lines) {
            saleLine.bind(1, gen.uuid());
            saleLine.bind(2, id);
            saleLine.bind(3, line.product->id);
            saleLine.bind(4, line.quantity);
            saleLine.bind(5, line.product->price);
            saleLine.bind(6, money(line.quantity * line.product->price));
            // Sales recorded before costs were kept at sale carry none.
            if (gen.chance(0.03))
                saleLine.bind(7);
            else
                saleLine.bind(7, money(line.product->cost * gen.between(0.9, 1.05)));
            saleLine.exec();
            saleLine.reset();
        }
        written += count;
        ++summary.sales;
        summary.saleLines += count;
    }
}

DemoDataSummary seed(SQLite::Database& db, const DemoDataOptions& options, const QStringList& pictures) {
    Generator gen(options.seed);
    DemoDataSummary summary;
    SQLite::Transaction transaction(db);

    // Units and categories get their ids in list order.
    SQLite::Statement unit(db, "INSERT INTO units (id, name, symbol) VALUES (?, ?, ?)");
    for (std::size_t i = 0; i < kUnits.size(); ++i) {
        unit.bind(1, static_cast<int>(i + 1));
        unit.bind(2, kUnits[i].name);
        unit.bind(3, kUnits[i].symbol);
        unit.exec();
        unit.reset();
        ++summary.units;
    }
    const auto unitIdOf = [](const char* symbol) -> int {
        for (std::size_t i = 0; i < kUnits.size(); ++i)
            if (std::string(kUnits[i].symbol) == symbol) return static_cast<int>(i + 1);
        return 0;
    };

    const QDateTime setUp = options.anchor.addDays(-760);
    SQLite::Statement category(db, "INSERT INTO categories (id, name, created_at) VALUES (?, ?, ?)");
    const auto& categories = categorySpecs();
    for (std::size_t i = 0; i < categories.size(); ++i) {
        category.bind(1, static_cast<int>(i + 1));
        category.bind(2, categories[i].name);
        category.bind(3, text(setUp.toUTC().addSecs(static_cast<qint64>(i) * 60), "yyyy-MM-dd HH:mm:ss"));
        category.exec();
        category.reset();
        ++summary.categories;
    }

    // Characteristics and options carry their creation time in epoch milliseconds as id.
    const qint64 baseMs = setUp.toMSecsSinceEpoch();
    std::vector<std::string> characteristicIds;
    std::vector<std::vector<std::string>> optionIds;
    SQLite::Statement characteristic(
        db,
        "INSERT INTO characteristics (id, name, internal_key, data_type, unit_id, is_system, is_active, created_at, "
        "updated_at) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?)");
    SQLite::Statement option(
        db,
        "INSERT INTO characteristic_options (id, characteristic_id, value, display_order, is_active) VALUES (?, ?, ?, ?, 1)");
    const auto& plans = characteristicSpecs();
    for (std::size_t i = 0; i <= plans.size(); ++i) {
        const bool legacy = i == plans.size();  // one archived characteristic, as shops accumulate them
        const qint64 ms = baseMs + static_cast<qint64>(i) * 1000;
        const std::string id = std::to_string(ms);
        const std::string created = text(QDateTime::fromMSecsSinceEpoch(ms), "yyyy-MM-ddTHH:mm:ss.zzz");
        characteristic.bind(1, id);
        characteristic.bind(2, legacy ? "Legacy code" : plans[i].name);
        characteristic.bind(3, "ATTR_" + id);
        characteristic.bind(4, legacy ? "text" : kindName(plans[i].kind));
        if (!legacy && plans[i].unitSymbol)
            characteristic.bind(5, unitIdOf(plans[i].unitSymbol));
        else
            characteristic.bind(5);
        characteristic.bind(6, legacy ? 0 : 1);
        characteristic.bind(7, created);
        characteristic.bind(8, created);
        characteristic.exec();
        characteristic.reset();
        ++summary.characteristics;
        if (legacy) break;
        characteristicIds.push_back(id);
        optionIds.emplace_back();
        for (std::size_t o = 0; o < plans[i].options.size(); ++o) {
            const std::string optionId = std::to_string(ms + 100 + static_cast<qint64>(o));
            option.bind(1, optionId);
            option.bind(2, id);
            option.bind(3, plans[i].options[o]);
            option.bind(4, static_cast<int>(o));
            option.exec();
            option.reset();
            optionIds.back().push_back(optionId);
            ++summary.options;
        }
    }

    SQLite::Statement link(
        db,
        "INSERT INTO category_characteristics (category_id, characteristic_id, display_order, is_required, pos_visible, "
        "is_hidden) VALUES (?, ?, ?, ?, 1, 0)");
    for (std::size_t c = 0; c < categories.size(); ++c) {
        for (std::size_t k = 0; k < categories[c].characteristics.size(); ++k) {
            const int plan = categories[c].characteristics[k];
            const bool required = std::find(categories[c].required.begin(), categories[c].required.end(), plan) !=
                                  categories[c].required.end();
            link.bind(1, static_cast<int>(c + 1));
            link.bind(2, characteristicIds[static_cast<std::size_t>(plan)]);
            link.bind(3, static_cast<int>(k));
            link.bind(4, required ? 1 : 0);
            link.exec();
            link.reset();
        }
    }

    SQLite::Statement product(
        db,
        "INSERT INTO products (id, name, sku, barcode, category_id, unit_id, cost_price, selling_price, min_stock, "
        "image_url, note, created_at, updated_at, current_stock) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?, ?, ?)");
    SQLite::Statement value(
        db,
        "INSERT INTO product_characteristic_values (id, product_id, characteristic_id, text_val, number_val, date_val, "
        "boolean_val) VALUES (?, ?, ?, ?, ?, ?, ?)");
    SQLite::Statement chosen(
        db, "INSERT INTO product_characteristic_options (id, product_id, characteristic_id, characteristic_option_id) "
            "VALUES (?, ?, ?, ?)");

    const int count = std::max(0, options.productCount);
    std::vector<StockedProduct> stocked;
    if (options.history) stocked.reserve(static_cast<std::size_t>(count));
    // About two years of catalogue growth, oldest first, the newest just before the anchor.
    const double spanSeconds = 730.0 * 24 * 3600;
    for (int i = 0; i < count; ++i) {
        const std::size_t c = static_cast<std::size_t>(gen.below(static_cast<int>(categories.size())));
        const CategorySpec& cat = categories[c];
        const std::string id = gen.uuid();

        QString name =
            QString::fromUtf8(gen.pick(cat.brands)) + QLatin1Char(' ') + QString::fromUtf8(gen.pick(cat.items));
        const bool packaged = !cat.sizes.empty();
        if (packaged) name += QLatin1Char(' ') + QString::fromUtf8(gen.pick(cat.sizes));
        // Packaged goods are mostly sold by the piece; the rest by the category's own units.
        const int unitIndex = packaged && gen.chance(0.7) ? 0 : gen.pick(cat.unitIndexes);
        const double cost = money(gen.between(cat.minCost, cat.maxCost));
        const double price = money(cost * gen.between(1.15, 1.6));
        const double minStock = static_cast<double>(gen.below(21));
        const int roll = gen.below(100);
        const double stock = roll < 8    ? 0.0
                             : roll < 23 ? static_cast<double>(gen.below(static_cast<int>(minStock) + 1))
                                         : minStock + 1 + gen.below(240);
        const double age = spanSeconds * (1.0 - (i + gen.between(0.0, 0.9)) / std::max(1, count));
        const QDateTime created = options.anchor.addMSecs(-static_cast<qint64>(age * 1000.0) - 1);
        QDateTime updated = created.addSecs(gen.below(30 * 24 * 3600));
        if (updated > options.anchor) updated = options.anchor;

        product.bind(1, id);
        product.bind(2, name.toStdString());
        product.bind(3, std::string(cat.skuPrefix) + "-" +
                            QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')).toStdString());
        if (gen.chance(0.85))
            product.bind(4, ean13(i + 1));
        else
            product.bind(4);
        product.bind(5, static_cast<int>(c + 1));
        product.bind(6, unitIndex + 1);
        product.bind(7, cost);
        product.bind(8, price);
        product.bind(9, minStock);
        if (gen.chance(0.1))
            product.bind(10, gen.pick(kNotes));
        else
            product.bind(10);
        product.bind(11, text(created, "yyyy-MM-dd HH:mm:ss.zzz"));
        product.bind(12, text(updated, "yyyy-MM-dd HH:mm:ss.zzz"));
        product.bind(13, stock);
        product.exec();
        product.reset();
        ++summary.products;
        if (options.history) stocked.push_back({id, cost, price});

        for (int planIndex : cat.characteristics) {
            const CharacteristicPlan& plan = plans[static_cast<std::size_t>(planIndex)];
            const bool required = std::find(cat.required.begin(), cat.required.end(), planIndex) != cat.required.end();
            if (!required && !gen.chance(0.75)) continue;
            const std::string& characteristicId = characteristicIds[static_cast<std::size_t>(planIndex)];
            value.bind(1, gen.uuid());
            value.bind(2, id);
            value.bind(3, characteristicId);
            for (int column = 4; column <= 7; ++column) value.bind(column);
            switch (plan.kind) {
            case Kind::text: value.bind(4, gen.pick(kMaterials)); break;
            case Kind::number: value.bind(5, std::round(gen.between(plan.low, plan.high))); break;
            case Kind::date:
                value.bind(6, text(QDateTime(options.anchor.date().addDays(gen.below(540)), QTime(0, 0)),
                                   "yyyy-MM-ddTHH:mm:ss.zzz"));
                break;
            case Kind::boolean: value.bind(7, gen.chance(0.3) ? 1 : 0); break;
            case Kind::selection:
            case Kind::multiSelection: break;
            }
            value.exec();
            value.reset();
            ++summary.values;

            if (plan.kind != Kind::selection && plan.kind != Kind::multiSelection) continue;
            const auto& available = optionIds[static_cast<std::size_t>(planIndex)];
            const int picks = plan.kind == Kind::selection ? 1 : 1 + gen.below(3);
            std::vector<std::size_t> taken;
            for (int p = 0; p < picks; ++p) {
                const std::size_t o = static_cast<std::size_t>(gen.below(static_cast<int>(available.size())));
                if (std::find(taken.begin(), taken.end(), o) != taken.end()) continue;
                taken.push_back(o);
                chosen.bind(1, gen.uuid());
                chosen.bind(2, id);
                chosen.bind(3, characteristicId);
                chosen.bind(4, available[o]);
                chosen.exec();
                chosen.reset();
            }
        }
    }

    // Pictures in turn, by insertion order: one pass, however many pictures there are.
    if (!pictures.isEmpty()) {
        db.exec("CREATE TEMP TABLE demo_pictures(k INTEGER PRIMARY KEY, path TEXT NOT NULL)");
        SQLite::Statement add(db, "INSERT INTO temp.demo_pictures(k, path) VALUES (?, ?)");
        for (qsizetype k = 0; k < pictures.size(); ++k) {
            add.bind(1, static_cast<int64_t>(k));
            add.bind(2, pictures[k].toStdString());
            add.exec();
            add.reset();
        }
        SQLite::Statement picture(
            db, "UPDATE products SET image_url = (SELECT path FROM temp.demo_pictures WHERE k = products.rowid % ?)");
        picture.bind(1, static_cast<int64_t>(pictures.size()));
        picture.exec();
        db.exec("DROP TABLE temp.demo_pictures");
    }
    summary.pictures = static_cast<int>(pictures.size());

    if (options.history) seedHistory(db, options, gen, stocked, summary);

    transaction.commit();
    return summary;
}

// A photograph-like picture: a sky-to-ground gradient, a few soft shapes and grain, so a
// JPEG of it costs what a camera's does to decode.
QImage demoPicture(QSize size, quint32 seed) {
    Generator gen(seed);
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor::fromHsv(gen.below(360), 90 + gen.below(80), 200 + gen.below(55)));
    sky.setColorAt(1, QColor::fromHsv(gen.below(360), 60 + gen.below(120), 60 + gen.below(120)));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 24; ++i) {
        QColor color = QColor::fromHsv(gen.below(360), 40 + gen.below(200), 40 + gen.below(215));
        color.setAlpha(60 + gen.below(160));
        painter.setBrush(color);
        const int w = size.width() / 12 + gen.below(size.width() / 3);
        const int h = size.height() / 12 + gen.below(size.height() / 3);
        painter.drawEllipse(gen.below(size.width()) - w / 2, gen.below(size.height()) - h / 2, w, h);
    }
    painter.end();
    quint32 noise = seed | 1u;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int grain = static_cast<int>(noise % 17u) - 8;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                           std::clamp(qBlue(p) + grain, 0, 255));
        }
    }
    return image;
}

}  // namespace

QStringList writeDemoPictures(const DemoDataOptions& options) {
    QStringList paths;
    if (options.picturesFolder.isEmpty()) return paths;
    if (!QDir().mkpath(options.picturesFolder))
        throw std::runtime_error("cannot create " + options.picturesFolder.toStdString());
    for (int i = 0; i < std::max(0, options.pictureCount); ++i)
        paths << QDir(options.picturesFolder).absoluteFilePath(QStringLiteral("demo_%1.jpg").arg(i + 1));
    // Thousands of camera-sized pictures take minutes one at a time; one the same seed drew
    // at the same size before is the same picture and stays.
    std::vector<int> order(static_cast<std::size_t>(paths.size()));
    std::iota(order.begin(), order.end(), 0);
    std::atomic<bool> failed = false;
    QtConcurrent::blockingMap(order, [&options, &paths, &failed](int i) {
        const QString& path = paths[i];
        if (QImageReader(path).size() == options.pictureSize) return;
        if (!demoPicture(options.pictureSize, options.seed + 7919u * static_cast<quint32>(i + 1))
                 .save(path, "JPEG", 90))
            failed = true;
    });
    if (failed) throw std::runtime_error("cannot write the pictures into " + options.picturesFolder.toStdString());
    return paths;
}

QCoro::Task<DemoDataSummary> seedDemoData(DatabaseService& database, DemoDataOptions options) {
    const QStringList pictures = writeDemoPictures(options);
    auto work = database.run([options, pictures](SQLite::Database& db) { return seed(db, options, pictures); });
    co_return co_await work;
}

QCoro::Task<DemoDataSummary> writeDemoDatabase(QString path, DemoDataOptions options) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(suffix));
    DatabaseService database;
    co_await database.openFile(path);
    const DemoDataSummary summary = co_await seedDemoData(database, options);
    co_await database.close();
    co_return summary;
}
