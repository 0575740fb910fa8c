#include "core/database/schema.h"

namespace {

const char* const kCategories = R"sql(CREATE TABLE IF NOT EXISTS categories (
  id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
))sql";

const char* const kUnits = R"sql(CREATE TABLE IF NOT EXISTS units (
  id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  symbol TEXT NOT NULL
))sql";

const char* const kProducts = R"sql(CREATE TABLE IF NOT EXISTS products (
  id TEXT NOT NULL PRIMARY KEY,
  name TEXT NOT NULL,
  sku TEXT UNIQUE,
  barcode TEXT UNIQUE,
  category_id INTEGER NOT NULL,
  unit_id INTEGER NOT NULL,
  cost_price REAL NOT NULL CHECK(cost_price >= 0),
  selling_price REAL NOT NULL CHECK(selling_price >= 0),
  min_stock REAL DEFAULT 0 CHECK(min_stock >= 0),
  image_url TEXT,
  note TEXT,
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
  updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
  current_stock REAL NOT NULL DEFAULT 0,
  FOREIGN KEY (category_id) REFERENCES categories(id) ON DELETE RESTRICT,
  FOREIGN KEY (unit_id) REFERENCES units(id) ON DELETE RESTRICT
))sql";

const char* const kSuppliers = R"sql(CREATE TABLE IF NOT EXISTS suppliers (
  id TEXT NOT NULL PRIMARY KEY,
  company_name TEXT NOT NULL,
  phone TEXT UNIQUE,
  email TEXT UNIQUE,
  address TEXT,
  note TEXT,
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
  updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
))sql";

const char* const kStockEntries = R"sql(CREATE TABLE IF NOT EXISTS stock_entries (
  id TEXT NOT NULL PRIMARY KEY,
  supplier_id TEXT NOT NULL,
  note TEXT,
  received_by TEXT NOT NULL DEFAULT 'Admin',
  total_items INTEGER NOT NULL DEFAULT 0,
  total_quantity REAL NOT NULL DEFAULT 0,
  total_cost REAL NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
  receipt_date TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
  updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (supplier_id) REFERENCES suppliers(id) ON DELETE RESTRICT
))sql";

const char* const kStockEntryItems = R"sql(CREATE TABLE IF NOT EXISTS stock_entry_items (
  id TEXT NOT NULL PRIMARY KEY,
  stock_entry_id TEXT NOT NULL,
  product_id TEXT NOT NULL,
  quantity REAL NOT NULL CHECK(quantity > 0),
  cost_price REAL NOT NULL CHECK(cost_price >= 0),
  total REAL NOT NULL CHECK(total >= 0),
  FOREIGN KEY (stock_entry_id) REFERENCES stock_entries(id) ON DELETE CASCADE,
  FOREIGN KEY (product_id) REFERENCES products(id) ON DELETE RESTRICT
))sql";

const char* const kSales = R"sql(CREATE TABLE IF NOT EXISTS sales (
  id TEXT NOT NULL PRIMARY KEY,
  total_items INTEGER NOT NULL DEFAULT 0,
  total_quantity REAL NOT NULL DEFAULT 0,
  subtotal REAL NOT NULL DEFAULT 0 CHECK(subtotal >= 0),
  discount_amount REAL NOT NULL DEFAULT 0 CHECK(discount_amount >= 0 AND discount_amount <= subtotal),
  tax_enabled INTEGER NOT NULL DEFAULT 0 CHECK(tax_enabled IN (0,1)),
  tax_percentage REAL NOT NULL DEFAULT 0 CHECK(tax_percentage >= 0),
  tax_amount REAL NOT NULL DEFAULT 0 CHECK(tax_amount >= 0),
  total_amount REAL NOT NULL DEFAULT 0 CHECK(total_amount >= 0),
  note TEXT,
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
  updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
  payment_method TEXT,
  cashier_name TEXT,
  status TEXT NOT NULL DEFAULT 'completed'
))sql";

const char* const kSaleItems = R"sql(CREATE TABLE IF NOT EXISTS sale_items (
  id TEXT NOT NULL PRIMARY KEY,
  sale_id TEXT NOT NULL,
  product_id TEXT NOT NULL,
  quantity REAL NOT NULL CHECK(quantity > 0),
  selling_price REAL NOT NULL CHECK(selling_price >= 0),
  total REAL NOT NULL CHECK(total >= 0),
  cost_price_at_sale REAL,
  FOREIGN KEY (sale_id) REFERENCES sales(id) ON DELETE CASCADE,
  FOREIGN KEY (product_id) REFERENCES products(id) ON DELETE RESTRICT
))sql";

const char* const kStockAdjustments = R"sql(CREATE TABLE IF NOT EXISTS stock_adjustments (
  id TEXT NOT NULL PRIMARY KEY,
  reason TEXT NOT NULL,
  note TEXT,
  total_items INTEGER NOT NULL DEFAULT 0,
  total_quantity REAL NOT NULL DEFAULT 0,
  total_inventory_value_change REAL NOT NULL DEFAULT 0,
  created_by TEXT NOT NULL DEFAULT 'Admin',
  status TEXT NOT NULL DEFAULT 'draft',
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
  updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
))sql";

const char* const kStockAdjustmentItems = R"sql(CREATE TABLE IF NOT EXISTS stock_adjustment_items (
  id TEXT NOT NULL PRIMARY KEY,
  stock_adjustment_id TEXT NOT NULL,
  product_id TEXT NOT NULL,
  current_stock REAL NOT NULL,
  adjustment_quantity REAL NOT NULL,
  new_stock REAL NOT NULL,
  cost_price REAL NOT NULL CHECK(cost_price >= 0),
  inventory_value_change REAL NOT NULL,
  note TEXT,
  FOREIGN KEY (stock_adjustment_id) REFERENCES stock_adjustments(id) ON DELETE CASCADE,
  FOREIGN KEY (product_id) REFERENCES products(id) ON DELETE RESTRICT
))sql";

const char* const kSettings = R"sql(CREATE TABLE IF NOT EXISTS settings (
  id INTEGER PRIMARY KEY CHECK(id = 1),
  store_name TEXT NOT NULL,
  currency TEXT NOT NULL DEFAULT 'EGP',
  currency_symbol TEXT NOT NULL DEFAULT 'E£',
  tax_enabled INTEGER NOT NULL DEFAULT 0 CHECK(tax_enabled IN (0,1)),
  tax_percentage REAL NOT NULL DEFAULT 14 CHECK(tax_percentage >= 0),
  prices_include_tax INTEGER NOT NULL DEFAULT 0 CHECK(prices_include_tax IN (0,1)),
  updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
))sql";

const char* const kBackupHistory = R"sql(CREATE TABLE IF NOT EXISTS backup_history (
  id TEXT NOT NULL PRIMARY KEY,
  file_name TEXT NOT NULL,
  file_path TEXT NOT NULL,
  size_bytes INTEGER NOT NULL DEFAULT 0 CHECK(size_bytes >= 0),
  type TEXT NOT NULL DEFAULT 'manual' CHECK(type IN ('manual','automatic')),
  compressed INTEGER NOT NULL DEFAULT 0 CHECK(compressed IN (0,1)),
  app_version TEXT NOT NULL DEFAULT '',
  db_user_version INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
))sql";

const char* const kBackupHistoryIndex =
    "CREATE INDEX IF NOT EXISTS idx_backup_history_created_at ON backup_history(created_at)";

const char* const kCharacteristics = R"sql(CREATE TABLE IF NOT EXISTS characteristics (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  internal_key TEXT UNIQUE,
  data_type TEXT NOT NULL,
  description TEXT,
  unit_id INTEGER REFERENCES units(id) ON DELETE SET NULL,
  is_system INTEGER NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
  updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
))sql";

const char* const kCharacteristicOptions = R"sql(CREATE TABLE IF NOT EXISTS characteristic_options (
  id TEXT PRIMARY KEY,
  characteristic_id TEXT NOT NULL REFERENCES characteristics(id) ON DELETE CASCADE,
  value TEXT NOT NULL,
  display_order INTEGER NOT NULL DEFAULT 0,
  color_hex TEXT,
  is_active INTEGER NOT NULL DEFAULT 1,
  UNIQUE(characteristic_id, value)
))sql";

const char* const kCategoryCharacteristics = R"sql(CREATE TABLE IF NOT EXISTS category_characteristics (
  id TEXT PRIMARY KEY,
  category_id INTEGER NOT NULL REFERENCES categories(id) ON DELETE CASCADE,
  characteristic_id TEXT NOT NULL REFERENCES characteristics(id) ON DELETE CASCADE,
  display_order INTEGER NOT NULL DEFAULT 0,
  is_required INTEGER NOT NULL DEFAULT 0,
  pos_visible INTEGER NOT NULL DEFAULT 0,
  is_hidden INTEGER NOT NULL DEFAULT 0,
  UNIQUE(category_id, characteristic_id)
))sql";

const char* const kProductCharacteristicValues = R"sql(CREATE TABLE IF NOT EXISTS product_characteristic_values (
  id TEXT PRIMARY KEY,
  product_id TEXT NOT NULL REFERENCES products(id) ON DELETE CASCADE,
  characteristic_id TEXT NOT NULL REFERENCES characteristics(id) ON DELETE RESTRICT,
  text_val TEXT,
  number_val REAL,
  date_val TEXT,
  boolean_val INTEGER CHECK(boolean_val IN (0, 1)),
  UNIQUE(product_id, characteristic_id)
))sql";

const char* const kProductCharacteristicOptions = R"sql(CREATE TABLE IF NOT EXISTS product_characteristic_options (
  id TEXT PRIMARY KEY,
  product_id TEXT NOT NULL REFERENCES products(id) ON DELETE CASCADE,
  characteristic_id TEXT NOT NULL REFERENCES characteristics(id) ON DELETE RESTRICT,
  characteristic_option_id TEXT NOT NULL REFERENCES characteristic_options(id) ON DELETE RESTRICT,
  UNIQUE(product_id, characteristic_option_id)
))sql";

const char* const kProductCharacteristicAudit = R"sql(CREATE TABLE IF NOT EXISTS product_characteristic_audit (
  id TEXT PRIMARY KEY,
  product_id TEXT NOT NULL REFERENCES products(id) ON DELETE CASCADE,
  characteristic_id TEXT NOT NULL REFERENCES characteristics(id) ON DELETE CASCADE,
  from_value TEXT,
  to_value TEXT,
  actor_name TEXT NOT NULL,
  is_system INTEGER NOT NULL DEFAULT 0,
  is_error INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
))sql";

}  // namespace

namespace Schema {

const std::vector<const char*>& characteristicsTables() {
    static const std::vector<const char*> statements{
        kCharacteristics, kCharacteristicOptions, kCategoryCharacteristics,
        kProductCharacteristicValues, kProductCharacteristicOptions, kProductCharacteristicAudit,
    };
    return statements;
}

const std::vector<const char*>& characteristicsIndexes() {
    static const std::vector<const char*> statements{
        "CREATE INDEX IF NOT EXISTS idx_pcv_product_id ON product_characteristic_values(product_id)",
        "CREATE INDEX IF NOT EXISTS idx_pco_product_id ON product_characteristic_options(product_id)",
        "CREATE INDEX IF NOT EXISTS idx_pco_option_id ON product_characteristic_options(characteristic_option_id)",
        "CREATE INDEX IF NOT EXISTS idx_cat_char_category_id ON category_characteristics(category_id)",
    };
    return statements;
}

const std::vector<const char*>& backupHistory() {
    static const std::vector<const char*> statements{kBackupHistory, kBackupHistoryIndex};
    return statements;
}

// The best sellers over the whole history, and the last sale of each product, would
// otherwise read every sale line at each visit. Lines are only ever inserted; a deleted or
// changed line, or a sale whose time changes, recomputes its products from their lines, so
// no rounding drift builds up.
const char* const kProductSalesTotals = R"sql(CREATE TABLE IF NOT EXISTS product_sales_totals (
  product_id TEXT NOT NULL PRIMARY KEY,
  units_sold REAL NOT NULL DEFAULT 0,
  revenue REAL NOT NULL DEFAULT 0,
  known_cost REAL NOT NULL DEFAULT 0,
  unknown_quantity REAL NOT NULL DEFAULT 0,
  first_line INTEGER NOT NULL,
  last_sold_at TEXT
))sql";

const char* const kProductSalesTotalsIndex =
    "CREATE INDEX IF NOT EXISTS idx_product_sales_totals_units ON product_sales_totals(units_sold DESC, first_line)";

// known_cost: quantity times cost at sale where stored; unknown_quantity: the quantity of
// lines without one (costed at the product's current price when shown); last_sold_at: the
// latest created_at of the sales the product's lines belong to.
const char* const kAddSaleLineTotals = R"sql(CREATE TRIGGER IF NOT EXISTS trg_sale_items_totals_insert
AFTER INSERT ON sale_items BEGIN
  INSERT INTO product_sales_totals
    (product_id, units_sold, revenue, known_cost, unknown_quantity, first_line, last_sold_at)
  VALUES (NEW.product_id, NEW.quantity, NEW.total, IFNULL(NEW.quantity * NEW.cost_price_at_sale, 0),
          CASE WHEN NEW.cost_price_at_sale IS NULL THEN NEW.quantity ELSE 0 END, NEW.rowid,
          (SELECT created_at FROM sales WHERE id = NEW.sale_id))
  ON CONFLICT(product_id) DO UPDATE SET
    units_sold = units_sold + excluded.units_sold, revenue = revenue + excluded.revenue,
    known_cost = known_cost + excluded.known_cost, unknown_quantity = unknown_quantity + excluded.unknown_quantity,
    first_line = MIN(first_line, excluded.first_line),
    last_sold_at = COALESCE(MAX(last_sold_at, excluded.last_sold_at), last_sold_at, excluded.last_sold_at);
END)sql";

// The totals of the products matching CONDITION, recomputed from their lines.
#define AMBREL_RECOMPUTE_PRODUCT_SALES_TOTALS(CONDITION)                                                         \
    "DELETE FROM product_sales_totals WHERE product_id " CONDITION ";\n"                                       \
    "INSERT INTO product_sales_totals "                                                                        \
    "(product_id, units_sold, revenue, known_cost, unknown_quantity, first_line, last_sold_at) "               \
    "SELECT si.product_id, SUM(si.quantity), SUM(si.total), TOTAL(si.quantity * si.cost_price_at_sale), "      \
    "TOTAL(CASE WHEN si.cost_price_at_sale IS NULL THEN si.quantity END), MIN(si.rowid), MAX(s.created_at) "  \
    "FROM sale_items si LEFT JOIN sales s ON s.id = si.sale_id WHERE si.product_id " CONDITION                \
    " GROUP BY si.product_id;\n"

const char* const kRemoveSaleLineTotals =
    "CREATE TRIGGER IF NOT EXISTS trg_sale_items_totals_delete AFTER DELETE ON sale_items BEGIN\n"
    AMBREL_RECOMPUTE_PRODUCT_SALES_TOTALS("= OLD.product_id") "END";

const char* const kChangeSaleLineTotals =
    "CREATE TRIGGER IF NOT EXISTS trg_sale_items_totals_update "
    "AFTER UPDATE OF product_id, quantity, total, cost_price_at_sale, sale_id ON sale_items BEGIN\n"
    AMBREL_RECOMPUTE_PRODUCT_SALES_TOTALS("IN (OLD.product_id, NEW.product_id)") "END";

const char* const kChangeSaleTimeTotals =
    "CREATE TRIGGER IF NOT EXISTS trg_sales_totals_time AFTER UPDATE OF created_at ON sales BEGIN\n"
    AMBREL_RECOMPUTE_PRODUCT_SALES_TOTALS("IN (SELECT product_id FROM sale_items WHERE sale_id = NEW.id)") "END";

const char* const kFillProductSalesTotals =
    "INSERT INTO product_sales_totals "
    "(product_id, units_sold, revenue, known_cost, unknown_quantity, first_line, last_sold_at) "
    "SELECT si.product_id, SUM(si.quantity), SUM(si.total), TOTAL(si.quantity * si.cost_price_at_sale), "
    "TOTAL(CASE WHEN si.cost_price_at_sale IS NULL THEN si.quantity END), MIN(si.rowid), MAX(s.created_at) "
    // One sort in memory beats visiting a million lines in product order at random.
    "FROM sale_items si NOT INDEXED LEFT JOIN sales s ON s.id = si.sale_id GROUP BY si.product_id";

#undef AMBREL_RECOMPUTE_PRODUCT_SALES_TOTALS

const std::vector<const char*>& productSalesTotals() {
    static const std::vector<const char*> statements{kProductSalesTotals,   kProductSalesTotalsIndex,
                                                     kAddSaleLineTotals,    kRemoveSaleLineTotals,
                                                     kChangeSaleLineTotals, kChangeSaleTimeTotals};
    return statements;
}

const std::vector<const char*>& createStatements() {
    static const std::vector<const char*> statements = [] {
        std::vector<const char*> all{
            kCategories, kUnits, kProducts, kSuppliers, kStockEntries, kStockEntryItems,
            kSales, kSaleItems, kStockAdjustments, kStockAdjustmentItems, kSettings,
            kBackupHistory, kBackupHistoryIndex,
        };
        for (const char* s : characteristicsTables()) all.push_back(s);
        for (const char* s : {
                 "CREATE INDEX IF NOT EXISTS idx_sales_created_at ON sales(created_at)",
                 "CREATE INDEX IF NOT EXISTS idx_sales_total_amount ON sales(total_amount)",
                 "CREATE INDEX IF NOT EXISTS idx_sale_items_sale_id ON sale_items(sale_id)",
                 "CREATE INDEX IF NOT EXISTS idx_sale_items_product_id ON sale_items(product_id)",
                 "CREATE INDEX IF NOT EXISTS idx_products_category_id ON products(category_id)",
                 "CREATE INDEX IF NOT EXISTS idx_products_current_stock ON products(current_stock)",
                 "CREATE INDEX IF NOT EXISTS idx_stock_entry_items_product_id ON stock_entry_items(product_id)",
                 "CREATE INDEX IF NOT EXISTS idx_stock_entry_items_stock_entry_id ON stock_entry_items(stock_entry_id)",
                 "CREATE INDEX IF NOT EXISTS idx_stock_entries_receipt_date ON stock_entries(receipt_date)",
                 "CREATE INDEX IF NOT EXISTS idx_stock_entries_supplier_id ON stock_entries(supplier_id)",
                 "CREATE INDEX IF NOT EXISTS idx_stock_adjustment_items_adjustment_id ON stock_adjustment_items(stock_adjustment_id)",
                 "CREATE INDEX IF NOT EXISTS idx_stock_adjustment_items_product_id ON stock_adjustment_items(product_id)",
                 "CREATE INDEX IF NOT EXISTS idx_stock_adjustments_created_at ON stock_adjustments(created_at)",
             })
            all.push_back(s);
        for (const char* s : characteristicsIndexes()) all.push_back(s);
        return all;
    }();
    return statements;
}

}  // namespace Schema
