#include "core/database/schema.h"

#include "core/utils/sales_figures.h"
#include "core/utils/search_fold.h"

#include <string>

// The statements are laid out as SQL, by hand.
// clang-format off

namespace {

// A text as searches compare it (SearchFold).
std::string folded(const std::string& expression) {
    return SearchFold::sql(QString::fromStdString(expression)).toStdString();
}

const char* const kCategories = R"sql(CREATE TABLE IF NOT EXISTS categories (
  id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
  uid TEXT
))sql";

const char* const kUnits = R"sql(CREATE TABLE IF NOT EXISTS units (
  id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  symbol TEXT NOT NULL,
  uid TEXT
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
  number TEXT,
  till_id TEXT,
  purchase_order_id TEXT,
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
  status TEXT NOT NULL DEFAULT 'completed',
  number TEXT,
  till_id TEXT,
  refund_number TEXT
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

// How a sale was paid, part by part: one row per method of a split payment, and the cash a
// customer handed over (tendered) when the checkout recorded it.
const char* const kSalePayments = R"sql(CREATE TABLE IF NOT EXISTS sale_payments (
  id TEXT NOT NULL PRIMARY KEY,
  sale_id TEXT NOT NULL,
  method TEXT NOT NULL CHECK(method IN ('cash','card')),
  amount REAL NOT NULL CHECK(amount >= 0),
  tendered REAL CHECK(tendered IS NULL OR tendered >= amount),
  FOREIGN KEY (sale_id) REFERENCES sales(id) ON DELETE CASCADE
))sql";

const char* const kSalePaymentsIndex =
    "CREATE INDEX IF NOT EXISTS idx_sale_payments_sale_id ON sale_payments(sale_id)";

// What a refund of part of a sale gave back. The sale keeps what stays sold: its lines lose
// the refunded quantities (a line given back whole is gone from sale_items) and its amounts
// the refund's share, so every figure read from sales and sale_items follows. Here the
// refund keeps its share of the sale's amounts and each line's part, with the line's id,
// price and cost as sold. A refund of the whole sale changes its status instead.
const char* const kSaleRefunds = R"sql(CREATE TABLE IF NOT EXISTS sale_refunds (
  id TEXT NOT NULL PRIMARY KEY,
  sale_id TEXT NOT NULL,
  created_at TEXT NOT NULL,
  subtotal REAL NOT NULL DEFAULT 0 CHECK(subtotal >= 0),
  discount_amount REAL NOT NULL DEFAULT 0 CHECK(discount_amount >= 0),
  tax_amount REAL NOT NULL DEFAULT 0 CHECK(tax_amount >= 0),
  total_amount REAL NOT NULL DEFAULT 0 CHECK(total_amount >= 0),
  number TEXT,
  till_id TEXT,
  FOREIGN KEY (sale_id) REFERENCES sales(id) ON DELETE CASCADE
))sql";

const char* const kSaleRefundItems = R"sql(CREATE TABLE IF NOT EXISTS sale_refund_items (
  id TEXT NOT NULL PRIMARY KEY,
  refund_id TEXT NOT NULL,
  sale_item_id TEXT NOT NULL,
  product_id TEXT NOT NULL,
  quantity REAL NOT NULL CHECK(quantity > 0),
  selling_price REAL NOT NULL CHECK(selling_price >= 0),
  total REAL NOT NULL CHECK(total >= 0),
  cost_price_at_sale REAL,
  FOREIGN KEY (refund_id) REFERENCES sale_refunds(id) ON DELETE CASCADE,
  FOREIGN KEY (product_id) REFERENCES products(id) ON DELETE RESTRICT
))sql";

// A shift of this till: the cash counted into the drawer when it opened and, once closed,
// the cash counted out, what the rows said was expected and the difference. A closed shift
// and everything recorded in it stay as they were (the triggers in shifts()).
const char* const kShifts = R"sql(CREATE TABLE IF NOT EXISTS shifts (
  id TEXT NOT NULL PRIMARY KEY,
  till_id TEXT NOT NULL DEFAULT '',
  opened_at TEXT NOT NULL,
  opened_by TEXT NOT NULL,
  opening_float REAL NOT NULL CHECK(opening_float >= 0),
  closed_at TEXT,
  closed_by TEXT,
  closed_by_admin INTEGER NOT NULL DEFAULT 0 CHECK(closed_by_admin IN (0,1)),
  counted_cash REAL CHECK(counted_cash IS NULL OR counted_cash >= 0),
  expected_cash REAL,
  difference REAL,
  close_note TEXT,
  denominations TEXT
))sql";

// Cash put into or taken out of the drawer outside a sale, and the drawer opened without one.
const char* const kShiftCashMovements = R"sql(CREATE TABLE IF NOT EXISTS shift_cash_movements (
  id TEXT NOT NULL PRIMARY KEY,
  shift_id TEXT NOT NULL,
  kind TEXT NOT NULL CHECK(kind IN ('paid_in','paid_out','drawer_opened')),
  amount REAL NOT NULL DEFAULT 0 CHECK(amount >= 0),
  reason TEXT NOT NULL DEFAULT '',
  created_by TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  FOREIGN KEY (shift_id) REFERENCES shifts(id)
))sql";

// The shift each sale of this till was made in, and the refunds given while a shift was open.
const char* const kShiftSales = R"sql(CREATE TABLE IF NOT EXISTS shift_sales (
  sale_id TEXT NOT NULL PRIMARY KEY,
  shift_id TEXT NOT NULL,
  FOREIGN KEY (shift_id) REFERENCES shifts(id)
))sql";

const char* const kShiftRefunds = R"sql(CREATE TABLE IF NOT EXISTS shift_refunds (
  id INTEGER PRIMARY KEY,
  shift_id TEXT NOT NULL,
  sale_id TEXT NOT NULL,
  amount REAL NOT NULL CHECK(amount >= 0),
  created_at TEXT NOT NULL,
  FOREIGN KEY (shift_id) REFERENCES shifts(id)
))sql";

// The closing report of a shift as it was issued: its number on the till, its figures and
// the document's lines in the language it was printed in, so it reprints the same for ever.
const char* const kZReports = R"sql(CREATE TABLE IF NOT EXISTS z_reports (
  shift_id TEXT NOT NULL PRIMARY KEY,
  till_id TEXT NOT NULL DEFAULT '',
  number INTEGER NOT NULL CHECK(number > 0),
  issued_at TEXT NOT NULL,
  figures TEXT NOT NULL,
  document TEXT NOT NULL,
  UNIQUE (till_id, number),
  FOREIGN KEY (shift_id) REFERENCES shifts(id)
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
  updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
  number TEXT,
  till_id TEXT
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

// One row for the whole shop: what every till of a shop shares (a till's own settings stay in
// its preferences). The columns after updated_at are NULL until the settings feature first
// fills them (see Schema::shopSettingsColumns).
const char* const kSettings = R"sql(CREATE TABLE IF NOT EXISTS settings (
  id INTEGER PRIMARY KEY CHECK(id = 1),
  store_name TEXT NOT NULL,
  currency TEXT NOT NULL DEFAULT 'EGP',
  currency_symbol TEXT NOT NULL DEFAULT 'E£',
  tax_enabled INTEGER NOT NULL DEFAULT 0 CHECK(tax_enabled IN (0,1)),
  tax_percentage REAL NOT NULL DEFAULT 14 CHECK(tax_percentage >= 0),
  prices_include_tax INTEGER NOT NULL DEFAULT 0 CHECK(prices_include_tax IN (0,1)),
  updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
  decimal_precision INTEGER,
  issue_tax_invoices INTEGER CHECK(issue_tax_invoices IN (0,1)),
  seller_name_arabic TEXT,
  seller_name_english TEXT,
  vat_number TEXT,
  seller_address TEXT,
  eta_rin TEXT,
  eta_branch_code TEXT,
  store_phone TEXT,
  store_email TEXT,
  store_address TEXT,
  store_website TEXT,
  store_tax_number TEXT,
  receipt_header TEXT,
  receipt_footer TEXT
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

// A random version 4 UUID in its text form, for rows SQL makes (the till's id, the uids of
// rows that have only an integer key).
#define AMBREL_SQL_UUID                                                                                  \
    "lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' || substr(hex(randomblob(2)), 2) || '-' || " \
    "substr('89ab', 1 + (abs(random()) % 4), 1) || substr(hex(randomblob(2)), 2) || '-' || hex(randomblob(6)))"

// This installation as one till of a shop. The next numbers are those this till gives:
// its events' sequence and each kind of document's human number. A copy of them lives outside
// the file too (sync::TillWrite), so a restored older file never gives a number twice.
const char* const kTill = R"sql(CREATE TABLE IF NOT EXISTS till (
  id INTEGER PRIMARY KEY CHECK(id = 1),
  till_id TEXT NOT NULL,
  till_code TEXT NOT NULL DEFAULT 'T1',
  joined INTEGER NOT NULL DEFAULT 0,
  next_event_seq INTEGER NOT NULL DEFAULT 1,
  next_sale_number INTEGER NOT NULL DEFAULT 1,
  next_refund_number INTEGER NOT NULL DEFAULT 1,
  next_receipt_number INTEGER NOT NULL DEFAULT 1,
  next_adjustment_number INTEGER NOT NULL DEFAULT 1,
  next_order_number INTEGER NOT NULL DEFAULT 1
))sql";

const char* const kTillRow = "INSERT INTO till (id, till_id) SELECT 1, " AMBREL_SQL_UUID
                             " WHERE NOT EXISTS (SELECT 1 FROM till)";

const char* const kSalesTillIndex = "CREATE INDEX IF NOT EXISTS idx_sales_till_id ON sales(till_id)";

// Every business write appends its event here in the write's own transaction; server_seq
// stays NULL until the shop server has committed it.
const char* const kOutboxEvents = R"sql(CREATE TABLE IF NOT EXISTS outbox_events (
  till_seq INTEGER PRIMARY KEY,
  event_id TEXT NOT NULL UNIQUE,
  till_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  payload TEXT NOT NULL,
  local_time TEXT NOT NULL,
  server_seq INTEGER
))sql";

// Other tills' events already made local rows here.
const char* const kAppliedEvents = R"sql(CREATE TABLE IF NOT EXISTS applied_events (
  event_id TEXT NOT NULL PRIMARY KEY,
  server_seq INTEGER NOT NULL
))sql";

}  // namespace

namespace Schema {

const std::vector<const char*>& tillTables() {
    static const std::vector<const char*> statements{
        kTill,
        kTillRow,
        kOutboxEvents,
        "CREATE INDEX IF NOT EXISTS idx_outbox_events_unsent ON outbox_events(till_seq) WHERE server_seq IS NULL",
        kAppliedEvents,
        "CREATE UNIQUE INDEX IF NOT EXISTS idx_categories_uid ON categories(uid)",
        "CREATE UNIQUE INDEX IF NOT EXISTS idx_units_uid ON units(uid)",
        "CREATE TRIGGER IF NOT EXISTS trg_categories_uid AFTER INSERT ON categories WHEN NEW.uid IS NULL BEGIN\n"
        "  UPDATE categories SET uid = " AMBREL_SQL_UUID " WHERE id = NEW.id;\nEND",
        "CREATE TRIGGER IF NOT EXISTS trg_units_uid AFTER INSERT ON units WHEN NEW.uid IS NULL BEGIN\n"
        "  UPDATE units SET uid = " AMBREL_SQL_UUID " WHERE id = NEW.id;\nEND",
    };
    return statements;
}

const std::vector<const char*>& tillColumns() {
    static const std::vector<const char*> statements{
        "ALTER TABLE categories ADD COLUMN uid TEXT",
        "ALTER TABLE units ADD COLUMN uid TEXT",
        "ALTER TABLE sales ADD COLUMN number TEXT",
        "ALTER TABLE sales ADD COLUMN till_id TEXT",
        "ALTER TABLE sales ADD COLUMN refund_number TEXT",
        "ALTER TABLE sale_refunds ADD COLUMN number TEXT",
        "ALTER TABLE sale_refunds ADD COLUMN till_id TEXT",
        "ALTER TABLE stock_entries ADD COLUMN number TEXT",
        "ALTER TABLE stock_entries ADD COLUMN till_id TEXT",
        "ALTER TABLE stock_adjustments ADD COLUMN number TEXT",
        "ALTER TABLE stock_adjustments ADD COLUMN till_id TEXT",
    };
    return statements;
}

// Rows stored before there were tills: uids, and this till's numbers in creation order.
const std::vector<Backfill>& tillBackfill() {
    static const std::vector<Backfill> steps{
        {{"categories"}, "UPDATE categories SET uid = " AMBREL_SQL_UUID " WHERE uid IS NULL"},
        {{"units"}, "UPDATE units SET uid = " AMBREL_SQL_UUID " WHERE uid IS NULL"},
        {{"sales"},
         "UPDATE sales SET number = t.till_code || '-' || printf('%06d', n.k), till_id = t.till_id "
         "FROM (SELECT id, ROW_NUMBER() OVER (ORDER BY created_at, rowid) AS k FROM sales) n, till t "
         "WHERE n.id = sales.id AND sales.number IS NULL"},
        {{"sales"}, "UPDATE till SET next_sale_number = 1 + (SELECT COUNT(*) FROM sales)"},
        {{"sales"}, kSalesTillIndex},
        {{"stock_entries"},
         "UPDATE stock_entries SET number = t.till_code || '-' || printf('%06d', n.k), till_id = t.till_id "
         "FROM (SELECT id, ROW_NUMBER() OVER (ORDER BY created_at, rowid) AS k FROM stock_entries) n, till t "
         "WHERE n.id = stock_entries.id AND stock_entries.number IS NULL"},
        {{"stock_entries"}, "UPDATE till SET next_receipt_number = 1 + (SELECT COUNT(*) FROM stock_entries)"},
        {{"stock_adjustments"},
         "UPDATE stock_adjustments SET number = t.till_code || '-' || printf('%06d', n.k), till_id = t.till_id "
         "FROM (SELECT id, ROW_NUMBER() OVER (ORDER BY created_at, rowid) AS k FROM stock_adjustments "
         "WHERE status <> 'draft') n, till t WHERE n.id = stock_adjustments.id AND stock_adjustments.number IS NULL"},
        {{"stock_adjustments"},
         "UPDATE till SET next_adjustment_number = 1 + (SELECT COUNT(*) FROM stock_adjustments WHERE status <> 'draft')"},
        // Whole refunds are marked on their sale, part refunds have a row: one series for both.
        {{"sales", "sale_refunds"},
         "CREATE TEMP TABLE refund_order AS SELECT kind, id, ROW_NUMBER() OVER (ORDER BY at, kind, id) AS k FROM "
         "(SELECT 'sale' AS kind, id, updated_at AS at FROM sales WHERE status = 'refunded' "
         "UNION ALL SELECT 'part', id, created_at FROM sale_refunds)"},
        {{"sales", "sale_refunds"},
         "UPDATE sales SET refund_number = t.till_code || '-' || printf('%06d', r.k) FROM temp.refund_order r, till t "
         "WHERE r.kind = 'sale' AND r.id = sales.id"},
        {{"sales", "sale_refunds"},
         "UPDATE sale_refunds SET number = t.till_code || '-' || printf('%06d', r.k), till_id = t.till_id "
         "FROM temp.refund_order r, till t WHERE r.kind = 'part' AND r.id = sale_refunds.id"},
        {{"sales", "sale_refunds"}, "UPDATE till SET next_refund_number = 1 + (SELECT COUNT(*) FROM temp.refund_order)"},
        {{"sales", "sale_refunds"}, "DROP TABLE temp.refund_order"},
    };
    return steps;
}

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

const std::vector<const char*>& salePayments() {
    static const std::vector<const char*> statements{kSalePayments, kSalePaymentsIndex};
    return statements;
}

const std::vector<const char*>& shifts() {
    static const std::vector<const char*> statements{
        kShifts,
        "CREATE UNIQUE INDEX IF NOT EXISTS idx_shifts_one_open ON shifts(till_id) WHERE closed_at IS NULL",
        "CREATE INDEX IF NOT EXISTS idx_shifts_opened_at ON shifts(opened_at)",
        kShiftCashMovements,
        "CREATE INDEX IF NOT EXISTS idx_shift_cash_movements_shift ON shift_cash_movements(shift_id)",
        kShiftSales,
        "CREATE INDEX IF NOT EXISTS idx_shift_sales_shift ON shift_sales(shift_id)",
        kShiftRefunds,
        "CREATE INDEX IF NOT EXISTS idx_shift_refunds_shift ON shift_refunds(shift_id)",
        kZReports,
        "CREATE TRIGGER IF NOT EXISTS z_reports_never_change BEFORE UPDATE ON z_reports BEGIN "
        "SELECT RAISE(ABORT, 'An issued Z report cannot be changed.'); END",
        "CREATE TRIGGER IF NOT EXISTS z_reports_never_go BEFORE DELETE ON z_reports BEGIN "
        "SELECT RAISE(ABORT, 'An issued Z report cannot be deleted.'); END",
        "CREATE TRIGGER IF NOT EXISTS shifts_closed_stay BEFORE UPDATE ON shifts WHEN OLD.closed_at IS NOT NULL BEGIN "
        "SELECT RAISE(ABORT, 'A closed shift cannot be changed.'); END",
        "CREATE TRIGGER IF NOT EXISTS shifts_never_go BEFORE DELETE ON shifts BEGIN "
        "SELECT RAISE(ABORT, 'A shift cannot be deleted.'); END",
        "CREATE TRIGGER IF NOT EXISTS shift_cash_movements_stay BEFORE UPDATE ON shift_cash_movements BEGIN "
        "SELECT RAISE(ABORT, 'A recorded cash movement cannot be changed.'); END",
        "CREATE TRIGGER IF NOT EXISTS shift_cash_movements_never_go BEFORE DELETE ON shift_cash_movements BEGIN "
        "SELECT RAISE(ABORT, 'A recorded cash movement cannot be deleted.'); END",
        "CREATE TRIGGER IF NOT EXISTS shift_cash_movements_open_only BEFORE INSERT ON shift_cash_movements "
        "WHEN (SELECT closed_at FROM shifts WHERE id = NEW.shift_id) IS NOT NULL BEGIN "
        "SELECT RAISE(ABORT, 'A closed shift cannot be changed.'); END",
        "CREATE TRIGGER IF NOT EXISTS shift_sales_stay BEFORE UPDATE ON shift_sales BEGIN "
        "SELECT RAISE(ABORT, 'A closed shift cannot be changed.'); END",
        "CREATE TRIGGER IF NOT EXISTS shift_sales_open_only BEFORE INSERT ON shift_sales "
        "WHEN (SELECT closed_at FROM shifts WHERE id = NEW.shift_id) IS NOT NULL BEGIN "
        "SELECT RAISE(ABORT, 'A closed shift cannot be changed.'); END",
        "CREATE TRIGGER IF NOT EXISTS shift_refunds_stay BEFORE UPDATE ON shift_refunds BEGIN "
        "SELECT RAISE(ABORT, 'A closed shift cannot be changed.'); END",
        "CREATE TRIGGER IF NOT EXISTS shift_refunds_never_go BEFORE DELETE ON shift_refunds BEGIN "
        "SELECT RAISE(ABORT, 'A closed shift cannot be changed.'); END",
        "CREATE TRIGGER IF NOT EXISTS shift_refunds_open_only BEFORE INSERT ON shift_refunds "
        "WHEN (SELECT closed_at FROM shifts WHERE id = NEW.shift_id) IS NOT NULL BEGIN "
        "SELECT RAISE(ABORT, 'A closed shift cannot be changed.'); END",
    };
    return statements;
}

const std::vector<const char*>& saleRefunds() {
    static const std::vector<const char*> statements{
        kSaleRefunds,
        kSaleRefundItems,
        "CREATE INDEX IF NOT EXISTS idx_sale_refunds_sale_id ON sale_refunds(sale_id)",
        "CREATE INDEX IF NOT EXISTS idx_sale_refund_items_refund_id ON sale_refund_items(refund_id)",
        "CREATE INDEX IF NOT EXISTS idx_sale_refund_items_product_id ON sale_refund_items(product_id)",
    };
    return statements;
}

const std::vector<const char*>& refundReasons() {
    static const std::vector<const char*> statements{
        R"sql(CREATE TABLE IF NOT EXISTS refund_reasons (
  sale_id TEXT NOT NULL,
  refund_id TEXT NOT NULL DEFAULT '',
  reason TEXT NOT NULL,
  credit_note TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
))sql",
        "CREATE INDEX IF NOT EXISTS idx_refund_reasons_sale ON refund_reasons(sale_id)",
    };
    return statements;
}

// A count keeps each product's stock at its start and every later change of that stock
// (whatever wrote it: a sale, a refund, a receipt, an adjustment, another till), so what the
// shelf should hold when a product was counted is the start plus the changes before that count.
const char* const kStockTakes = R"sql(CREATE TABLE IF NOT EXISTS stock_takes (
  id TEXT NOT NULL PRIMARY KEY,
  scope TEXT NOT NULL CHECK(scope IN ('all','category','supplier')),
  scope_id TEXT,
  scope_name TEXT,
  blind INTEGER NOT NULL DEFAULT 0 CHECK(blind IN (0,1)),
  status TEXT NOT NULL DEFAULT 'open' CHECK(status IN ('open','posted')),
  started_at TEXT NOT NULL,
  posted_at TEXT,
  adjustment_id TEXT,
  created_by TEXT NOT NULL DEFAULT 'Admin'
))sql";

const char* const kStockTakeLines = R"sql(CREATE TABLE IF NOT EXISTS stock_take_lines (
  stock_take_id TEXT NOT NULL,
  product_id TEXT NOT NULL,
  position INTEGER NOT NULL,
  snapshot REAL NOT NULL,
  counted REAL,
  counted_after_move INTEGER,
  PRIMARY KEY (stock_take_id, product_id),
  FOREIGN KEY (stock_take_id) REFERENCES stock_takes(id) ON DELETE CASCADE,
  FOREIGN KEY (product_id) REFERENCES products(id) ON DELETE CASCADE
) WITHOUT ROWID)sql";

const char* const kStockTakeMoves = R"sql(CREATE TABLE IF NOT EXISTS stock_take_moves (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  stock_take_id TEXT NOT NULL,
  product_id TEXT NOT NULL,
  quantity REAL NOT NULL,
  FOREIGN KEY (stock_take_id) REFERENCES stock_takes(id) ON DELETE CASCADE
))sql";

const char* const kStockTakeMovesTrigger =
    "CREATE TRIGGER IF NOT EXISTS trg_stock_take_moves\n"
    "AFTER UPDATE OF current_stock ON products WHEN NEW.current_stock IS NOT OLD.current_stock BEGIN\n"
    "  INSERT INTO stock_take_moves (stock_take_id, product_id, quantity)\n"
    "  SELECT l.stock_take_id, NEW.id, NEW.current_stock - OLD.current_stock\n"
    "  FROM stock_take_lines l JOIN stock_takes t ON t.id = l.stock_take_id\n"
    "  WHERE l.product_id = NEW.id AND t.status = 'open';\n"
    "END";

const std::vector<const char*>& stockTakes() {
    static const std::vector<const char*> statements{
        kStockTakes,
        kStockTakeLines,
        kStockTakeMoves,
        "CREATE INDEX IF NOT EXISTS idx_stock_takes_status ON stock_takes(status, started_at)",
        "CREATE INDEX IF NOT EXISTS idx_stock_take_lines_product_id ON stock_take_lines(product_id)",
        "CREATE INDEX IF NOT EXISTS idx_stock_take_moves_line ON stock_take_moves(stock_take_id, product_id, id)",
        kStockTakeMovesTrigger,
    };
    return statements;
}

const std::vector<const char*>& saleTillIndexes() {
    static const std::vector<const char*> statements{
        "CREATE INDEX IF NOT EXISTS idx_sales_till_created ON sales(till_id, created_at)",
    };
    return statements;
}

// An order's lines keep the cost expected when it was written; what arrived of them is read
// from the receipts that name the order (stock_entries.purchase_order_id).
const char* const kPurchaseOrders = R"sql(CREATE TABLE IF NOT EXISTS purchase_orders (
  id TEXT NOT NULL PRIMARY KEY,
  number TEXT,
  till_id TEXT,
  supplier_id TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'draft' CHECK(status IN ('draft','sent','cancelled')),
  note TEXT,
  created_by TEXT NOT NULL DEFAULT 'Admin',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  sent_at TEXT,
  FOREIGN KEY (supplier_id) REFERENCES suppliers(id) ON DELETE RESTRICT
))sql";

const char* const kPurchaseOrderLines = R"sql(CREATE TABLE IF NOT EXISTS purchase_order_lines (
  id TEXT NOT NULL PRIMARY KEY,
  purchase_order_id TEXT NOT NULL,
  product_id TEXT NOT NULL,
  position INTEGER NOT NULL,
  quantity REAL NOT NULL CHECK(quantity > 0),
  expected_cost REAL NOT NULL CHECK(expected_cost >= 0),
  FOREIGN KEY (purchase_order_id) REFERENCES purchase_orders(id) ON DELETE CASCADE,
  FOREIGN KEY (product_id) REFERENCES products(id) ON DELETE RESTRICT
))sql";

const std::vector<const char*>& purchaseOrders() {
    static const std::vector<const char*> statements{
        kPurchaseOrders,
        kPurchaseOrderLines,
        "CREATE INDEX IF NOT EXISTS idx_purchase_orders_supplier ON purchase_orders(supplier_id, created_at)",
        "CREATE INDEX IF NOT EXISTS idx_purchase_orders_created_at ON purchase_orders(created_at)",
        "CREATE UNIQUE INDEX IF NOT EXISTS idx_purchase_order_lines_order ON purchase_order_lines(purchase_order_id, product_id)",
        "CREATE INDEX IF NOT EXISTS idx_purchase_order_lines_product_id ON purchase_order_lines(product_id)",
    };
    return statements;
}

// Carts put aside at this till's counter, to be taken up again; this till's own, never sent.
const char* const kHeldCarts = R"sql(CREATE TABLE IF NOT EXISTS held_carts (
  id TEXT NOT NULL PRIMARY KEY,
  held_at TEXT NOT NULL,
  held_by TEXT NOT NULL DEFAULT '',
  total REAL NOT NULL DEFAULT 0
))sql";

const char* const kHeldCartLines = R"sql(CREATE TABLE IF NOT EXISTS held_cart_lines (
  held_cart_id TEXT NOT NULL,
  position INTEGER NOT NULL,
  product_id TEXT NOT NULL,
  name TEXT NOT NULL DEFAULT '',
  quantity REAL NOT NULL CHECK(quantity > 0),
  PRIMARY KEY (held_cart_id, position),
  FOREIGN KEY (held_cart_id) REFERENCES held_carts(id) ON DELETE CASCADE
))sql";

const std::vector<const char*>& heldCarts() {
    static const std::vector<const char*> statements{
        kHeldCarts,
        kHeldCartLines,
        "CREATE INDEX IF NOT EXISTS idx_held_carts_held_at ON held_carts(held_at)",
    };
    return statements;
}

const std::vector<const char*>& purchaseOrderColumns() {
    static const std::vector<const char*> statements{
        "ALTER TABLE stock_entries ADD COLUMN purchase_order_id TEXT",
        "ALTER TABLE till ADD COLUMN next_order_number INTEGER NOT NULL DEFAULT 1",
    };
    return statements;
}

const std::vector<const char*>& shopSettingsColumns() {
    static const std::vector<const char*> statements{
        "ALTER TABLE settings ADD COLUMN decimal_precision INTEGER",
        "ALTER TABLE settings ADD COLUMN issue_tax_invoices INTEGER CHECK(issue_tax_invoices IN (0,1))",
        "ALTER TABLE settings ADD COLUMN seller_name_arabic TEXT",
        "ALTER TABLE settings ADD COLUMN seller_name_english TEXT",
        "ALTER TABLE settings ADD COLUMN vat_number TEXT",
        "ALTER TABLE settings ADD COLUMN seller_address TEXT",
        "ALTER TABLE settings ADD COLUMN eta_rin TEXT",
        "ALTER TABLE settings ADD COLUMN eta_branch_code TEXT",
        "ALTER TABLE settings ADD COLUMN store_phone TEXT",
        "ALTER TABLE settings ADD COLUMN store_email TEXT",
        "ALTER TABLE settings ADD COLUMN store_address TEXT",
        "ALTER TABLE settings ADD COLUMN store_website TEXT",
        "ALTER TABLE settings ADD COLUMN store_tax_number TEXT",
        "ALTER TABLE settings ADD COLUMN receipt_header TEXT",
        "ALTER TABLE settings ADD COLUMN receipt_footer TEXT",
    };
    return statements;
}

const std::vector<const char*>& purchaseOrderIndexes() {
    static const std::vector<const char*> statements{
        "CREATE INDEX IF NOT EXISTS idx_stock_entries_purchase_order ON stock_entries(purchase_order_id) "
        "WHERE purchase_order_id IS NOT NULL",
    };
    return statements;
}

// A closed shift's sales stay in it and in the file, and what each of them was paid with stays
// as its Z report counted it. A sale another till made arrives with its payments in one event,
// before or after its shift's close; so payments go in, but never change or go.
const std::vector<const char*>& closedShiftGuards() {
#define AMBREL_IN_CLOSED_SHIFT(SALE)                                                                           \
    "EXISTS (SELECT 1 FROM shift_sales ss JOIN shifts s ON s.id = ss.shift_id WHERE ss.sale_id = " SALE " " \
    "AND s.closed_at IS NOT NULL)"
    static const std::vector<const char*> statements{
        "CREATE TRIGGER IF NOT EXISTS shift_sales_closed_stay BEFORE DELETE ON shift_sales "
        "WHEN (SELECT closed_at FROM shifts WHERE id = OLD.shift_id) IS NOT NULL BEGIN "
        "SELECT RAISE(ABORT, 'A closed shift cannot be changed.'); END",
        "CREATE TRIGGER IF NOT EXISTS sales_closed_never_go BEFORE DELETE ON sales "
        "WHEN " AMBREL_IN_CLOSED_SHIFT("OLD.id") " BEGIN "
        "SELECT RAISE(ABORT, 'A sale of a closed shift cannot be deleted.'); END",
        "CREATE TRIGGER IF NOT EXISTS sale_payments_closed_stay BEFORE UPDATE ON sale_payments "
        "WHEN (NEW.id IS NOT OLD.id OR NEW.sale_id IS NOT OLD.sale_id OR NEW.method IS NOT OLD.method "
        "OR NEW.amount IS NOT OLD.amount OR NEW.tendered IS NOT OLD.tendered) "
        "AND (" AMBREL_IN_CLOSED_SHIFT("OLD.sale_id") " OR " AMBREL_IN_CLOSED_SHIFT("NEW.sale_id") ") BEGIN "
        "SELECT RAISE(ABORT, 'A sale of a closed shift cannot be changed.'); END",
        "CREATE TRIGGER IF NOT EXISTS sale_payments_closed_never_go BEFORE DELETE ON sale_payments "
        "WHEN " AMBREL_IN_CLOSED_SHIFT("OLD.sale_id") " BEGIN "
        "SELECT RAISE(ABORT, 'A sale of a closed shift cannot be changed.'); END",
    };
#undef AMBREL_IN_CLOSED_SHIFT
    return statements;
}

const std::vector<const char*>& backupHistory() {
    static const std::vector<const char*> statements{kBackupHistory, kBackupHistoryIndex};
    return statements;
}

// The best sellers over the whole history, and the last sale of each product, would
// otherwise read every sale line at each visit. Lines are only ever inserted; a deleted or
// changed line, or a sale whose time or status changes, recomputes its products from their
// lines, so no rounding drift builds up. Units, revenue and costs count the lines of
// completed sales only (a refund or cancellation takes them out again); first_line and
// last_sold_at keep every line.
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

// Whether the new line's sale counts (a line stored before its sale does not).
#define AMBREL_NEW_LINE_COUNTED "EXISTS (SELECT 1 FROM sales s WHERE s.id = NEW.sale_id AND " AMBREL_COUNTED_SALE ")"

// known_cost: quantity times cost at sale where stored; unknown_quantity: the quantity of
// lines without one (costed at the product's current price when shown); last_sold_at: the
// latest created_at of the sales the product's lines belong to.
const char* const kAddSaleLineTotals =
    "CREATE TRIGGER IF NOT EXISTS trg_sale_items_totals_insert\n"
    "AFTER INSERT ON sale_items BEGIN\n"
    "  INSERT INTO product_sales_totals\n"
    "    (product_id, units_sold, revenue, known_cost, unknown_quantity, first_line, last_sold_at)\n"
    "  VALUES (NEW.product_id,\n"
    "          CASE WHEN " AMBREL_NEW_LINE_COUNTED " THEN NEW.quantity ELSE 0 END,\n"
    "          CASE WHEN " AMBREL_NEW_LINE_COUNTED " THEN NEW.total ELSE 0 END,\n"
    "          CASE WHEN " AMBREL_NEW_LINE_COUNTED " THEN IFNULL(NEW.quantity * NEW.cost_price_at_sale, 0) ELSE 0 END,\n"
    "          CASE WHEN NEW.cost_price_at_sale IS NULL AND " AMBREL_NEW_LINE_COUNTED " THEN NEW.quantity ELSE 0 END,\n"
    "          NEW.rowid, (SELECT created_at FROM sales WHERE id = NEW.sale_id))\n"
    "  ON CONFLICT(product_id) DO UPDATE SET\n"
    "    units_sold = units_sold + excluded.units_sold, revenue = revenue + excluded.revenue,\n"
    "    known_cost = known_cost + excluded.known_cost, unknown_quantity = unknown_quantity + excluded.unknown_quantity,\n"
    "    first_line = MIN(first_line, excluded.first_line),\n"
    "    last_sold_at = COALESCE(MAX(last_sold_at, excluded.last_sold_at), last_sold_at, excluded.last_sold_at);\n"
    "END";

#undef AMBREL_NEW_LINE_COUNTED

// The figures of the lines si of sales s, grouped by product.
#define AMBREL_PRODUCT_SALES_FIGURES                                                                             \
    "SELECT si.product_id, TOTAL(CASE WHEN " AMBREL_COUNTED_SALE " THEN si.quantity END), "                     \
    "TOTAL(CASE WHEN " AMBREL_COUNTED_SALE " THEN si.total END), "                                              \
    "TOTAL(CASE WHEN " AMBREL_COUNTED_SALE " THEN si.quantity * si.cost_price_at_sale END), "                   \
    "TOTAL(CASE WHEN " AMBREL_COUNTED_SALE " AND si.cost_price_at_sale IS NULL THEN si.quantity END), "         \
    "MIN(si.rowid), MAX(s.created_at) "

// The totals of the products matching CONDITION, recomputed from their lines.
#define AMBREL_RECOMPUTE_PRODUCT_SALES_TOTALS(CONDITION)                                                         \
    "DELETE FROM product_sales_totals WHERE product_id " CONDITION ";\n"                                       \
    "INSERT INTO product_sales_totals "                                                                        \
    "(product_id, units_sold, revenue, known_cost, unknown_quantity, first_line, last_sold_at) "               \
    AMBREL_PRODUCT_SALES_FIGURES                                                                               \
    "FROM sale_items si LEFT JOIN sales s ON s.id = si.sale_id WHERE si.product_id " CONDITION                \
    " GROUP BY si.product_id;\n"

const char* const kRemoveSaleLineTotals =
    "CREATE TRIGGER IF NOT EXISTS trg_sale_items_totals_delete AFTER DELETE ON sale_items BEGIN\n"
    AMBREL_RECOMPUTE_PRODUCT_SALES_TOTALS("= OLD.product_id") "END";

const char* const kChangeSaleLineTotals =
    "CREATE TRIGGER IF NOT EXISTS trg_sale_items_totals_update "
    "AFTER UPDATE OF product_id, quantity, total, cost_price_at_sale, sale_id ON sale_items BEGIN\n"
    AMBREL_RECOMPUTE_PRODUCT_SALES_TOTALS("IN (OLD.product_id, NEW.product_id)") "END";

// A sale's new time or status (a refund, a cancellation).
const char* const kChangeSaleTimeTotals =
    "CREATE TRIGGER IF NOT EXISTS trg_sales_totals_time AFTER UPDATE OF created_at, status ON sales "
    "WHEN OLD.created_at IS NOT NEW.created_at OR OLD.status IS NOT NEW.status BEGIN\n"
    AMBREL_RECOMPUTE_PRODUCT_SALES_TOTALS("IN (SELECT product_id FROM sale_items WHERE sale_id = NEW.id)") "END";

const char* const kFillProductSalesTotals =
    "INSERT INTO product_sales_totals "
    "(product_id, units_sold, revenue, known_cost, unknown_quantity, first_line, last_sold_at) "
    AMBREL_PRODUCT_SALES_FIGURES
    // One sort in memory beats visiting a million lines in product order at random.
    "FROM sale_items si NOT INDEXED LEFT JOIN sales s ON s.id = si.sale_id GROUP BY si.product_id";

#undef AMBREL_PRODUCT_SALES_FIGURES
#undef AMBREL_RECOMPUTE_PRODUCT_SALES_TOTALS

const std::vector<const char*>& productSalesTotals() {
    static const std::vector<const char*> statements{kProductSalesTotals,   kProductSalesTotalsIndex,
                                                     kAddSaleLineTotals,    kRemoveSaleLineTotals,
                                                     kChangeSaleLineTotals, kChangeSaleTimeTotals};
    return statements;
}

// Each sale's line figures, so that a list or a sum over many sales reads one row per sale
// instead of every line: lines, units, known_cost (lines with a cost at sale) and
// uncosted_lines (lines without one, costed at the product's current price when read). Keyed by the
// sale's id, so a line stored before its sale still counts once the sale exists. Inserts
// add; any other change recomputes the sale from its lines, so no rounding drift builds up.
const char* const kSaleLineFigures = R"sql(CREATE TABLE IF NOT EXISTS sale_line_figures (
  sale_id TEXT NOT NULL PRIMARY KEY,
  lines INTEGER NOT NULL DEFAULT 0,
  units REAL NOT NULL DEFAULT 0,
  known_cost REAL NOT NULL DEFAULT 0,
  uncosted_lines INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID)sql";

#define AMBREL_SALE_LINE_FIGURES_SELECT                                                                          \
    "SELECT sale_id, COUNT(*), TOTAL(quantity), "                                                                \
    "TOTAL(quantity * cost_price_at_sale), SUM(cost_price_at_sale IS NULL) FROM sale_items "
#define AMBREL_RECOMPUTE_SALE_LINE_FIGURES(SALE)                                                                 \
    "DELETE FROM sale_line_figures WHERE sale_id = " SALE ";\n"                                                 \
    "INSERT INTO sale_line_figures (sale_id, lines, units, known_cost, uncosted_lines) "                        \
    AMBREL_SALE_LINE_FIGURES_SELECT "WHERE sale_id = " SALE " GROUP BY sale_id;\n"

const char* const kAddSaleLineFigures =
    "CREATE TRIGGER IF NOT EXISTS trg_sale_items_figures_insert AFTER INSERT ON sale_items BEGIN\n"
    "INSERT INTO sale_line_figures (sale_id, lines, units, known_cost, uncosted_lines) "
    "VALUES (NEW.sale_id, 1, NEW.quantity, "
    "IFNULL(NEW.quantity * NEW.cost_price_at_sale, 0), NEW.cost_price_at_sale IS NULL) "
    "ON CONFLICT(sale_id) DO UPDATE SET lines = lines + 1, "
    "units = units + excluded.units, known_cost = known_cost + excluded.known_cost, "
    "uncosted_lines = uncosted_lines + excluded.uncosted_lines;\n"
    "END";
const char* const kRemoveSaleLineFigures =
    "CREATE TRIGGER IF NOT EXISTS trg_sale_items_figures_delete AFTER DELETE ON sale_items BEGIN\n"
    AMBREL_RECOMPUTE_SALE_LINE_FIGURES("OLD.sale_id") "END";
const char* const kChangeSaleLineFigures =
    "CREATE TRIGGER IF NOT EXISTS trg_sale_items_figures_update "
    "AFTER UPDATE OF sale_id, quantity, cost_price_at_sale ON sale_items BEGIN\n"
    AMBREL_RECOMPUTE_SALE_LINE_FIGURES("OLD.sale_id") AMBREL_RECOMPUTE_SALE_LINE_FIGURES("NEW.sale_id") "END";

const char* const kFillSaleLineFigures =
    "INSERT INTO sale_line_figures (sale_id, lines, units, known_cost, uncosted_lines) "
    AMBREL_SALE_LINE_FIGURES_SELECT "GROUP BY sale_id";

#undef AMBREL_RECOMPUTE_SALE_LINE_FIGURES
#undef AMBREL_SALE_LINE_FIGURES_SELECT

// The lines without a cost at sale, which a sale's cost prices at the product's current
// cost when read: a few of all lines, found per sale without reading the lines themselves.
const char* const kUncostedSaleLinesIndex =
    "CREATE INDEX IF NOT EXISTS idx_sale_items_uncosted ON sale_items(sale_id, cost_price_at_sale, product_id, "
    "quantity) WHERE cost_price_at_sale IS NULL";

const std::vector<const char*>& saleLineFigures() {
    static const std::vector<const char*> statements{kSaleLineFigures, kAddSaleLineFigures, kRemoveSaleLineFigures,
                                                     kChangeSaleLineFigures, kUncostedSaleLinesIndex};
    return statements;
}

// Each sale's figures as the profit report lists them, so that sorting many sales by cost
// or profit reads one narrow table instead of looking every sale's line figures up: the
// sale's id, time, status and revenue (total less VAT, as SalesFigures counts it) beside its
// lines' known_cost and uncosted_lines as sale_line_figures keeps them. A sale without lines has a row of
// zeros. Lines change the row as they change sale_line_figures, so both add up alike.
const char* const kSaleProfitFigures = R"sql(CREATE TABLE IF NOT EXISTS sale_profit_figures (
  id TEXT NOT NULL PRIMARY KEY,
  created_at TEXT,
  status TEXT,
  revenue REAL NOT NULL DEFAULT 0,
  known_cost REAL NOT NULL DEFAULT 0,
  uncosted_lines INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID)sql";

#define AMBREL_SALE_PROFIT_ROW(S)                                                                               \
    "INSERT OR REPLACE INTO sale_profit_figures (id, created_at, status, revenue, known_cost, uncosted_lines) " \
    "SELECT " S ".id, " S ".created_at, " S ".status, " S ".total_amount - " S ".tax_amount, "                  \
    "TOTAL(si.quantity * si.cost_price_at_sale), IFNULL(SUM(si.cost_price_at_sale IS NULL), 0) "              \
    "FROM sale_items si WHERE si.sale_id = " S ".id;\n"
#define AMBREL_RECOMPUTE_SALE_PROFIT_LINES(SALE)                                                                \
    "UPDATE sale_profit_figures SET known_cost = (SELECT TOTAL(quantity * cost_price_at_sale) FROM sale_items " \
    "WHERE sale_id = " SALE "), uncosted_lines = (SELECT COUNT(*) FROM sale_items WHERE sale_id = " SALE        \
    " AND cost_price_at_sale IS NULL) WHERE id = " SALE ";\n"

const char* const kAddSaleProfit = "CREATE TRIGGER IF NOT EXISTS trg_sales_profit_insert AFTER INSERT ON sales BEGIN\n"
    AMBREL_SALE_PROFIT_ROW("NEW") "END";
const char* const kChangeSaleProfit =
    "CREATE TRIGGER IF NOT EXISTS trg_sales_profit_update "
    "AFTER UPDATE OF id, created_at, status, total_amount, tax_amount ON sales BEGIN\n"
    "DELETE FROM sale_profit_figures WHERE id = OLD.id;\n" AMBREL_SALE_PROFIT_ROW("NEW") "END";
const char* const kRemoveSaleProfit = "CREATE TRIGGER IF NOT EXISTS trg_sales_profit_delete AFTER DELETE ON sales BEGIN\n"
    "DELETE FROM sale_profit_figures WHERE id = OLD.id;\nEND";
const char* const kAddSaleLineProfit =
    "CREATE TRIGGER IF NOT EXISTS trg_sale_items_profit_insert AFTER INSERT ON sale_items BEGIN\n"
    "UPDATE sale_profit_figures SET known_cost = known_cost + IFNULL(NEW.quantity * NEW.cost_price_at_sale, 0), "
    "uncosted_lines = uncosted_lines + (NEW.cost_price_at_sale IS NULL) WHERE id = NEW.sale_id;\nEND";
const char* const kRemoveSaleLineProfit =
    "CREATE TRIGGER IF NOT EXISTS trg_sale_items_profit_delete AFTER DELETE ON sale_items BEGIN\n"
    AMBREL_RECOMPUTE_SALE_PROFIT_LINES("OLD.sale_id") "END";
const char* const kChangeSaleLineProfit =
    "CREATE TRIGGER IF NOT EXISTS trg_sale_items_profit_update "
    "AFTER UPDATE OF sale_id, quantity, cost_price_at_sale ON sale_items BEGIN\n"
    AMBREL_RECOMPUTE_SALE_PROFIT_LINES("OLD.sale_id") AMBREL_RECOMPUTE_SALE_PROFIT_LINES("NEW.sale_id") "END";

const char* const kFillSaleProfitFigures =
    "INSERT INTO sale_profit_figures (id, created_at, status, revenue, known_cost, uncosted_lines) "
    "SELECT s.id, s.created_at, s.status, s.total_amount - s.tax_amount, IFNULL(l.known_cost, 0), "
    "IFNULL(l.uncosted_lines, 0) FROM sales s LEFT JOIN (SELECT sale_id, TOTAL(quantity * cost_price_at_sale) "
    "AS known_cost, SUM(cost_price_at_sale IS NULL) AS uncosted_lines FROM sale_items GROUP BY sale_id) l "
    "ON l.sale_id = s.id";

#undef AMBREL_RECOMPUTE_SALE_PROFIT_LINES
#undef AMBREL_SALE_PROFIT_ROW

const std::vector<const char*>& saleProfitFigures() {
    static const std::vector<const char*> statements{kSaleProfitFigures,   kAddSaleProfit,        kChangeSaleProfit,
                                                     kRemoveSaleProfit,    kAddSaleLineProfit,    kRemoveSaleLineProfit,
                                                     kChangeSaleLineProfit};
    return statements;
}

// The sales of each day, by status and payment method, for the reports over long periods,
// which would otherwise cost every sale's lines one by one. A day is the first ten
// characters of created_at, so a whole day of the stored text is one key; a sale without a
// payment method counts under ''. known_cost, units and lines come from the sales' lines
// (known_cost only from lines with a cost at sale); the quantities of lines without one
// are kept per product in sales_day_uncosted and costed at the product's current price
// when read. listed and listed_revenue serve the sales history, which lists only sales with
// lines: how many of the sales have lines and their revenue (total less VAT). total is what
// the sales came to, VAT included: total less tax is their revenue whether prices include VAT
// or not. Inserts add; any other change recomputes the day from its sales, so no rounding
// drift builds up.
const char* const kSalesDayTotals = R"sql(CREATE TABLE IF NOT EXISTS sales_day_totals (
  day TEXT NOT NULL,
  status TEXT NOT NULL,
  payment_method TEXT NOT NULL,
  orders INTEGER NOT NULL DEFAULT 0,
  revenue REAL NOT NULL DEFAULT 0,
  discount REAL NOT NULL DEFAULT 0,
  tax REAL NOT NULL DEFAULT 0,
  known_cost REAL NOT NULL DEFAULT 0,
  units REAL NOT NULL DEFAULT 0,
  lines INTEGER NOT NULL DEFAULT 0,
  listed INTEGER NOT NULL DEFAULT 0,
  listed_revenue REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL DEFAULT 0,
  PRIMARY KEY (day, status, payment_method)
) WITHOUT ROWID)sql";

const char* const kSalesDayUncosted = R"sql(CREATE TABLE IF NOT EXISTS sales_day_uncosted (
  day TEXT NOT NULL,
  status TEXT NOT NULL,
  payment_method TEXT NOT NULL,
  product_id TEXT NOT NULL,
  quantity REAL NOT NULL DEFAULT 0,
  PRIMARY KEY (day, status, payment_method, product_id)
) WITHOUT ROWID)sql";

#define AMBREL_DAY(S) "substr(" S ".created_at, 1, 10)"
#define AMBREL_STATUS(S) "IFNULL(" S ".status, '')"
#define AMBREL_PAYMENT(S) "IFNULL(" S ".payment_method, '')"
#define AMBREL_KEY(S) AMBREL_DAY(S) ", " AMBREL_STATUS(S) ", " AMBREL_PAYMENT(S)

// Whether the sale ID has lines.
#define AMBREL_HAS_LINES(ID) "EXISTS (SELECT 1 FROM sale_items si WHERE si.sale_id = " ID ")"

// The sales of the day D with status T and payment method P, through the created_at index.
#define AMBREL_DAY_SALES(D, T, P)                                                                             \
    "s.created_at >= " D " AND s.created_at < " D " || char(1114111) AND substr(s.created_at, 1, 10) = " D \
    " AND IFNULL(s.status, '') = " T " AND IFNULL(s.payment_method, '') = " P

// Recomputes the day D, status T, payment method P from its sales and their lines.
#define AMBREL_RECOMPUTE_SALES_DAY(D, T, P)                                                                    \
    "DELETE FROM sales_day_totals WHERE day = " D " AND status = " T " AND payment_method = " P ";\n"          \
    "INSERT INTO sales_day_totals (day, status, payment_method, orders, revenue, discount, tax, known_cost, "  \
    "units, lines, listed, listed_revenue, total) "                                                           \
    "SELECT " D ", " T ", " P ", COUNT(*), TOTAL(s.subtotal), TOTAL(s.discount_amount), TOTAL(s.tax_amount), " \
    "TOTAL((SELECT TOTAL(si.quantity * si.cost_price_at_sale) FROM sale_items si WHERE si.sale_id = s.id)), "  \
    "TOTAL((SELECT TOTAL(si.quantity) FROM sale_items si WHERE si.sale_id = s.id)), "                         \
    "TOTAL((SELECT COUNT(*) FROM sale_items si WHERE si.sale_id = s.id)), "                                   \
    "TOTAL(" AMBREL_HAS_LINES("s.id") "), "                                                                   \
    "TOTAL(CASE WHEN " AMBREL_HAS_LINES("s.id") " THEN s.total_amount - s.tax_amount END), "                  \
    "TOTAL(s.total_amount) "                                                                                  \
    "FROM sales s WHERE " AMBREL_DAY_SALES(D, T, P) " HAVING COUNT(*) > 0;\n"                                 \
    "DELETE FROM sales_day_uncosted WHERE day = " D " AND status = " T " AND payment_method = " P ";\n"        \
    "INSERT INTO sales_day_uncosted (day, status, payment_method, product_id, quantity) "                     \
    "SELECT " D ", " T ", " P ", si.product_id, TOTAL(si.quantity) FROM sales s "                             \
    "JOIN sale_items si ON si.sale_id = s.id WHERE " AMBREL_DAY_SALES(D, T, P)                                \
    " AND si.cost_price_at_sale IS NULL GROUP BY si.product_id;\n"

#define AMBREL_RECOMPUTE_SALES_DAY_OF(S) AMBREL_RECOMPUTE_SALES_DAY(AMBREL_DAY(S), AMBREL_STATUS(S), AMBREL_PAYMENT(S))

// The day of the sale a line names, looked up (a deleted sale gives NULL, which matches nothing).
#define AMBREL_LINE_SALE(ID, COLUMN) "(SELECT " COLUMN " FROM sales x WHERE x.id = " ID ")"
#define AMBREL_RECOMPUTE_SALES_DAY_OF_LINE(ID)                                                         \
    AMBREL_RECOMPUTE_SALES_DAY(AMBREL_LINE_SALE(ID, AMBREL_DAY("x")), AMBREL_LINE_SALE(ID, AMBREL_STATUS("x")), \
                               AMBREL_LINE_SALE(ID, AMBREL_PAYMENT("x")))

// A new sale adds itself, and the lines stored before it if any.
const char* const kAddSaleDay =
    "CREATE TRIGGER IF NOT EXISTS trg_sales_day_insert AFTER INSERT ON sales BEGIN\n"
    "INSERT INTO sales_day_totals (day, status, payment_method, orders, revenue, discount, tax, known_cost, units, "
    "lines, listed, listed_revenue, total) "
    "VALUES (" AMBREL_KEY("NEW") ", 1, NEW.subtotal, NEW.discount_amount, NEW.tax_amount, "
    "(SELECT TOTAL(quantity * cost_price_at_sale) FROM sale_items WHERE sale_id = NEW.id), "
    "(SELECT TOTAL(quantity) FROM sale_items WHERE sale_id = NEW.id), "
    "(SELECT COUNT(*) FROM sale_items WHERE sale_id = NEW.id), " AMBREL_HAS_LINES("NEW.id") ", "
    "CASE WHEN " AMBREL_HAS_LINES("NEW.id") " THEN NEW.total_amount - NEW.tax_amount ELSE 0 END, NEW.total_amount) "
    "ON CONFLICT(day, status, payment_method) DO UPDATE SET orders = orders + 1, revenue = revenue + excluded.revenue, "
    "discount = discount + excluded.discount, tax = tax + excluded.tax, known_cost = known_cost + excluded.known_cost, "
    "units = units + excluded.units, lines = lines + excluded.lines, listed = listed + excluded.listed, "
    "listed_revenue = listed_revenue + excluded.listed_revenue, total = total + excluded.total;\n"
    "INSERT INTO sales_day_uncosted (day, status, payment_method, product_id, quantity) "
    "SELECT " AMBREL_KEY("NEW") ", product_id, TOTAL(quantity) FROM sale_items "
    "WHERE sale_id = NEW.id AND cost_price_at_sale IS NULL GROUP BY product_id "
    "ON CONFLICT(day, status, payment_method, product_id) DO UPDATE SET quantity = quantity + excluded.quantity;\n"
    "END";

const char* const kChangeSaleDay =
    "CREATE TRIGGER IF NOT EXISTS trg_sales_day_update "
    "AFTER UPDATE OF id, created_at, status, payment_method, subtotal, discount_amount, tax_amount, total_amount "
    "ON sales BEGIN\n"
    AMBREL_RECOMPUTE_SALES_DAY_OF("OLD") AMBREL_RECOMPUTE_SALES_DAY_OF("NEW") "END";

const char* const kRemoveSaleDay =
    "CREATE TRIGGER IF NOT EXISTS trg_sales_day_delete AFTER DELETE ON sales BEGIN\n"
    AMBREL_RECOMPUTE_SALES_DAY_OF("OLD") "END";

// A sale's first line also lists the sale.
const char* const kAddSaleLineDay =
    "CREATE TRIGGER IF NOT EXISTS trg_sale_items_day_insert AFTER INSERT ON sale_items BEGIN\n"
    "INSERT INTO sales_day_totals (day, status, payment_method, known_cost, units, lines, listed, listed_revenue) "
    "SELECT " AMBREL_KEY("s") ", IFNULL(NEW.quantity * NEW.cost_price_at_sale, 0), NEW.quantity, 1, f.first, "
    "CASE WHEN f.first THEN s.total_amount - s.tax_amount ELSE 0 END "
    "FROM sales s, (SELECT NOT EXISTS (SELECT 1 FROM sale_items o WHERE o.sale_id = NEW.sale_id AND "
    "o.rowid <> NEW.rowid) AS first) f WHERE s.id = NEW.sale_id "
    "ON CONFLICT(day, status, payment_method) DO UPDATE SET known_cost = known_cost + excluded.known_cost, "
    "units = units + excluded.units, lines = lines + 1, listed = listed + excluded.listed, "
    "listed_revenue = listed_revenue + excluded.listed_revenue;\n"
    "INSERT INTO sales_day_uncosted (day, status, payment_method, product_id, quantity) "
    "SELECT " AMBREL_KEY("s") ", NEW.product_id, NEW.quantity FROM sales s "
    "WHERE s.id = NEW.sale_id AND NEW.cost_price_at_sale IS NULL "
    "ON CONFLICT(day, status, payment_method, product_id) DO UPDATE SET quantity = quantity + excluded.quantity;\n"
    "END";

const char* const kRemoveSaleLineDay =
    "CREATE TRIGGER IF NOT EXISTS trg_sale_items_day_delete AFTER DELETE ON sale_items BEGIN\n"
    AMBREL_RECOMPUTE_SALES_DAY_OF_LINE("OLD.sale_id") "END";

const char* const kChangeSaleLineDay =
    "CREATE TRIGGER IF NOT EXISTS trg_sale_items_day_update "
    "AFTER UPDATE OF sale_id, product_id, quantity, cost_price_at_sale ON sale_items BEGIN\n"
    AMBREL_RECOMPUTE_SALES_DAY_OF_LINE("OLD.sale_id") AMBREL_RECOMPUTE_SALES_DAY_OF_LINE("NEW.sale_id") "END";

const std::vector<const char*>& fillSalesDayTotals() {
    static const std::vector<const char*> statements{
        "INSERT INTO sales_day_totals (day, status, payment_method, orders, revenue, discount, tax, known_cost, "
        "units, lines, listed, listed_revenue, total) "
        "SELECT " AMBREL_KEY("s") ", COUNT(*), TOTAL(s.subtotal), TOTAL(s.discount_amount), TOTAL(s.tax_amount), "
        "TOTAL(l.known), TOTAL(l.units), TOTAL(l.lines), COUNT(l.sale_id), "
        "TOTAL(CASE WHEN l.sale_id IS NOT NULL THEN s.total_amount - s.tax_amount END), TOTAL(s.total_amount) "
        "FROM sales s LEFT JOIN (SELECT sale_id, TOTAL(quantity * cost_price_at_sale) AS known, "
        "TOTAL(quantity) AS units, COUNT(*) AS lines "
        "FROM sale_items GROUP BY sale_id) l ON l.sale_id = s.id GROUP BY 1, 2, 3",
        "INSERT INTO sales_day_uncosted (day, status, payment_method, product_id, quantity) "
        "SELECT " AMBREL_KEY("s") ", si.product_id, TOTAL(si.quantity) FROM sale_items si "
        "JOIN sales s ON s.id = si.sale_id WHERE si.cost_price_at_sale IS NULL GROUP BY 1, 2, 3, 4",
    };
    return statements;
}

#undef AMBREL_RECOMPUTE_SALES_DAY_OF_LINE
#undef AMBREL_LINE_SALE
#undef AMBREL_RECOMPUTE_SALES_DAY_OF
#undef AMBREL_RECOMPUTE_SALES_DAY
#undef AMBREL_DAY_SALES
#undef AMBREL_HAS_LINES
#undef AMBREL_KEY
#undef AMBREL_PAYMENT
#undef AMBREL_STATUS
#undef AMBREL_DAY

const std::vector<const char*>& salesDayTotals() {
    static const std::vector<const char*> statements{kSalesDayTotals, kSalesDayUncosted,  kAddSaleDay,
                                                     kChangeSaleDay,  kRemoveSaleDay,     kAddSaleLineDay,
                                                     kRemoveSaleLineDay, kChangeSaleLineDay};
    return statements;
}

// The stock received and adjusted each day, for the stock movement report over long
// periods: kind 'purchase' with the quantity received, kind 'adjustment' with the sum of
// the completed adjustments' sizes (ABS; a draft has not moved stock), and the number of lines of each. Keyed, kept and
// recomputed as sales_day_totals is, from the header's date.
const char* const kStockDayTotals = R"sql(CREATE TABLE IF NOT EXISTS stock_day_totals (
  day TEXT NOT NULL,
  kind TEXT NOT NULL,
  quantity REAL NOT NULL DEFAULT 0,
  lines INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (day, kind)
) WITHOUT ROWID)sql";

namespace {

struct StockDayKind {
    std::string header;    // table of the documents
    std::string lines;     // table of their lines
    std::string key;       // the line's column naming its document
    std::string date;      // the document's date column
    std::string kind;
    std::string quantity;  // the line's quantity column
    bool absolute;         // sizes rather than signed quantities
    bool completedOnly;    // only documents whose status is 'completed' moved stock
};

// Whether the document row counts: a draft adjustment has not moved stock.
std::string countedOf(const StockDayKind& k, const std::string& row) {
    return k.completedOnly ? row + ".status = 'completed'" : "1";
}

std::string quantityOf(const StockDayKind& k, const std::string& row) {
    const std::string column = row + "." + k.quantity;
    return k.absolute ? "ABS(" + column + ")" : column;
}

// Recomputes the day D of this kind from its documents and their lines.
std::string recomputeStockDay(const StockDayKind& k, const std::string& d) {
    return "DELETE FROM stock_day_totals WHERE day = " + d + " AND kind = '" + k.kind + "';\n" +
           "INSERT INTO stock_day_totals (day, kind, quantity, lines) SELECT " + d + ", '" + k.kind + "', TOTAL(" +
           quantityOf(k, "l") + "), COUNT(*) FROM " + k.header + " h JOIN " + k.lines + " l ON l." + k.key +
           " = h.id WHERE h." + k.date + " >= " + d + " AND h." + k.date + " < " + d + " || char(1114111) AND substr(h." +
           k.date + ", 1, 10) = " + d + " AND " + countedOf(k, "h") + " HAVING COUNT(*) > 0;\n";
}

std::string headerDay(const StockDayKind& k, const std::string& id) {
    return "(SELECT substr(h." + k.date + ", 1, 10) FROM " + k.header + " h WHERE h.id = " + id + ")";
}

std::vector<std::string> stockDayTriggers(const StockDayKind& k) {
    const std::string upsert = " ON CONFLICT(day, kind) DO UPDATE SET quantity = quantity + excluded.quantity, "
                               "lines = lines + excluded.lines;\n";
    return {
        "CREATE TRIGGER IF NOT EXISTS trg_" + k.lines + "_day_insert AFTER INSERT ON " + k.lines + " BEGIN\n" +
            "INSERT INTO stock_day_totals (day, kind, quantity, lines) SELECT substr(h." + k.date + ", 1, 10), '" +
            k.kind + "', " + quantityOf(k, "NEW") + ", 1 FROM " + k.header + " h WHERE h.id = NEW." + k.key + " AND " +
            countedOf(k, "h") + upsert +
            "END",
        "CREATE TRIGGER IF NOT EXISTS trg_" + k.lines + "_day_delete AFTER DELETE ON " + k.lines + " BEGIN\n" +
            recomputeStockDay(k, headerDay(k, "OLD." + k.key)) + "END",
        "CREATE TRIGGER IF NOT EXISTS trg_" + k.lines + "_day_update AFTER UPDATE OF " + k.key + ", " + k.quantity +
            " ON " + k.lines + " BEGIN\n" + recomputeStockDay(k, headerDay(k, "OLD." + k.key)) +
            recomputeStockDay(k, headerDay(k, "NEW." + k.key)) + "END",
        // A new document adds the lines stored before it, if any.
        "CREATE TRIGGER IF NOT EXISTS trg_" + k.header + "_day_insert AFTER INSERT ON " + k.header + " BEGIN\n" +
            "INSERT INTO stock_day_totals (day, kind, quantity, lines) SELECT substr(NEW." + k.date + ", 1, 10), '" +
            k.kind + "', TOTAL(" + quantityOf(k, "l") + "), COUNT(*) FROM " + k.lines + " l WHERE l." + k.key +
            " = NEW.id AND " + countedOf(k, "NEW") + " HAVING COUNT(*) > 0" + upsert + "END",
        "CREATE TRIGGER IF NOT EXISTS trg_" + k.header + "_day_update AFTER UPDATE OF id, " + k.date +
            (k.completedOnly ? ", status" : "") + " ON " +
            k.header + " BEGIN\n" + recomputeStockDay(k, "substr(OLD." + k.date + ", 1, 10)") +
            recomputeStockDay(k, "substr(NEW." + k.date + ", 1, 10)") + "END",
        "CREATE TRIGGER IF NOT EXISTS trg_" + k.header + "_day_delete AFTER DELETE ON " + k.header + " BEGIN\n" +
            recomputeStockDay(k, "substr(OLD." + k.date + ", 1, 10)") + "END",
    };
}

const StockDayKind kReceiptDays{"stock_entries", "stock_entry_items", "stock_entry_id", "receipt_date",
                                "purchase",      "quantity",          false,            false};
const StockDayKind kAdjustmentDays{"stock_adjustments", "stock_adjustment_items", "stock_adjustment_id", "created_at",
                                   "adjustment",        "adjustment_quantity",    true,                  true};

std::string fillStockDays(const StockDayKind& k) {
    return "INSERT INTO stock_day_totals (day, kind, quantity, lines) SELECT substr(h." + k.date + ", 1, 10), '" +
           k.kind + "', TOTAL(" + quantityOf(k, "l") + "), COUNT(*) FROM " + k.lines + " l JOIN " + k.header +
           " h ON h.id = l." + k.key + " WHERE " + countedOf(k, "h") + " GROUP BY 1";
}

// Pointers into texts that live as long as the program.
std::vector<const char*> pointers(const std::vector<std::string>& texts) {
    std::vector<const char*> list;
    for (const std::string& text : texts) list.push_back(text.c_str());
    return list;
}

}  // namespace

const std::vector<const char*>& stockDayTotals() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all{kStockDayTotals};
        for (const StockDayKind& k : {kReceiptDays, kAdjustmentDays})
            for (std::string& trigger : stockDayTriggers(k)) all.push_back(std::move(trigger));
        return all;
    }();
    static const std::vector<const char*> statements = pointers(texts);
    return statements;
}

const std::vector<const char*>& fillStockDayTotals() {
    static const std::vector<std::string> texts{fillStockDays(kReceiptDays), fillStockDays(kAdjustmentDays)};
    static const std::vector<const char*> statements = pointers(texts);
    return statements;
}

// Each product's movements of each day, for the stock movement report's searches over long
// periods: kind 'sale' per sale status with the units sold, 'purchase' with the units
// received and 'adjustment' with the sum of the completed adjustments' sizes (ABS), status '' for
// the last two, and the number of lines of each. A search that many products match then
// reads a row per product and day instead of looking each line's document up for its
// time. Days and statuses are those of the line's document, as in sales_day_totals and
// stock_day_totals, whose figures these add up to. Inserts add; any other change
// recomputes the products and days concerned from their lines.
const char* const kProductDayMovements = R"sql(CREATE TABLE IF NOT EXISTS product_day_movements (
  product_id TEXT NOT NULL,
  day TEXT NOT NULL,
  kind TEXT NOT NULL,
  status TEXT NOT NULL,
  quantity REAL NOT NULL DEFAULT 0,
  lines INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (product_id, day, kind, status)
) WITHOUT ROWID)sql";

namespace {

// One kind of movement: its documents, their lines, and how a line counts.
struct MovementKind {
    std::string header;    // table of the documents
    std::string lines;     // table of their lines
    std::string key;       // the line's column naming its document
    std::string date;      // the document's date column
    std::string kind;
    std::string column;    // the line's quantity column
    bool absolute;         // sizes rather than signed quantities
    bool withStatus;       // the document's status is kept
    bool completedOnly;    // only documents whose status is 'completed' moved stock
};

const MovementKind kSaleMovements{"sales", "sale_items", "sale_id", "created_at", "sale", "quantity", false, true, false};
const MovementKind kReceiptMovements{"stock_entries", "stock_entry_items", "stock_entry_id", "receipt_date",
                                     "purchase",      "quantity",          false,            false,
                                     false};
const MovementKind kAdjustmentMovements{"stock_adjustments", "stock_adjustment_items", "stock_adjustment_id",
                                        "created_at",        "adjustment",             "adjustment_quantity",
                                        true,                false,                    true};

const char* const kMovementColumns = "product_id, day, kind, status, quantity, lines";

std::string movementQuantity(const MovementKind& k, const std::string& line) {
    return k.absolute ? "ABS(" + line + "." + k.column + ")" : line + "." + k.column;
}

std::string movementStatus(const MovementKind& k, const std::string& document) {
    return k.withStatus ? "IFNULL(" + document + ".status, '')" : "''";
}

// Whether the document counts: a draft adjustment has not moved stock.
std::string movementCounted(const MovementKind& k, const std::string& document) {
    return k.completedOnly ? document + ".status = 'completed'" : "1";
}

// The movements of the lines l of documents h that `where` keeps, by product, day and status.
std::string movementsOf(const MovementKind& k, const std::string& where) {
    return std::string("INSERT INTO product_day_movements (") + kMovementColumns + ") SELECT l.product_id, substr(h." +
           k.date + ", 1, 10), '" + k.kind + "', " + movementStatus(k, "h") + ", TOTAL(" + movementQuantity(k, "l") +
           "), COUNT(*) FROM " + k.lines + " l JOIN " + k.header + " h ON h.id = l." + k.key + " WHERE (" + where +
           ") AND " + movementCounted(k, "h") + " GROUP BY 1, 2, 4";
}

// Recomputes this kind's rows of the products `products` names on the day `day` with the
// status `status` from their lines, leaving out the lines of documents `skip` keeps out.
std::string recomputeMovements(const MovementKind& k, const std::string& products, const std::string& day,
                               const std::string& status, const std::string& keep = "1") {
    return "DELETE FROM product_day_movements WHERE kind = '" + k.kind + "' AND day = " + day + " AND status = " +
           status + " AND product_id IN (" + products + ");\n" +
           movementsOf(k, "l.product_id IN (" + products + ") AND h." + k.date + " >= " + day + " AND h." + k.date +
                              " < " + day + " || char(1114111) AND substr(h." + k.date + ", 1, 10) = " + day +
                              " AND " + movementStatus(k, "h") + " = " + status + " AND " + keep) +
           ";\n";
}

// The same for the day and status of the document `document` names, looked up.
std::string recomputeMovementsOf(const MovementKind& k, const std::string& products, const std::string& document) {
    const std::string lookup = " FROM " + k.header + " d WHERE d.id = " + document + ")";
    return recomputeMovements(k, products, "(SELECT substr(d." + k.date + ", 1, 10)" + lookup,
                              "(SELECT " + movementStatus(k, "d") + lookup);
}

std::vector<std::string> movementTriggers(const MovementKind& k) {
    const std::string upsert = " ON CONFLICT(product_id, day, kind, status) DO UPDATE SET "
                               "quantity = quantity + excluded.quantity, lines = lines + excluded.lines;\n";
    const std::string lineTrigger = "CREATE TRIGGER IF NOT EXISTS trg_" + k.lines + "_movements_";
    const std::string headerTrigger = "CREATE TRIGGER IF NOT EXISTS trg_" + k.header + "_movements_";
    const std::string productsOf = "SELECT product_id FROM " + k.lines + " WHERE " + k.key + " = ";
    const std::string oldDay = "substr(OLD." + k.date + ", 1, 10)";
    return {
        lineTrigger + "insert AFTER INSERT ON " + k.lines + " BEGIN\n" + "INSERT INTO product_day_movements (" +
            kMovementColumns + ") SELECT NEW.product_id, substr(h." + k.date + ", 1, 10), '" + k.kind + "', " +
            movementStatus(k, "h") + ", " + movementQuantity(k, "NEW") + ", 1 FROM " + k.header +
            " h WHERE h.id = NEW." + k.key + " AND " + movementCounted(k, "h") + upsert + "END",
        lineTrigger + "delete AFTER DELETE ON " + k.lines + " BEGIN\n" +
            recomputeMovementsOf(k, "OLD.product_id", "OLD." + k.key) + "END",
        lineTrigger + "update AFTER UPDATE OF " + k.key + ", product_id, " + k.column + " ON " + k.lines +
            " BEGIN\n" + recomputeMovementsOf(k, "OLD.product_id", "OLD." + k.key) +
            recomputeMovementsOf(k, "NEW.product_id", "NEW." + k.key) + "END",
        // A new document adds the lines stored before it, if any.
        headerTrigger + "insert AFTER INSERT ON " + k.header + " BEGIN\n" + movementsOf(k, "h.id = NEW.id") + upsert +
            "END",
        // A new day or status moves the document's lines from where they were counted.
        headerTrigger + "update AFTER UPDATE OF id, " + k.date +
            (k.withStatus || k.completedOnly ? ", status" : "") + " ON " +
            k.header + " BEGIN\n" + recomputeMovements(k, productsOf + "OLD.id", oldDay, movementStatus(k, "OLD")) +
            recomputeMovementsOf(k, productsOf + "NEW.id", "NEW.id") + "END",
        // Before: once the document is gone its lines (deleted with it) no longer tell the day.
        headerTrigger + "delete BEFORE DELETE ON " + k.header + " BEGIN\n" +
            recomputeMovements(k, productsOf + "OLD.id", oldDay, movementStatus(k, "OLD"), "h.id <> OLD.id") + "END",
    };
}

}  // namespace

const std::vector<const char*>& productDayMovements() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all{kProductDayMovements};
        for (const MovementKind& k : {kSaleMovements, kReceiptMovements, kAdjustmentMovements})
            for (std::string& trigger : movementTriggers(k)) all.push_back(std::move(trigger));
        return all;
    }();
    static const std::vector<const char*> statements = pointers(texts);
    return statements;
}

const std::vector<const char*>& fillProductDayMovements() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all;
        for (const MovementKind& k : {kSaleMovements, kReceiptMovements, kAdjustmentMovements})
            all.push_back(movementsOf(k, "1"));
        return all;
    }();
    static const std::vector<const char*> statements = pointers(texts);
    return statements;
}

// Each sale as the sales history's search reads it (sale_history_rows): the sale's own
// columns the search's figures need (its total and VAT, which give its revenue), its line
// count and units as sale_line_figures keeps them, and the names of its lines' products ("Deleted product" for one no longer
// there), each after a line feed. A search text without a line feed that a sale's names
// hold lies inside one name, so one LIKE over the names finds exactly the sales one line of
// which matches, and a search over a long history reads this one table instead of every
// line's product. A new line appends; any other change, a product's new name included,
// rewrites the sales concerned from their rows. Every sale has a row (lines 0 without any).
const char* const kSaleHistoryRows = R"sql(CREATE TABLE IF NOT EXISTS sale_history_rows (
  id TEXT NOT NULL PRIMARY KEY,
  created_at TEXT,
  status TEXT,
  payment_method TEXT,
  total_amount REAL,
  tax_amount REAL,
  lines INTEGER NOT NULL DEFAULT 0,
  units REAL NOT NULL DEFAULT 0,
  names TEXT NOT NULL DEFAULT ''
) WITHOUT ROWID)sql";

namespace {

// The rows of the sales s that `where` keeps, from their lines.
std::string saleHistoryRowsOf(const std::string& where) {
    return "INSERT OR REPLACE INTO sale_history_rows (id, created_at, status, payment_method, total_amount, "
           "tax_amount, lines, units, names) SELECT s.id, s.created_at, s.status, s.payment_method, "
           "s.total_amount, s.tax_amount, (SELECT COUNT(*) FROM sale_items si WHERE si.sale_id = s.id), "
           "(SELECT TOTAL(si.quantity) FROM sale_items si WHERE si.sale_id = s.id), "
           "(SELECT IFNULL(group_concat(char(10) || name, ''), '') FROM (SELECT " +
           folded("IFNULL(p.name, 'Deleted product')") + " AS name FROM sale_items si LEFT JOIN products p ON p.id = si.product_id WHERE si.sale_id = s.id "
           "ORDER BY si.rowid)) FROM sales s WHERE " +
           where + ";\n";
}

// The sales that `where` names again from their rows: removed first, so a sale gone leaves
// no row.
std::string rewriteSaleHistoryRows(const std::string& where) {
    return "DELETE FROM sale_history_rows WHERE id IN (" + where + ");\n" +
           saleHistoryRowsOf("s.id IN (" + where + ")");
}

std::string salesOfProduct(const std::string& product) {
    return "SELECT sale_id FROM sale_items WHERE product_id = " + product;
}

}  // namespace

const std::vector<const char*>& saleHistoryRows() {
    static const std::vector<std::string> texts{
        kSaleHistoryRows,
        "CREATE TRIGGER IF NOT EXISTS trg_sales_history_rows_insert AFTER INSERT ON sales BEGIN\n" +
            saleHistoryRowsOf("s.id = NEW.id") + "END",
        "CREATE TRIGGER IF NOT EXISTS trg_sales_history_rows_update AFTER UPDATE OF id, created_at, status, "
        "payment_method, total_amount, tax_amount ON sales BEGIN\n"
        "DELETE FROM sale_history_rows WHERE id = OLD.id;\n" +
            saleHistoryRowsOf("s.id = NEW.id") + "END",
        "CREATE TRIGGER IF NOT EXISTS trg_sales_history_rows_delete AFTER DELETE ON sales BEGIN\n"
        "DELETE FROM sale_history_rows WHERE id = OLD.id;\nEND",
        // The checkout's path: one row's update a line.
        "CREATE TRIGGER IF NOT EXISTS trg_sale_items_history_rows_insert AFTER INSERT ON sale_items BEGIN\n"
        "UPDATE sale_history_rows SET lines = lines + 1, units = units + NEW.quantity, "
        "names = names || char(10) || " +
            folded("IFNULL((SELECT name FROM products WHERE id = NEW.product_id), 'Deleted product')") +
            " WHERE id = NEW.sale_id;\nEND",
        "CREATE TRIGGER IF NOT EXISTS trg_sale_items_history_rows_delete AFTER DELETE ON sale_items BEGIN\n" +
            rewriteSaleHistoryRows("SELECT OLD.sale_id") + "END",
        "CREATE TRIGGER IF NOT EXISTS trg_sale_items_history_rows_update AFTER UPDATE OF sale_id, product_id, "
        "quantity ON sale_items BEGIN\n" +
            rewriteSaleHistoryRows("SELECT OLD.sale_id UNION SELECT NEW.sale_id") + "END",
        "CREATE TRIGGER IF NOT EXISTS trg_products_history_rows_insert AFTER INSERT ON products BEGIN\n" +
            rewriteSaleHistoryRows(salesOfProduct("NEW.id")) + "END",
        "CREATE TRIGGER IF NOT EXISTS trg_products_history_rows_update AFTER UPDATE OF id, name ON products "
        "WHEN OLD.id IS NOT NEW.id OR OLD.name IS NOT NEW.name BEGIN\n" +
            rewriteSaleHistoryRows(salesOfProduct("OLD.id") + " UNION " + salesOfProduct("NEW.id")) + "END",
        "CREATE TRIGGER IF NOT EXISTS trg_products_history_rows_delete AFTER DELETE ON products BEGIN\n" +
            rewriteSaleHistoryRows(salesOfProduct("OLD.id")) + "END",
    };
    static const std::vector<const char*> statements = pointers(texts);
    return statements;
}

const char* const kFillSaleHistoryRows = [] {
    static const std::string text =
        "INSERT INTO sale_history_rows (id, created_at, status, payment_method, total_amount, tax_amount, lines, "
        "units, names) SELECT s.id, s.created_at, s.status, s.payment_method, s.total_amount, s.tax_amount, "
        "IFNULL(l.lines, 0), IFNULL(l.units, 0), IFNULL(l.names, '') FROM sales s LEFT JOIN (SELECT si.sale_id, "
        "COUNT(*) AS lines, TOTAL(si.quantity) AS units, "
        "group_concat(char(10) || name, '') AS names FROM (SELECT si.sale_id, si.quantity, " +
        folded("IFNULL(p.name, 'Deleted product')") + " AS name FROM sale_items si LEFT JOIN products p ON "
        "p.id = si.product_id ORDER BY si.sale_id, si.rowid) si GROUP BY si.sale_id) l ON l.sale_id = s.id";
    return text.c_str();
}();

// The dashboard's catalogue figures in one row (catalogue_totals): the product count, the
// products at or below their minimum (min_stock >= current_stock) and the stock's value at
// cost, kept by the triggers on products so that a load reads one row instead of every
// product. The counts are exact; the value may differ from one sum in the last bits.
const char* const kCatalogueTotals = R"sql(CREATE TABLE IF NOT EXISTS catalogue_totals (
  id INTEGER NOT NULL PRIMARY KEY CHECK (id = 1),
  products INTEGER NOT NULL DEFAULT 0,
  low_stock INTEGER NOT NULL DEFAULT 0,
  inventory_value REAL NOT NULL DEFAULT 0
))sql";

const char* const kAddCatalogueTotals =
    "CREATE TRIGGER IF NOT EXISTS trg_catalogue_figures_insert AFTER INSERT ON products BEGIN\n"
    "UPDATE catalogue_totals SET products = products + 1, "
    "low_stock = low_stock + (CASE WHEN NEW.min_stock >= NEW.current_stock THEN 1 ELSE 0 END), "
    "inventory_value = inventory_value + IFNULL(NEW.cost_price * NEW.current_stock, 0) WHERE id = 1;\nEND";
const char* const kRemoveCatalogueTotals =
    "CREATE TRIGGER IF NOT EXISTS trg_catalogue_figures_delete AFTER DELETE ON products BEGIN\n"
    "UPDATE catalogue_totals SET products = products - 1, "
    "low_stock = low_stock - (CASE WHEN OLD.min_stock >= OLD.current_stock THEN 1 ELSE 0 END), "
    "inventory_value = inventory_value - IFNULL(OLD.cost_price * OLD.current_stock, 0) WHERE id = 1;\nEND";
const char* const kChangeCatalogueTotals =
    "CREATE TRIGGER IF NOT EXISTS trg_catalogue_figures_update "
    "AFTER UPDATE OF min_stock, current_stock, cost_price ON products BEGIN\n"
    "UPDATE catalogue_totals SET "
    "low_stock = low_stock - (CASE WHEN OLD.min_stock >= OLD.current_stock THEN 1 ELSE 0 END) "
    "+ (CASE WHEN NEW.min_stock >= NEW.current_stock THEN 1 ELSE 0 END), "
    "inventory_value = inventory_value - IFNULL(OLD.cost_price * OLD.current_stock, 0) "
    "+ IFNULL(NEW.cost_price * NEW.current_stock, 0) WHERE id = 1;\nEND";

const char* const kFillCatalogueTotals =
    "INSERT INTO catalogue_totals (id, products, low_stock, inventory_value) "
    "SELECT 1, count(*), TOTAL(CASE WHEN min_stock >= current_stock THEN 1 ELSE 0 END), "
    "TOTAL(cost_price * current_stock) FROM products";

// The products at or below their minimum with the columns the dashboard lists, so that its
// list reads a few pages of its own instead of every product.
const char* const kLowStockIndex =
    "CREATE INDEX IF NOT EXISTS idx_products_low_stock ON products(id, name, current_stock, min_stock) "
    "WHERE min_stock >= current_stock";

const std::vector<const char*>& catalogueTotals() {
    static const std::vector<const char*> statements{kCatalogueTotals, kAddCatalogueTotals, kRemoveCatalogueTotals,
                                                     kChangeCatalogueTotals, kLowStockIndex};
    return statements;
}

const std::vector<const char*>& keptIndexes() {
    static const std::vector<const char*> names{"idx_sale_items_uncosted", "idx_products_low_stock"};
    return names;
}

// idx_sales_updated_at served a dashboard week that counted sales by updated_at; the week
// counts by created_at now and nothing read it.
const std::vector<const char*>& retiredIndexes() {
    static const std::vector<const char*> names{"idx_sales_updated_at"};
    return names;
}

// The texts the reports find by substring (a sale's id; a product's name and SKU), indexed
// by their three-character pieces under the row's rowid, so that a search of three or more
// characters reads the few rows holding its pieces instead of every row. The index only
// narrows: the searches still test each row with LIKE. A product's texts are kept as a search
// compares them (SearchFold), so the LIKE reads them here too.
const char* const kSaleSearch = "CREATE VIRTUAL TABLE IF NOT EXISTS sale_search USING fts5(id, tokenize = 'trigram')";
const char* const kAddSaleSearch =
    "CREATE TRIGGER IF NOT EXISTS trg_sale_search_insert AFTER INSERT ON sales BEGIN\n"
    "INSERT OR REPLACE INTO sale_search (rowid, id) VALUES (NEW.rowid, NEW.id);\nEND";
const char* const kChangeSaleSearch =
    "CREATE TRIGGER IF NOT EXISTS trg_sale_search_update AFTER UPDATE OF id ON sales BEGIN\n"
    "DELETE FROM sale_search WHERE rowid = OLD.rowid;\n"
    "INSERT OR REPLACE INTO sale_search (rowid, id) VALUES (NEW.rowid, NEW.id);\nEND";
const char* const kRemoveSaleSearch =
    "CREATE TRIGGER IF NOT EXISTS trg_sale_search_delete AFTER DELETE ON sales BEGIN\n"
    "DELETE FROM sale_search WHERE rowid = OLD.rowid;\nEND";
const char* const kProductSearch =
    "CREATE VIRTUAL TABLE IF NOT EXISTS product_search USING fts5(name, sku, tokenize = 'trigram')";

// The product's name and SKU as a search compares them.
std::string productSearchRow(const std::string& row) {
    return "INSERT OR REPLACE INTO product_search (rowid, name, sku) VALUES (" + row + ".rowid, " +
           folded(row + ".name") + ", " + folded(row + ".sku") + ");\n";
}

const std::vector<const char*>& searchIndexes() {
    static const std::vector<std::string> texts{
        kSaleSearch, kAddSaleSearch, kChangeSaleSearch, kRemoveSaleSearch, kProductSearch,
        "CREATE TRIGGER IF NOT EXISTS trg_product_search_insert AFTER INSERT ON products BEGIN\n" +
            productSearchRow("NEW") + "END",
        "CREATE TRIGGER IF NOT EXISTS trg_product_search_update AFTER UPDATE OF name, sku ON products BEGIN\n"
        "DELETE FROM product_search WHERE rowid = OLD.rowid;\n" +
            productSearchRow("NEW") + "END",
        "CREATE TRIGGER IF NOT EXISTS trg_product_search_delete AFTER DELETE ON products BEGIN\n"
        "DELETE FROM product_search WHERE rowid = OLD.rowid;\nEND",
    };
    static const std::vector<const char*> statements = pointers(texts);
    return statements;
}

const std::vector<const char*>& fillSearchIndexes() {
    static const std::string productSearchFill = "INSERT INTO product_search (rowid, name, sku) SELECT rowid, " +
                                                 folded("name") + ", " + folded("sku") + " FROM products";
    static const std::vector<const char*> statements{
        "INSERT INTO sale_search (rowid, id) SELECT rowid, id FROM sales",
        productSearchFill.c_str(),
    };
    return statements;
}

const std::vector<const char*>& searchIndexTables() {
    static const std::vector<const char*> tables{"sale_search", "product_search"};
    return tables;
}

const std::vector<const char*>& keptTotalsTables() {
    static const std::vector<const char*> tables{"product_sales_totals", "sale_line_figures",  "sale_profit_figures",
                                                 "sales_day_totals",     "sales_day_uncosted", "stock_day_totals",
                                                 "catalogue_totals",     "sale_history_rows",  "product_day_movements"};
    return tables;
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
        for (const char* s : salePayments()) all.push_back(s);
        for (const char* s : saleRefunds()) all.push_back(s);
        for (const char* s : shifts()) all.push_back(s);
        for (const char* s : tillTables()) all.push_back(s);
        all.push_back(kSalesTillIndex);
        for (const char* s : stockTakes()) all.push_back(s);
        for (const char* s : purchaseOrders()) all.push_back(s);
        for (const char* s : purchaseOrderIndexes()) all.push_back(s);
        for (const char* s : closedShiftGuards()) all.push_back(s);
        for (const char* s : heldCarts()) all.push_back(s);
        return all;
    }();
    return statements;
}

}  // namespace Schema
// clang-format on
