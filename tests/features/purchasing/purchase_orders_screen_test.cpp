#include "features/purchasing/presentation/screens/purchase_orders_screen.h"
#include "core/admin_auth/admin_protected_value.h"
#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/documents/report_export_service.h"
#include "core/localization/localization.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/screen_scale.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/purchasing/data/datasources/purchase_order_datasource.h"
#include "features/purchasing/data/datasources/reorder_datasource.h"
#include "features/purchasing/presentation/screens/reorder_screen.h"
#include "features/purchasing/presentation/widgets/supplier_orders_card.h"
#include "features/stock_receipts/data/datasources/stock_entry_datasource.h"
#include "features/stock_receipts/presentation/screens/new_stock_entry_screen.h"
#include "features/stock_receipts/presentation/widgets/entry_line_row.h"
#include "features/suppliers/data/datasources/supplier_local_datasource.h"
#include "support/screenshots.h"
#include "support/test_admin_lock.h"
#include "support/test_database.h"
#include "support/test_env.h"
#include "support/tool_output.h"
#include "support/xlsx_cells.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace purchasing;

namespace {

// A shop with two suppliers, the products they supplied last and the administrator
// password set; the page in a shown window under the application's root navigator.
class PurchaseOrdersPage : public ::testing::Test {
protected:
    PurchaseOrdersPage() {
        db.exec("INSERT INTO categories (id, name) VALUES (1, 'Groceries'); INSERT INTO units (id, name, symbol) "
                "VALUES (1, 'Piece', 'pc'); INSERT INTO suppliers (id, company_name) VALUES ('nile', 'Nile Foods'), "
                "('delta', 'Delta Trading');"
                "INSERT INTO products (id, name, sku, category_id, unit_id, cost_price, selling_price, min_stock, "
                "current_stock) VALUES ('tea', 'Green tea', 'SKU-TEA', 1, 1, 2.25, 5, 10, 3), "
                "('rice', 'Basmati rice', 'SKU-RICE', 1, 1, 6.5, 9, 5, 1), "
                "('oil', 'Olive oil', 'SKU-OIL', 1, 1, 8, 12, 4, 0);"
                "INSERT INTO stock_entries (id, supplier_id, receipt_date) VALUES "
                "('old1', 'nile', '2026-01-01 10:00:00'), ('old2', 'delta', '2026-01-02 10:00:00');"
                "INSERT INTO stock_entry_items (id, stock_entry_id, product_id, quantity, cost_price, total) VALUES "
                "('o1', 'old1', 'tea', 1, 2.25, 2.25), ('o2', 'old1', 'rice', 1, 6.5, 6.5), "
                "('o3', 'old2', 'oil', 1, 8, 8)");
        auto& sl = serviceLocator();
        sl.reset();
        sl.registerInstance<PurchaseOrderDatasource>(orders);
        sl.registerInstance<ReorderDatasource>(std::make_shared<ReorderDatasource>(db.shared()));
        sl.registerInstance<StockEntryDatasource>(receipts);
        sl.registerInstance<SupplierLocalDatasource>(std::make_shared<SupplierLocalDatasource>(db.shared()));
        sl.registerInstance<ProductLocalDatasource>(std::make_shared<ProductLocalDatasource>(db.shared()));
        adminLock.install();
    }
    ~PurchaseOrdersPage() override {
        rootNavigatorKey().replaceAll(new QWidget());
        window.reset();
        TestEnv::flushEvents();
        serviceLocator().reset();
        Localization::instance().setLocale(QStringLiteral("en"));
    }

    // The page (or another) under the root navigator in a shown window.
    template <typename Page>
    Page* show(QSize size = QSize(1400, 800)) {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* stack = new QStackedWidget(window.get());
        layout->addWidget(stack);
        rootNavigatorKey().attach(stack);
        auto* root = new QWidget;
        auto* rootLayout = new QVBoxLayout(root);
        rootLayout->setContentsMargins(0, 0, 0, 0);
        auto* page = new Page(root);
        rootLayout->addWidget(page);
        rootNavigatorKey().replaceAll(root);
        window->resize(size);
        window->show();
        QApplication::setActiveWindow(window.get());
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(window.get());
        TestEnv::flushEvents();
        return page;
    }
    PurchaseOrdersScreen* openPage(QSize size = QSize(1400, 800)) {
        page = show<PurchaseOrdersScreen>(size);
        TestEnv::waitUntil([this] { return page->cubit()->state().status == OrdersStatus::ready; });
        TestEnv::waitUntil([this] { return page->supplierFilter()->count() == 3; });
        TestEnv::flushEvents();
        return page;
    }
    QStringList column(QTableWidget* table, int c) const {
        QStringList texts;
        for (int r = 0; r < table->rowCount(); ++r)
            texts << (table->item(r, c) ? table->item(r, c)->text() : QString());
        return texts;
    }
    void click(AppButton* button) {
        ASSERT_TRUE(button->isVisibleTo(window.get()));
        QTest::mouseClick(button, Qt::LeftButton);
        TestEnv::flushEvents();
    }
    // Opens the list's row with Enter and waits for the order.
    void openRow(int row) {
        QTableWidget* table = page->ordersTable();
        table->setFocus();
        table->setCurrentCell(row, 0);
        QTest::keyClick(table, Qt::Key_Return);
        ASSERT_TRUE(TestEnv::waitFor([this] { return page->cubit()->state().current.has_value(); }));
        TestEnv::flushEvents();
    }
    NewStockEntryScreen* form() const { return qobject_cast<NewStockEntryScreen*>(rootNavigatorKey().currentPage()); }

    TestDatabase db;
    std::shared_ptr<PurchaseOrderDatasource> orders = std::make_shared<PurchaseOrderDatasource>(db.shared());
    std::shared_ptr<StockEntryDatasource> receipts = std::make_shared<StockEntryDatasource>(db.shared());
    TestAdminLock adminLock;
    std::unique_ptr<QWidget> window;
    PurchaseOrdersScreen* page = nullptr;
};

}  // namespace

// The suggestions make one draft per supplier; the draft is opened, changed in the editor,
// sent, received in two parts through the receipt form (its quantities changed there), and
// the order then shows what came and what is still open; the supplier's details list it.
TEST_F(PurchaseOrdersPage, FromTheSuggestionsToADraftSentAndReceivedInTwoParts) {
    auto* reorder = show<ReorderScreen>();
    ASSERT_TRUE(TestEnv::waitFor([reorder] { return reorder->table()->rowCount() == 5; }));
    click(reorder->draftsButton());
    ASSERT_TRUE(TestEnv::waitFor([this] { return db.count("purchase_orders") == 2; }));
    EXPECT_EQ(db.scalar("SELECT group_concat(number, ' ') FROM purchase_orders"), "T1-000001 T1-000002");

    openPage();
    EXPECT_EQ(column(page->ordersTable(), 1), (QStringList{"Nile Foods", "Delta Trading"}));
    EXPECT_EQ(column(page->ordersTable(), 3), (QStringList{"Draft", "Draft"}));
    page->supplierFilter()->setCurrentIndex(page->supplierFilter()->findText(QStringLiteral("Nile Foods")));
    ASSERT_TRUE(TestEnv::waitFor([this] { return page->ordersTable()->rowCount() == 1; }));
    openRow(0);
    EXPECT_EQ(page->page(), 1);
    EXPECT_EQ(column(page->linesTable(), 0), (QStringList{"Basmati rice", "Green tea"}));
    EXPECT_EQ(column(page->linesTable(), 2), (QStringList{"4", "7"}));
    EXPECT_FALSE(page->receiveButton()->isVisibleTo(window.get()));

    // The editor: tea to 12 units.
    click(page->editButton());
    ASSERT_EQ(page->page(), 2);
    ASSERT_EQ(page->editorLines()->rowCount(), 2);
    auto* teaQuantity = qobject_cast<QSpinBox*>(page->editorLines()->cellWidget(1, 2));
    ASSERT_NE(teaQuantity, nullptr);
    teaQuantity->selectAll();
    QTest::keyClicks(teaQuantity, QStringLiteral("12"));
    TestEnv::flushEvents();
    click(page->saveButton());
    ASSERT_TRUE(TestEnv::waitFor([this] {
        return page->page() == 1 && page->cubit()->state().current &&
               page->cubit()->state().current->lines.value(1).quantity == 12;
    }));
    click(page->sendButton());
    ASSERT_TRUE(TestEnv::waitFor([this] {
        return page->cubit()->state().current && page->cubit()->state().current->status == OrderStatus::sent;
    }));
    TestEnv::flushEvents();

    // First part: the form holds the open lines; 8 of the 12 teas and every rice arrive.
    click(page->receiveButton());
    ASSERT_TRUE(TestEnv::waitFor([this] { return form() != nullptr; }));
    NewStockEntryScreen* receipt = form();
    ASSERT_EQ(receipt->lines().size(), 2);
    EXPECT_EQ(receipt->supplier()->companyName.value_or(QString()), QStringLiteral("Nile Foods"));
    EXPECT_EQ(receipt->lines()[1].quantity, 12);
    EXPECT_EQ(receipt->lines()[1].costPrice, 2.25);
    auto* quantity = receipt->rows()[1]->quantityField()->findChild<QLineEdit*>();
    ASSERT_NE(quantity, nullptr);
    quantity->selectAll();
    QTest::keyClicks(quantity, QStringLiteral("8"));
    TestEnv::flushEvents();
    QTest::mouseClick(receipt->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(TestEnv::waitFor([this] {
        return form() == nullptr && page->cubit()->state().current &&
               page->cubit()->state().current->stage() == OrderStage::partlyReceived;
    }));
    TestEnv::flushEvents();
    EXPECT_EQ(column(page->linesTable(), 5), (QStringList{"4", "8"}));
    EXPECT_EQ(column(page->linesTable(), 6), (QStringList{"0", "4"}));

    // Second part: only the four open teas are offered.
    click(page->receiveButton());
    ASSERT_TRUE(TestEnv::waitFor([this] { return form() != nullptr; }));
    ASSERT_EQ(form()->lines().size(), 1);
    EXPECT_EQ(form()->lines()[0].quantity, 4);
    QTest::mouseClick(form()->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(TestEnv::waitFor([this] {
        return form() == nullptr && page->cubit()->state().current &&
               page->cubit()->state().current->stage() == OrderStage::received;
    }));
    TestEnv::flushEvents();
    EXPECT_EQ(column(page->linesTable(), 6), (QStringList{"0", "0"}));
    EXPECT_FALSE(page->receiveButton()->isVisibleTo(window.get()));
    EXPECT_EQ(db.scalar("SELECT current_stock FROM products WHERE id = 'tea'"), "15.0");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM stock_entries WHERE purchase_order_id IS NOT NULL"), "2");

    // The list filters by status; the supplier's details list the order.
    click(page->backButton());
    EXPECT_EQ(page->page(), 0);
    page->supplierFilter()->setCurrentIndex(0);
    page->stageFilter()->setCurrentIndex(page->stageFilter()->findText(QStringLiteral("Received")));
    ASSERT_TRUE(TestEnv::waitFor([this] { return page->ordersTable()->rowCount() == 1; }));
    EXPECT_EQ(column(page->ordersTable(), 0), QStringList{"T1-000002"});
    page->stageFilter()->setCurrentIndex(page->stageFilter()->findText(QStringLiteral("Draft")));
    ASSERT_TRUE(TestEnv::waitFor([this] { return column(page->ordersTable(), 0) == QStringList{"T1-000001"}; }));

    SupplierOrdersCard card(orders, QStringLiteral("nile"));
    ASSERT_TRUE(TestEnv::waitFor([&card] { return !card.rowTexts().isEmpty(); }));
    ASSERT_EQ(card.rowTexts().size(), 1);
    EXPECT_TRUE(card.rowTexts().first().startsWith(QStringLiteral("T1-000002 · ")))
        << card.rowTexts().first().toStdString();
    EXPECT_TRUE(card.rowTexts().first().contains(QStringLiteral("Received")));
}

// A new order by hand: the supplier is required, a product is added through the search with
// its latest receipt's cost, and a refusal says why.
TEST_F(PurchaseOrdersPage, AnOrderByHandNeedsItsSupplierAndLines) {
    openPage();
    click(page->newButton());
    ASSERT_EQ(page->page(), 2);
    click(page->saveButton());
    EXPECT_EQ(db.count("purchase_orders"), 0);
    page->editorSupplier()->setCurrentIndex(page->editorSupplier()->findText(QStringLiteral("Delta Trading")));
    click(page->saveButton());
    EXPECT_EQ(db.count("purchase_orders"), 0);
    TestEnv::wait(
        page->addProduct(QStringLiteral("oil"), QStringLiteral("Olive oil"), QStringLiteral("SKU-OIL"), 1, 3));
    ASSERT_EQ(page->editorLines()->rowCount(), 1);
    EXPECT_EQ(page->editorLines()->item(0, 0)->text(), QStringLiteral("Olive oil"));
    QTest::keyClicks(page->noteField(), QStringLiteral("Call first"));
    click(page->saveButton());
    ASSERT_TRUE(TestEnv::waitFor([this] { return page->page() == 1 && page->cubit()->state().current.has_value(); }));
    EXPECT_EQ(db.scalar("SELECT number || ' ' || supplier_id || ' ' || status || ' ' || note FROM purchase_orders"),
              "T1-000001 delta draft Call first");
    EXPECT_EQ(db.scalar("SELECT product_id || 'x' || quantity || '@' || expected_cost FROM purchase_order_lines"),
              "oilx3.0@8.0");
}

// An order changed from another till while it was open here: sending it is refused, and the
// person reads why in their language.
TEST_F(PurchaseOrdersPage, SendingAnOrderChangedElsewhereSaysWhy) {
    const struct {
        const char* what;
        const char* change;  // run on the order, by id, once it is open here
        const char* shown;
    } cases[] = {
        {"sent from another till", "UPDATE purchase_orders SET status = 'sent' WHERE id = ?",
         "purchaseOrders.errors.notDraft"},
        {"deleted from another till", "DELETE FROM purchase_orders WHERE id = ?", "purchaseOrders.errors.noSuchOrder"},
    };
    openPage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto made = TestEnv::wait(
            orders->createDrafts({OrderInput{QStringLiteral("nile"), {}, {{QStringLiteral("tea"), 2, 2.25}}}}));
        ASSERT_TRUE(made.isSuccess());
        const QString id = made.data().first();
        page->openOrder(id);
        ASSERT_TRUE(TestEnv::waitFor([&] {
            const auto& current = page->cubit()->state().current;
            return current && current->id == id;
        }));
        TestEnv::flushEvents();
        std::string change = c.change;
        change.replace(change.find('?'), 1, "'" + id.toStdString() + "'");
        db.exec(change);
        click(page->sendButton());
        EXPECT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == trKey(c.shown); }))
            << TestEnv::lastMessage(window.get()).toStdString();
        EXPECT_EQ(db.scalar("SELECT count(*) FROM purchase_orders WHERE status = 'draft'"), "0");
    }
}

namespace {

class PurchaseOrderDocumentsTest : public PurchaseOrdersPage {
protected:
    void SetUp() override {
        ReportExportService::setLocationChooser([this](const QString& name, const QString&) {
            suggested = name;
            return std::optional<QString>(out.filePath(name));
        });
    }
    void TearDown() override { ReportExportService::setLocationChooser({}); }
    QString deliver(int choice) {
        suggested.clear();
        auto task = page->deliverOrder(choice);
        if (!AdminProtection::revealed()) TestAdminLock::answer(true);
        EXPECT_TRUE(TestEnv::wait(std::move(task)));
        return out.filePath(suggested);
    }

    QTemporaryDir out;
    QString suggested;
};

}  // namespace

// The order for the supplier on paper and as a workbook, with what was received once a
// receipt came; numbers as numbers.
TEST_F(PurchaseOrderDocumentsTest, TheOrderReadsBackInBothLanguages) {
    const QStringList ids =
        TestEnv::wait(
            orders->createDrafts({OrderInput{QStringLiteral("nile"),
                                             QStringLiteral("Deliver before noon"),
                                             {{QStringLiteral("rice"), 4, 6.5}, {QStringLiteral("tea"), 12, 2.25}}}}))
            .data();
    ASSERT_EQ(ids.size(), 1);
    ASSERT_TRUE(TestEnv::wait(orders->markSent(ids.first())).isSuccess());
    StockEntryModel part;
    part.id = QStringLiteral("r1");
    part.supplier = SupplierRef{QStringLiteral("nile"), QStringLiteral("Nile Foods")};
    part.receiptDate = QDateTime::currentDateTime();
    part.purchaseOrderId = ids.first();
    part.lines.append(
        StockEntryLineModel{QStringLiteral("l1"), ProductRef{QStringLiteral("tea"), {}, {}}, {}, {}, {}, 5, 2.25});
    ASSERT_TRUE(TestEnv::wait(receipts->insertEntry(part)).isSuccess());
    for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(locale.toStdString());
        Localization::instance().setLocale(locale);
        openPage();
        openRow(0);
        const QString pdf = runTool("pdftotext", {deliver(1), "-"});
        EXPECT_FALSE(pdf.isEmpty());
        for (const QString& text :
             {QStringLiteral("T1-000001"), QStringLiteral("Nile Foods"), QStringLiteral("Basmati rice"),
              QStringLiteral("Green tea"), QStringLiteral("SKU-TEA"), QStringLiteral("27.00"),
              QStringLiteral("Deliver before noon"), trKey(QStringLiteral("purchaseOrders.supplier")),
              trKey(QStringLiteral("purchaseOrders.columns.open"))})
            EXPECT_TRUE(pdf.contains(text)) << text.toStdString();
        if (locale == QLatin1String("en")) {
            EXPECT_TRUE(pdf.contains(QStringLiteral("Purchase order T1-000001")));
        }

        const XlsxSheet sheet = readXlsxSheet(deliver(2));
        EXPECT_EQ(sheet.rightToLeft, locale == QLatin1String("ar"));
        EXPECT_EQ(sheet.text("A1"), trKey(QStringLiteral("purchaseOrders.columns.product")));
        EXPECT_EQ(sheet.text("G1"), trKey(QStringLiteral("purchaseOrders.columns.open")));
        EXPECT_EQ(sheet.text("A3"), QStringLiteral("Green tea"));
        const std::pair<const char*, double> cells[] = {{"C2", 4},  {"D2", 6.5},  {"E2", 26}, {"F2", 0}, {"G2", 4},
                                                        {"C3", 12}, {"D3", 2.25}, {"E3", 27}, {"F3", 5}, {"G3", 7}};
        for (const auto& [ref, value] : cells) {
            EXPECT_TRUE(sheet.at(QString::fromLatin1(ref)).number) << ref;
            EXPECT_EQ(sheet.at(QString::fromLatin1(ref)).value, value) << ref;
        }
        window.reset();
        TestEnv::flushEvents();
    }
}

TEST_F(PurchaseOrdersPage, Screenshots) {
    const QString dir = Screenshots::directory();
    if (dir.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    const QStringList ids =
        TestEnv::wait(
            orders->createDrafts(
                {OrderInput{
                     QStringLiteral("nile"), {}, {{QStringLiteral("rice"), 4, 6.5}, {QStringLiteral("tea"), 12, 2.25}}},
                 OrderInput{QStringLiteral("delta"), {}, {{QStringLiteral("oil"), 6, 8}}}}))
            .data();
    ASSERT_EQ(ids.size(), 2);
    ASSERT_TRUE(TestEnv::wait(orders->markSent(ids.first())).isSuccess());
    StockEntryModel part;
    part.id = QStringLiteral("r1");
    part.supplier = SupplierRef{QStringLiteral("nile"), QStringLiteral("Nile Foods")};
    part.receiptDate = QDateTime::currentDateTime();
    part.purchaseOrderId = ids.first();
    part.lines.append(
        StockEntryLineModel{QStringLiteral("l1"), ProductRef{QStringLiteral("tea"), {}, {}}, {}, {}, {}, 5, 2.25});
    ASSERT_TRUE(TestEnv::wait(receipts->insertEntry(part)).isSuccess());
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            const QSize size(1400, 800);
            ScreenScale::instance().setWindowSize(size);
            openPage(size);
            if (locale == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
            TestEnv::waitForAnimations();
            ASSERT_TRUE(Screenshots::save(window.get(), dir, "purchase_orders_list", dark, locale, size));
            openRow(1);
            TestEnv::waitForAnimations();
            ASSERT_TRUE(Screenshots::save(window.get(), dir, "purchase_order", dark, locale, size));
            click(page->backButton());
            openRow(0);
            click(page->editButton());
            TestEnv::waitForAnimations();
            ASSERT_TRUE(Screenshots::save(window.get(), dir, "purchase_order_editor", dark, locale, size));
            rootNavigatorKey().replaceAll(new QWidget());
            window.reset();
            TestEnv::flushEvents();
        }
    }
    Screenshots::restoreDefaults();
}
