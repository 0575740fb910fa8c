#include "receipts_fixture.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/documents/report_export_service.h"
#include "core/documents/report_print_service.h"
#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/navigation/app_navigator.h"
#include "core/navigation/home_cubit.h"
#include "core/navigation/label_requests.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "features/product/presentation/widgets/product_selector.h"
#include "features/stock_receipts/presentation/cubit/stock_entry_cubit.h"
#include "features/stock_receipts/presentation/screens/new_stock_entry_screen.h"
#include "features/stock_receipts/presentation/screens/stock_entry_screen.h"
#include "features/stock_receipts/presentation/sections/stock_entry_detail_content.h"
#include "features/stock_receipts/presentation/sections/stock_entry_details.h"
#include "features/stock_receipts/presentation/widgets/entry_line_row.h"
#include "features/stock_receipts/presentation/widgets/receipt_product_search.h"
#include "features/stock_receipts/presentation/widgets/stock_entry_filter_bar.h"
#include "features/stock_receipts/presentation/widgets/stock_entry_kpi_row.h"
#include "features/stock_receipts/presentation/widgets/stock_entry_table.h"
#include "features/stock_receipts/presentation/widgets/supplier_dropdown.h"
#include "support/test_env.h"
#include "support/typed_text.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

class ReceiptsPage : public ReceiptsFixture {
protected:
    void TearDown() override {
        rootNavigatorKey().replaceAll(new QWidget());
        window.reset();
        TestEnv::flushEvents();
    }
    void seed() {
        ASSERT_TRUE(TestEnv::wait(datasource->insertEntry(receipt("r1", "s1", {line("a", "Q", 2, 1.5)}))).isSuccess());
        ASSERT_TRUE(TestEnv::wait(datasource->insertEntry(receipt("r2", "s2", {line("b", "P", 4, 2.0)},
                                                                  QDateTime(QDate(2025, 3, 6), QTime(8, 0)))))
                        .isSuccess());
    }
    StockEntryScreen* open(int width = 1400, std::shared_ptr<HomeCubit> home = std::make_shared<HomeCubit>(),
                           bool waitForList = true) {
        home_ = home;
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* stack = new QStackedWidget(window.get());
        layout->addWidget(stack);
        rootNavigatorKey().attach(stack);
        auto* root = new QWidget;
        auto* rootLayout = new QVBoxLayout(root);
        rootLayout->setContentsMargins(0, 0, 0, 0);
        screen = new StockEntryScreen(home, root);
        rootLayout->addWidget(screen);
        rootNavigatorKey().replaceAll(root);
        window->resize(width, 800);
        window->show();
        if (waitForList)
            TestEnv::waitUntil([this] { return screen->cubit()->state().loadStatus == StockEntryLoadStatus::success; });
        TestEnv::flushEvents();
        return screen;
    }
    NewStockEntryScreen* form() const { return qobject_cast<NewStockEntryScreen*>(rootNavigatorKey().currentPage()); }
    QStringList snackTexts() const {
        QStringList texts;
        if (QWidget* current = AppSnackBar::current(window.get()))
            for (auto* label : current->findChildren<AppLabel*>()) texts << label->text();
        return texts;
    }
    int snackCount() const { return (AppSnackBar::current(window.get()) ? 1 : 0) + AppSnackBar::queued(window.get()); }
    template <typename T>
    T* shownDialog() const {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<T*>(top); d && d->isVisible()) return d;
        for (T* d : window->findChildren<T*>())
            if (d->isVisible()) return d;
        return nullptr;
    }
    // Waits for the dialog an action opens.
    template <typename T>
    T* visibleDialog() const {
        TestEnv::waitUntil([&] { return shownDialog<T>() != nullptr; });
        return shownDialog<T>();
    }
    void answerPassword() {
        auto* dialog = visibleDialog<AdminPasswordDialog>();
        ASSERT_NE(dialog, nullptr);
        QLineEdit* edit = dialog->passwordField()->findChild<QLineEdit*>();
        edit->setText(QString::fromLatin1(kAdminPassword));
        QTest::keyClick(edit, Qt::Key_Return);
        // the password is checked off the UI thread: wait for the dialog to go
        QPointer<AdminPasswordDialog> alive(dialog);
        TestEnv::waitUntil([&] { return !alive || !alive->isVisible(); });
        TestEnv::flushEvents();
    }

    std::unique_ptr<QWidget> window;
    std::shared_ptr<HomeCubit> home_;
    StockEntryScreen* screen = nullptr;
};

TEST_F(ReceiptsPage, RestockFromTheDashboardRecordsOnce) {
    // The catalogue reads products with a SKU, as the product form stores them.
    db.exec("UPDATE products SET sku = 'SKU-Q' WHERE id = 'Q'");
    auto home = std::make_shared<HomeCubit>();
    home->restock(ProductRef{QStringLiteral("P"), QStringLiteral("Pears"), std::nullopt});
    open(1400, home);
    EXPECT_EQ(home->state().action, PageAction::none);
    NewStockEntryScreen* page = form();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->lines().size(), 1);
    EXPECT_EQ(page->lines()[0].product.productId, "P");
    EXPECT_EQ(page->rows()[0]->quantityField()->text(), "1");
    // The line starts with the product's current cost once the row's catalogue has it.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return page->rows()[0]->costField()->text() == "1.00"; }));
    EXPECT_DOUBLE_EQ(page->lines()[0].costPrice, 1.0);
    EXPECT_EQ(page->rows()[0]->totalText(), CurrencyFormatter::format(1.0));
    EXPECT_EQ(page->titleLabel()->text(), trKey("stockReceipts.form.newTitle"));
    TestEnv::waitUntil([&] { return !page->receiptId().isEmpty(); });
    EXPECT_TRUE(page->idBadge()->isVisible());

    page->saveButton()->click();
    TestEnv::flushEvents();
    EXPECT_EQ(snackTexts(), QStringList{trKey("stockReceipts.form.supplierRequired")});
    EXPECT_EQ(form(), page);
    EXPECT_EQ(db.count("stock_entries"), 0);

    page->setSupplier(SupplierRef{QStringLiteral("s1"), QStringLiteral("Nile Foods")});
    page->saveButton()->click();
    TestEnv::waitUntil([&] { return form() == nullptr; });
    EXPECT_EQ(form(), nullptr);
    EXPECT_DOUBLE_EQ(stock("P"), 1);
    EXPECT_DOUBLE_EQ(cost("P"), 1.0);  // the current cost, never 0
    EXPECT_EQ(db.count("stock_entries"), 1);
    // The page says the receipt was saved.
    EXPECT_TRUE(TestEnv::waitUntil([&] { return snackTexts() == QStringList{trKey("stockReceipts.receiptSaved")}; }));
    TestEnv::waitUntil([&] { return screen->cubit()->state().entries.size() == 1; });
    EXPECT_EQ(screen->content(), StockEntryScreen::Content::table);

    // leaving and coming back does not open the form again
    rootNavigatorKey().replaceAll(new QWidget());
    open(1400, home);
    TestEnv::flushEvents();
    EXPECT_EQ(form(), nullptr);
}

TEST_F(ReceiptsPage, AFailedSaveIsToldOnceAndTheFormStays) {
    open();
    EXPECT_EQ(screen->content(), StockEntryScreen::Content::empty);
    screen->emptyState()->findChild<AppButton*>()->click();
    TestEnv::flushEvents();
    NewStockEntryScreen* page = form();
    ASSERT_NE(page, nullptr);
    page->saveButton()->click();
    TestEnv::flushEvents();
    EXPECT_EQ(snackTexts(), QStringList{trKey("stockReceipts.form.addAtLeastOneLine")});

    page->addEmptyLine();
    page->addEmptyLine();
    page->addEmptyLine();
    page->rows()[0]->pickProduct(ProductRef{QStringLiteral("P"), QStringLiteral("Pears"), QStringLiteral("SKU-P")});
    page->rows()[1]->pickProduct(ProductRef{QStringLiteral("Q"), QStringLiteral("Quinces"), std::nullopt});
    page->rows()[2]->pickProduct(ProductRef{QStringLiteral("P"), QStringLiteral("Pears"), QStringLiteral("SKU-P")});
    page->rows()[0]->costField()->setText(QStringLiteral("2"));
    page->rows()[1]->quantityField()->setText(QStringLiteral("3"));
    page->rows()[1]->costField()->setText(QStringLiteral("1.5"));
    page->rows()[2]->quantityField()->setText(QStringLiteral("7"));
    page->rows()[2]->costField()->setText(QStringLiteral("0"));  // an explicit 0 is a cost
    EXPECT_EQ(page->totalItems(), 11);
    page->removeLine(1);
    TestEnv::flushEvents();
    ASSERT_EQ(page->rows().size(), 2);
    EXPECT_EQ(page->rows()[1]->quantityField()->text(), "7");
    EXPECT_EQ(page->lines()[1].quantity, 7);
    EXPECT_EQ(page->totalItems(), 8);
    EXPECT_DOUBLE_EQ(page->subtotal(), 2.0);

    // a supplier the database does not hold: refused, told once, nothing lost
    page->setSupplier(SupplierRef{QStringLiteral("gone"), QStringLiteral("Gone Ltd")});
    ASSERT_TRUE(TestEnv::waitUntil([&] { return snackCount() == 0; }));  // the first message goes
    page->saveButton()->click();
    // the refusal may wait in the queue while the first message fades out
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !snackTexts().isEmpty(); }));
    TestEnv::flushEvents();
    EXPECT_EQ(snackCount(), 1);
    ASSERT_FALSE(snackTexts().isEmpty());
    EXPECT_TRUE(snackTexts().first().contains("FOREIGN KEY")) << snackTexts().first().toStdString();
    EXPECT_EQ(form(), page);
    EXPECT_FALSE(page->isSaving());
    EXPECT_EQ(page->lines().size(), 2);
    EXPECT_EQ(db.count("stock_entries"), 0);
    EXPECT_DOUBLE_EQ(stock("P"), 0);

    page->cancelButton()->click();
    TestEnv::flushEvents();
    EXPECT_EQ(form(), nullptr);
}

TEST_F(ReceiptsPage, ABlankOrUnreadableCostIsAnErrorOnItsLine) {
    open();
    auto opened = screen->openNewEntry();
    TestEnv::flushEvents();
    NewStockEntryScreen* page = form();
    ASSERT_NE(page, nullptr);
    page->setSupplier(SupplierRef{QStringLiteral("s1"), QStringLiteral("Nile Foods")});
    page->addEmptyLine();
    page->addEmptyLine();
    page->rows()[0]->pickProduct(ProductRef{QStringLiteral("Q"), QStringLiteral("Quinces"), std::nullopt});
    page->rows()[1]->pickProduct(ProductRef{QStringLiteral("P"), QStringLiteral("Pears"), QStringLiteral("SKU-P")});
    // each line starts with its product's cost once its catalogue is read
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        return page->rows()[0]->costField()->text() == "1.50" && page->rows()[1]->costField()->text() == "1.00";
    }));
    page->rows()[0]->costField()->setText(QStringLiteral("2.5"));
    page->rows()[1]->costField()->setText(QString());
    EXPECT_TRUE(page->rows()[1]->costField()->field()->errorText().isEmpty());  // not before a save

    struct Case {
        const char* cost;
        const char* quantity;
        QString costError;
        QString quantityError;
    };
    const Case refused[] = {
        {"", "1", trKey("errors.required_field"), {}},
        {"2..5", "1", trKey("numberInput.invalid"), {}},
        {".", "1", trKey("numberInput.invalid"), {}},
        {"1000000000", "1", trKey("numberInput.tooLarge"), {}},
        {"3", "99999999999", {}, trKey("numberInput.tooLarge")},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.cost);
        EntryLineRow* row = page->rows()[1];
        QLineEdit* cost = row->costField()->field()->lineEdit();
        cost->clear();
        QTest::keyClicks(cost, QString::fromLatin1(c.cost));
        row->quantityField()->setText(QString::fromLatin1(c.quantity));
        page->saveButton()->click();
        EXPECT_TRUE(TestEnv::waitUntil(
            [&] { return snackTexts() == QStringList{trKey("stockReceipts.form.lineInputErrors")}; }));
        EXPECT_EQ(row->costField()->field()->errorText(), c.costError);
        EXPECT_EQ(row->quantityField()->field()->errorText(), c.quantityError);
        EXPECT_TRUE(page->rows()[0]->costField()->field()->errorText().isEmpty());
        EXPECT_EQ(form(), page);
        EXPECT_EQ(db.count("stock_entries"), 0);
    }
    // Once marked, a line follows its edits: an explicit 0 is a cost and clears the mark.
    page->rows()[1]->quantityField()->setText(QStringLiteral("4"));
    page->rows()[1]->costField()->setText(QStringLiteral("0"));
    EXPECT_TRUE(page->rows()[1]->costField()->field()->errorText().isEmpty());
    EXPECT_TRUE(page->rows()[1]->quantityField()->field()->errorText().isEmpty());
    page->saveButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return form() == nullptr; }));
    EXPECT_DOUBLE_EQ(cost("P"), 0);
    EXPECT_DOUBLE_EQ(stock("P"), 4);
    EXPECT_DOUBLE_EQ(cost("Q"), 2.5);
}

// A scanner needs no click: the form's search holds the keyboard. Each scan counts units on
// its product's line ("N*code" N of them), a new line starting with the product's cost
// price; a code of no product says so and the next scan replaces it.
TEST_F(ReceiptsPage, ScansAddLinesWithTheirLastCostWithoutAClick) {
    db.exec(
        "UPDATE products SET barcode = '6221000000017' WHERE id = 'P'; UPDATE products SET sku = 'SKU-Q' WHERE id = 'Q';"
        "INSERT INTO products (id, name, sku, category_id, unit_id, cost_price, selling_price, current_stock) "
        "VALUES ('R', 'Raisins', 'SKU-R', 1, 1, 3.25, 6.0, 0)");
    open();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), TestEnv::kHungTestMs));
    auto opened = screen->openNewEntry();
    TestEnv::flushEvents();
    NewStockEntryScreen* page = form();
    ASSERT_NE(page, nullptr);
    auto* search = page->productSearch()->search();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return search->itemCount() == 3; }));
    EXPECT_TRUE(search->hasFocus());
    auto shown = [page] {
        QStringList lines;
        for (EntryLineRow* row : page->rows())
            lines << row->quantityField()->text() + QLatin1String(" x ") + row->costField()->text();
        return lines;
    };
    const auto scan = [this](const char* text) {
        TestEnv::scan(window.get(), QString::fromLatin1(text));
        TestEnv::flushEvents();
    };
    scan("6221000000017");
    scan("2*SKU-Q");
    scan("3*6221000000017");
    ASSERT_EQ(page->lines().size(), 2);
    EXPECT_EQ(page->lines()[0].product.productId, "P");
    EXPECT_EQ(page->lines()[1].product.productId, "Q");
    EXPECT_EQ(shown(), (QStringList{"4 x 1.00", "2 x 1.50"}));
    EXPECT_FALSE(search->isViewOpen());
    EXPECT_TRUE(search->hasFocus());

    scan("5*0000");
    EXPECT_TRUE(search->isViewOpen());
    EXPECT_TRUE(search->showsEmptyResults());
    scan("SKU-Q");
    EXPECT_FALSE(search->isViewOpen());
    EXPECT_EQ(shown(), (QStringList{"4 x 1.00", "3 x 1.50"}));

    // A blank line the user added takes the next product.
    page->addEmptyLine();
    search->setFocus();
    scan("SKU-R");
    ASSERT_EQ(page->lines().size(), 3);
    EXPECT_EQ(page->lines()[2].product.productId, "R");
    EXPECT_EQ(shown(), (QStringList{"4 x 1.00", "3 x 1.50", "1 x 3.25"}));

    page->setSupplier(SupplierRef{QStringLiteral("s1"), QStringLiteral("Nile Foods")});
    page->saveButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return form() == nullptr; }));
    EXPECT_DOUBLE_EQ(stock("P"), 4);
    EXPECT_DOUBLE_EQ(stock("Q"), 23);
    EXPECT_DOUBLE_EQ(stock("R"), 1);
    EXPECT_DOUBLE_EQ(cost("P"), 1.0);
    EXPECT_DOUBLE_EQ(cost("R"), 3.25);
}

// A product picked in a line starts it with the product's cost price; a typed cost stays,
// and one filled from a product follows the next pick.
TEST_F(ReceiptsPage, APickedProductStartsItsLineWithItsLastCost) {
    open();
    auto opened = screen->openNewEntry();
    TestEnv::flushEvents();
    NewStockEntryScreen* page = form();
    ASSERT_NE(page, nullptr);
    page->addEmptyLine();
    EntryLineRow* row = page->rows()[0];
    auto pickInRow = [&](const QString& name) {
        auto* dropdown = row->productPicker()->selector()->dropdown();
        ASSERT_TRUE(
            TestEnv::waitUntil([&] { return (dropdown = row->productPicker()->selector()->dropdown()) != nullptr; }));
        dropdown->openView();
        TestEnv::flushEvents();  // the view starts listing every product
        QTest::keyClicks(dropdown->searchInput(), name);
        QTest::keyClick(dropdown->searchInput(), Qt::Key_Return);
        TestEnv::flushEvents();
    };
    pickInRow(QStringLiteral("Pears"));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return row->costField()->text() == "1.00"; }));
    EXPECT_DOUBLE_EQ(page->lines()[0].costPrice, 1.0);
    pickInRow(QStringLiteral("Quinces"));
    EXPECT_TRUE(TestEnv::waitUntil([&] { return row->costField()->text() == "1.50"; }));
    QLineEdit* costEdit = row->costField()->field()->lineEdit();
    costEdit->selectAll();
    QTest::keyClicks(costEdit, QStringLiteral("2.25"));
    pickInRow(QStringLiteral("Pears"));
    TestEnv::flushEvents();
    EXPECT_EQ(row->costField()->text(), "2.25");
    EXPECT_EQ(page->lines()[0].product.productId, "P");
    page->setSupplier(SupplierRef{QStringLiteral("s1"), QStringLiteral("Nile Foods")});
    page->saveButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return form() == nullptr; }));
    EXPECT_DOUBLE_EQ(cost("P"), 2.25);
    EXPECT_DOUBLE_EQ(stock("P"), 1);
}

TEST_F(ReceiptsPage, EditingKeepsAStoredCostOfZero) {
    ASSERT_TRUE(TestEnv::wait(
                    datasource->insertEntry(receipt("r1", "s1", {line("l1", "Q", 5, 0.0), line("l2", "P", 1, 2.125)})))
                    .isSuccess());
    open();
    NewStockEntryScreen page(screen->cubit(), StockEntryMode::edit,
                             TestEnv::wait(datasource->getEntries()).data().first());
    ASSERT_EQ(page.rows().size(), 2);
    QStringList costs;
    for (EntryLineRow* row : page.rows()) costs << row->costField()->text();
    costs.sort();
    // Shown as stored: 0 is a cost, and a third decimal is not rounded away.
    EXPECT_EQ(costs, (QStringList{QStringLiteral("0.00"), QStringLiteral("2.125")}));
    for (EntryLineRow* row : page.rows()) EXPECT_TRUE(row->validate());
}

// Each text typed into a line's inputs stays as typed with the reason it does not read,
// and nothing reaches the database until both read.
TEST_F(ReceiptsPage, LineInputsKeepWhatWasTypedAndStoreOnlyWhatReads) {
    open();
    auto opened = screen->openNewEntry();
    TestEnv::flushEvents();
    NewStockEntryScreen* page = form();
    ASSERT_NE(page, nullptr);
    page->setSupplier(SupplierRef{QStringLiteral("s1"), QStringLiteral("Nile Foods")});
    page->addEmptyLine();
    EntryLineRow* row = page->rows()[0];
    EXPECT_EQ(row->quantityField()->text(), "1");
    row->pickProduct(ProductRef{QStringLiteral("P"), QStringLiteral("Pears"), QStringLiteral("SKU-P")});
    QLineEdit* quantity = row->quantityField()->field()->lineEdit();
    QLineEdit* costEdit = row->costField()->field()->lineEdit();
    auto typeInto = [](QLineEdit* edit, const char* text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromLatin1(text));
    };
    struct Case {
        const char* quantity;
        const char* cost;
        const char* quantityError;  // none: reads
        const char* costError;
    };
    const Case refused[] = {
        {"12.5", "2", "numberInput.notWhole", nullptr}, {"-5", "2", "numberInput.negative", nullptr},
        {"1e3", "2", "numberInput.invalid", nullptr},   {"0x10", "2", "numberInput.invalid", nullptr},
        {"a1b2", "2", "numberInput.invalid", nullptr},  {"3", "-2", nullptr, "numberInput.negative"},
        {"3", "1e3", nullptr, "numberInput.invalid"},   {"3", "3,5", nullptr, "numberInput.invalid"},
        {"3", "0x10", nullptr, "numberInput.invalid"},  {"3", "$4", nullptr, "numberInput.invalid"},
    };
    auto errorOf = [](const char* key) { return key ? trKey(key) : QString(); };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.quantity) + " / " + c.cost);
        typeInto(quantity, c.quantity);
        typeInto(costEdit, c.cost);
        EXPECT_EQ(quantity->text(), QString::fromLatin1(c.quantity));
        EXPECT_EQ(costEdit->text(), QString::fromLatin1(c.cost));
        // told as typed, before any save
        EXPECT_EQ(row->quantityField()->field()->errorText(), errorOf(c.quantityError));
        EXPECT_EQ(row->costField()->field()->errorText(), errorOf(c.costError));
        EXPECT_EQ(page->lines()[0].quantity, c.quantityError ? 0 : 3);
        page->saveButton()->click();
        EXPECT_TRUE(TestEnv::waitUntil(
            [&] { return snackTexts() == QStringList{trKey("stockReceipts.form.lineInputErrors")}; }));
        EXPECT_EQ(quantity->text(), QString::fromLatin1(c.quantity));
        EXPECT_EQ(costEdit->text(), QString::fromLatin1(c.cost));
        EXPECT_EQ(form(), page);
        EXPECT_EQ(db.count("stock_entries"), 0);
        EXPECT_DOUBLE_EQ(stock("P"), 0);
    }
    typeInto(quantity, "12");
    typeInto(costEdit, "2.5");
    EXPECT_TRUE(row->quantityField()->field()->errorText().isEmpty());
    EXPECT_TRUE(row->costField()->field()->errorText().isEmpty());
    EXPECT_EQ(page->lines()[0].quantity, 12);
    EXPECT_DOUBLE_EQ(page->lines()[0].costPrice, 2.5);
    // clearing the product keeps quantity and cost
    row->pickProduct(std::nullopt);
    EXPECT_EQ(page->lines()[0].product.productName, "");
    EXPECT_EQ(page->lines()[0].quantity, 12);
    row->pickProduct(ProductRef{QStringLiteral("P"), QStringLiteral("Pears"), QStringLiteral("SKU-P")});
    page->saveButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return form() == nullptr; }));
    EXPECT_DOUBLE_EQ(stock("P"), 12);
    EXPECT_DOUBLE_EQ(cost("P"), 2.5);
}

// A receipt's whole quantity and its cost keyed under the Arabic layout read as their numbers.
TEST_F(ReceiptsPage, LineInputsTakeTheDigitsOfTheArabicLayout) {
    struct English {
        ~English() { Localization::instance().setLocale(QStringLiteral("en")); }
    } back;
    Localization::instance().setLocale(QStringLiteral("ar"));
    open();
    auto opened = screen->openNewEntry();
    TestEnv::flushEvents();
    NewStockEntryScreen* page = form();
    ASSERT_NE(page, nullptr);
    page->setSupplier(SupplierRef{QStringLiteral("s1"), QStringLiteral("Nile Foods")});
    page->addEmptyLine();
    EntryLineRow* row = page->rows()[0];
    row->pickProduct(ProductRef{QStringLiteral("P"), QStringLiteral("Pears"), QStringLiteral("SKU-P")});
    QLineEdit* quantity = row->quantityField()->field()->lineEdit();
    QLineEdit* costEdit = row->costField()->field()->lineEdit();
    auto typeInto = [](QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        typeText(edit, text);
    };
    struct Case {
        QString quantity;
        QString cost;
        const char* quantityError;  // none: reads
        qint64 quantityRead;
        double costRead;
    };
    const Case cases[] = {
        {QStringLiteral("١٢٫٥"), QStringLiteral("٢"), "numberInput.notWhole", 0, 2},
        {QStringLiteral("۱۲"), QStringLiteral("۳٫۲۵"), nullptr, 12, 3.25},
        {QStringLiteral("١٢"), QStringLiteral("٢٫٥"), nullptr, 12, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity.toStdString() + " / " + c.cost.toStdString());
        typeInto(quantity, c.quantity);
        typeInto(costEdit, c.cost);
        EXPECT_EQ(quantity->text(), c.quantity);
        EXPECT_EQ(costEdit->text(), c.cost);
        EXPECT_EQ(row->quantityField()->field()->errorText(), c.quantityError ? trKey(c.quantityError) : QString());
        EXPECT_TRUE(row->costField()->field()->errorText().isEmpty());
        EXPECT_EQ(page->lines()[0].quantity, c.quantityRead);
        if (!c.quantityError) {
            EXPECT_DOUBLE_EQ(page->lines()[0].costPrice, c.costRead);
        }
    }
    page->saveButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return form() == nullptr; }));
    EXPECT_DOUBLE_EQ(stock("P"), 12);
    EXPECT_DOUBLE_EQ(cost("P"), 2.5);
}

TEST_F(ReceiptsPage, ASupplierWithoutPhoneOrEmailCanBeChosenInTheFilter) {
    db.exec("INSERT INTO suppliers (id, company_name, phone, email, address) VALUES ('s3', 'Walk-in Seller', NULL, "
            "NULL, NULL)");
    open();
    SupplierDropdown* picker = screen->filterBar()->supplierPicker();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return picker->shown() != SupplierDropdown::Shown::loading; }));
    ASSERT_EQ(picker->shown(), SupplierDropdown::Shown::picker);
    QStringList names;
    for (int i = 0; i < picker->picker()->itemCount(); ++i) names << picker->picker()->itemLabel(i);
    names.sort();
    EXPECT_EQ(names, (QStringList{"Delta Farms", "Nile Foods", "Walk-in Seller"}));
}

TEST_F(ReceiptsPage, SidePanelFrom1200AndADialogBelow) {
    seed();
    open(1216);
    ASSERT_EQ(screen->content(), StockEntryScreen::Content::table);
    ASSERT_EQ(screen->table()->rows().size(), 2);
    screen->cubit()->selectEntry(screen->cubit()->state().entries.first());
    TestEnv::flushEvents();
    ASSERT_NE(screen->detailsPanel(), nullptr);
    EXPECT_TRUE(screen->table()->rows().first()->isSelected());
    EXPECT_EQ(shownDialog<StockEntryDetailsDialog>(), nullptr);
    screen->cubit()->clearSelection();
    TestEnv::flushEvents();
    EXPECT_EQ(screen->detailsPanel(), nullptr);

    window->resize(1215, 800);
    TestEnv::flushEvents();
    EXPECT_FALSE(screen->isWideLayout());
    screen->cubit()->selectEntry(screen->cubit()->state().entries.first());
    auto* dialog = visibleDialog<StockEntryDetailsDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(screen->detailsPanel(), nullptr);
    dialog->reject();
    TestEnv::waitUntil([&] { return !screen->cubit()->state().selectedEntry.has_value(); });
    EXPECT_FALSE(screen->cubit()->state().selectedEntry.has_value());
}

TEST_F(ReceiptsPage, TheDetailsDialogPrintsAndSavesTheReceivingNote) {
    seed();
    open(1100);
    ASSERT_FALSE(screen->isWideLayout());
    const StockEntryModel entry = screen->cubit()->state().entries.first();
    screen->cubit()->selectEntry(entry);
    auto* dialog = visibleDialog<StockEntryDetailsDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->printButton()->isVisible());
    ASSERT_TRUE(dialog->printButton()->isEnabled());
    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
    ReportPrintService::setDialogOverride([printed] { return std::optional<QString>(printed); });
    ReportExportService::setLocationChooser(
        [saved](const QString&, const QString&) { return std::optional<QString>(saved); });
    // Both entries of the button's menu, as a click on them chooses.
    const QList<QAction*> entries = dialog->printMenu()->actions();
    ASSERT_EQ(entries.size(), 2);
    for (QAction* action : entries) action->trigger();
    const bool written =
        TestEnv::waitUntil([&] { return QFileInfo(printed).size() > 0 && QFileInfo(saved).size() > 0; });
    ReportPrintService::setDialogOverride({});
    ReportExportService::setLocationChooser({});
    ASSERT_TRUE(written);
    for (const QString& pdf : {printed, saved}) {
        QProcess reader;
        reader.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        reader.waitForFinished(60000);
        const QString text = QString::fromUtf8(reader.readAllStandardOutput());
        EXPECT_TRUE(text.contains(trKey("documents.receivingNote.title"))) << text.toStdString();
        EXPECT_TRUE(text.contains(entry.shownNumber())) << text.toStdString();
    }
    // Printing leaves the dialog where it was.
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
}

TEST_F(ReceiptsPage, FiguresOnlyWhenTheColumnIsWiderThan1000) {
    seed();
    const struct {
        int width;
        bool figures;
    } cases[] = {{1016, false}, {1017, true}};
    for (const auto& c : cases) {
        open(c.width);
        EXPECT_EQ(screen->kpiRow() != nullptr && screen->kpiRow()->isVisibleTo(window.get()), c.figures) << c.width;
        rootNavigatorKey().replaceAll(new QWidget());
        window.reset();
        TestEnv::flushEvents();
    }
}

TEST_F(ReceiptsPage, EditAndDeleteEndWithDone) {
    seed();
    open(1400);
    const StockEntryModel first = screen->cubit()->state().entries.first();
    screen->openEditEntry(first);
    TestEnv::flushEvents();
    NewStockEntryScreen* page = form();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->titleLabel()->text(), trKey("stockReceipts.form.editTitle"));
    EXPECT_EQ(page->supplier()->id, first.supplier.id);
    page->rows()[0]->quantityField()->setText(QStringLiteral("10"));
    page->saveButton()->click();
    TestEnv::waitUntil([&] { return form() == nullptr; });
    EXPECT_EQ(form(), nullptr);
    TestEnv::waitUntil([&] { return !snackTexts().isEmpty(); });
    EXPECT_EQ(snackTexts(), QStringList{trKey("stockReceipts.actionDone")});
    EXPECT_DOUBLE_EQ(stock("P"), 10);  // 4 taken out, 10 put in

    screen->confirmDelete(screen->cubit()->state().entries.first());
    auto* confirm = visibleDialog<AppConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    confirm->confirmButton()->click();
    TestEnv::flushEvents();
    answerPassword();
    TestEnv::waitUntil([&] { return db.count("stock_entries") == 1; });
    EXPECT_EQ(db.count("stock_entries"), 1);
    TestEnv::waitUntil([&] { return screen->cubit()->state().entries.size() == 1; });
    EXPECT_FALSE(screen->cubit()->state().selectedEntry.has_value());
}

TEST_F(ReceiptsPage, AReceiptFromTheDashboardShowsInTheSidePanelAtOnce) {
    seed();
    auto home = std::make_shared<HomeCubit>();
    StockEntryModel recent;
    recent.id = QStringLiteral("r2");
    recent.supplier = SupplierRef{QStringLiteral("s2"), QStringLiteral("Delta Farms")};
    recent.receiptDate = QDateTime(QDate(2025, 3, 6), QTime(8, 0));
    home->selectEntry(recent);
    open(1400, home);
    EXPECT_EQ(home->state().action, PageAction::none);
    EXPECT_EQ(form(), nullptr);
    ASSERT_NE(screen->detailsPanel(), nullptr);
    EXPECT_EQ(screen->detailsPanel()->entryId(), "r2");
}

TEST(ReceiptDetails, StatusNotesAndTotals) {
    StockEntryModel entry{QStringLiteral("r1"), SupplierRef{}, QDateTime(QDate(2025, 3, 5), QTime(9, 0)), {}};
    EXPECT_EQ(StockEntryDetailContent::statusOf(entry), StockEntryStatus::pending);
    EXPECT_EQ(StockEntryDetailContent::supplierText(entry), QStringLiteral("\u2014"));
    EXPECT_EQ(StockEntryDetailContent::formatDate(std::nullopt, true), QStringLiteral("\u2014"));
    entry.note = QString();
    const auto sections = StockEntryDetailContent::sections(entry);
    EXPECT_EQ(sections.size(), 4);  // no notes card for an empty note
    qDeleteAll(sections);
    const struct {
        double quantity;
        const char* text;
    } quantities[] = {{0, "0"}, {8, "8"}, {2.5, "2.50"}};
    for (const auto& c : quantities) EXPECT_EQ(StockEntryDetailContent::quantityText(c.quantity), c.text);

    StockEntryLineModel l;
    l.id = QStringLiteral("l");
    l.product = ProductRef{QStringLiteral("P"), QStringLiteral("Pears"), std::nullopt};
    l.quantity = 3;
    l.costPrice = 2.5;
    StockEntryLinesTable table({l});
    ASSERT_EQ(table.rowTexts().size(), 1);
    EXPECT_EQ(table.rowTexts()[0][4], CurrencyFormatter::format(7.5));
    EXPECT_EQ(table.rowTexts()[0][2], QStringLiteral("\u2014"));
}

// A receipt is read by its till's number, or by the short number of its id; the details say it
// in the user's language and never show the id itself.
TEST(ReceiptDetails, TheNumberTheShopReadsInEitherLanguage) {
    const QString id = QStringLiteral("5b0e7c2d-93aa-4f6e-8d1c-2a7f0c9e4b11");
    StockEntryModel entry{id, SupplierRef{}, QDateTime(QDate(2025, 3, 5), QTime(9, 0)), {}};
    EXPECT_EQ(entry.shownNumber(), QStringLiteral("5B0E7C2D"));
    entry.number = QString();
    EXPECT_EQ(entry.shownNumber(), QStringLiteral("5B0E7C2D"));
    entry.number = QStringLiteral("T2-000017");
    EXPECT_EQ(entry.shownNumber(), QStringLiteral("T2-000017"));
    entry.number.reset();
    struct English {
        ~English() { Localization::instance().setLocale(QStringLiteral("en")); }
    } back;
    for (const char* locale : {"en", "ar"}) {
        Localization::instance().setLocale(QString::fromLatin1(locale));
        const auto sections = StockEntryDetailContent::sections(entry);
        QStringList texts;
        for (QWidget* section : sections)
            for (const AppLabel* label : section->findChildren<AppLabel*>()) texts << label->text();
        qDeleteAll(sections);
        EXPECT_TRUE(texts.contains(QStringLiteral("5B0E7C2D"))) << locale << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(trKey("stockReceipts.details.information"))) << locale;
        EXPECT_TRUE(texts.contains(trKey("stockReceipts.details.receiptDate"))) << locale;
        EXPECT_TRUE(texts.contains(trKey("stockReceipts.details.updated"))) << locale;
        for (const QString& text : texts) EXPECT_FALSE(text.contains(QStringLiteral("93aa"))) << locale;
        if (QLatin1String(locale) == QLatin1String("ar")) {
            for (const char* english : {"Receipt Information", "Receipt ID", "Receipt Date", "Record", "Last Updated"})
                EXPECT_FALSE(texts.contains(QString::fromLatin1(english))) << english;
        }
    }
}

}  // namespace

// The receipt's details ask for one label per unit received of each line's product: the
// side panel in place, the dialog once it has closed. Without labels in the program there
// is no such button.
TEST_F(ReceiptsPage, TheDetailsAskForALabelPerReceivedUnit) {
    seed();
    QList<QList<LabelRequest>> asked;
    LabelRequests::setOpener([&](QWidget*, QList<LabelRequest> requests) { asked << requests; });
    const auto same = [](const QList<LabelRequest>& requests, const QString& product, int count) {
        return requests.size() == 1 && requests[0].productId == product && requests[0].count == count;
    };

    open(1400);
    const StockEntryModel r2 = screen->cubit()->state().entries.first();
    ASSERT_EQ(r2.id, QStringLiteral("r2"));
    screen->cubit()->selectEntry(r2);
    TestEnv::flushEvents();
    ASSERT_NE(screen->detailsPanel(), nullptr);
    ASSERT_NE(screen->detailsPanel()->labelsButton(), nullptr);
    QTest::mouseClick(screen->detailsPanel()->labelsButton(), Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(same(asked[0], QStringLiteral("P"), 4));

    screen->cubit()->clearSelection();
    window->resize(1100, 800);
    TestEnv::flushEvents();
    screen->cubit()->selectEntry(screen->cubit()->state().entries.last());
    auto* dialog = visibleDialog<StockEntryDetailsDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->labelsButton(), nullptr);
    QTest::mouseClick(dialog->labelsButton(), Qt::LeftButton);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return shownDialog<StockEntryDetailsDialog>() == nullptr; }));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(same(asked[1], QStringLiteral("Q"), 2));

    LabelRequests::setOpener({});
    screen->cubit()->clearSelection();
    TestEnv::flushEvents();
    screen->cubit()->selectEntry(screen->cubit()->state().entries.last());
    dialog = visibleDialog<StockEntryDetailsDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->labelsButton(), nullptr);
    dialog->reject();
}
