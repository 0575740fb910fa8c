#include "till_at_work.h"

#include "app/my_app.h"
#include "app/offline_start.h"
#include "core/admin_auth/admin_new_password_dialog.h"
#include "core/admin_auth/admin_password_dialog.h"
#include "core/database/database_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/dialogs/name_form_dialog.h"
#include "core/localization/locale_texts.h"
#include "core/navigation/app_navigator.h"
#include "core/navigation/home_cubit.h"
#include "core/storage/preference_store.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/page_header.h"
#include "core/widgets/search_select_dropdown.h"
#include "core/widgets/sidebar/side_bar_layout.h"
#include "core/widgets/sidebar/sidebar_navigation.h"
#include "core/widgets/sidebar/sidebar_navigation_item.h"
#include "features/backup/presentation/sections/backup_section.h"
#include "features/backup/presentation/widgets/backup_history_card.h"
#include "features/home/presentation/screens/home_screen.h"
#include "features/pos/presentation/cubit/pos_cubit.h"
#include "features/pos/presentation/dialogs/payment_dialogs.h"
#include "features/pos/presentation/screens/pos_screen.h"
#include "features/pos/presentation/widgets/cart_panel.h"
#include "features/pos/presentation/widgets/checkout_widgets.h"
#include "features/pos/presentation/widgets/product_grid.h"
#include "features/pos/presentation/widgets/sales_insight_card.h"
#include "features/product/presentation/cubit/add_product_cubit.h"
#include "features/product/presentation/screens/add_product_screen.h"
#include "features/product/presentation/screens/product_screen.h"
#include "features/product/presentation/widgets/add_product_form.h"
#include "features/product/presentation/widgets/product_form_base.h"
#include "features/product/presentation/widgets/product_form_sections.h"
#include "features/sale_history/presentation/dialogs/sale_refund_dialog.h"
#include "features/sale_history/presentation/screens/sales_history_screen.h"
#include "features/sale_history/presentation/sections/sale_details_panel.h"
#include "features/sale_history/presentation/sections/sale_loaded_body.h"
#include "features/sale_history/presentation/tables/sale_row.h"
#include "features/sale_history/presentation/tables/sales_table.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "features/settings/presentation/dialogs/welcome_dialog.h"
#include "features/settings/presentation/screens/settings_body.h"
#include "features/settings/presentation/sections/currency_tax_section.h"
#include "features/settings/presentation/sections/page_header_section.h"
#include "features/settings/presentation/widgets/save_button.h"
#include "features/settings/presentation/widgets/settings_dropdown.h"
#include "features/settings/presentation/widgets/settings_number_field.h"
#include "features/settings/presentation/widgets/settings_switch.h"
#include "features/settings/presentation/widgets/settings_switch_tile.h"
#include "features/settings/presentation/widgets/settings_text_field.h"
#include "features/shop_server/data/server/pg_connection.h"
#include "features/shop_server/data/sync/sync_service.h"
#include "features/shop_server/presentation/sections/shop_server_section.h"
#include "features/stock_receipts/presentation/screens/new_stock_entry_screen.h"
#include "features/stock_receipts/presentation/screens/stock_entry_screen.h"
#include "features/stock_receipts/presentation/widgets/receipt_product_search.h"
#include "features/suppliers/presentation/cubit/suppliers_cubit.h"
#include "features/suppliers/presentation/dialogs/supplier_form_dialog.h"
#include "features/suppliers/presentation/screens/supplier_screen.h"
#include "features/suppliers/presentation/widgets/supplier_page_sections.h"
#include "features/unit/presentation/dialogs/add_unit_dialog.h"
#include "support/test_env.h"

#include <SQLiteCpp/Statement.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <iostream>

#include <gtest/gtest.h>

namespace shop_week {

namespace {

// A dialog of that type showing anywhere in the application.
template <typename D>
D* shown() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<D*>(top); d && d->isVisible()) return d;
        for (D* d : top->findChildren<D*>())
            if (d->isVisible()) return d;
    }
    return nullptr;
}

template <typename D>
D* waitForShown() {
    D* found = nullptr;
    TestEnv::waitUntil([&] { return (found = shown<D>()) != nullptr; });
    return found;
}

// A click where a person would click: with the widget scrolled into view and once nothing
// (a message sliding over it, say) lies on its middle. The click goes through the window, so
// whatever is on top would take it.
void click(QWidget* widget) {
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(parent)) area->ensureWidgetVisible(widget);
    const QPoint middle = widget->rect().center();
    QWidget* top = widget->window();
    QWidget* under = nullptr;
    EXPECT_TRUE(widget == top || TestEnv::waitUntil([&] {
                    under = top->childAt(widget->mapTo(top, middle));
                    return under == widget || widget->isAncestorOf(under);
                }))
        << widget->metaObject()->className() << " stays covered by "
        << (under ? under->metaObject()->className() : "nothing (outside the window)") << " at "
        << widget->mapTo(top, middle).x() << "," << widget->mapTo(top, middle).y() << " of " << top->width() << "x"
        << top->height();
    QTest::mouseClick(widget, Qt::LeftButton, {}, middle);
    TestEnv::flushEvents();
}

// Replaces what an editor holds with `text`, typed key by key; a letter no key of the test
// keyboard names arrives as a key event carrying it.
void typeInto(QWidget* editor, const QString& text) {
    ASSERT_NE(editor, nullptr);
    editor->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
    } else if (auto* multi = qobject_cast<QTextEdit*>(editor)) {
        multi->selectAll();
        QTest::keyClick(multi, Qt::Key_Delete);
    }
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(editor, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
        QApplication::sendEvent(editor, &release);
    }
    TestEnv::flushEvents();
}

void typeInto(AppInputField* field, const QString& text) { typeInto(field->editor(), text); }
void typeInto(CustomTextField* field, const QString& text) { typeInto(field->field(), text); }
void typeInto(settings::SettingsTextField* field, const QString& text) { typeInto(field->input(), text); }

// The item of a drop-down whose text holds `text`, chosen as a click in its list would.
bool chooseInCombo(QComboBox* combo, const QString& text) {
    for (int i = 0; i < combo->count(); ++i) {
        if (!combo->itemText(i).contains(text, Qt::CaseInsensitive)) continue;
        combo->setCurrentIndex(i);
        Q_EMIT combo->activated(i);
        TestEnv::flushEvents();
        return true;
    }
    return false;
}

QString pathIn(const QString& home, const char* relative) { return QDir(home).filePath(QString::fromLatin1(relative)); }

}  // namespace

TillAtWork::TillAtWork(QString home, QString code, QString adminPassword)
    : home_(std::move(home)), code_(std::move(code)), adminPassword_(std::move(adminPassword)) {
    clock_.start();
}

TillAtWork::~TillAtWork() {
    answering_.reset();
    if (window_) {
        // The sync stops and the file closes as they do when the owner closes the window.
        if (serviceLocator().isRegistered<shop_server::SyncService>())
            serviceLocator().get<shop_server::SyncService>()->stop();
        delete window_;
        TestEnv::flushEvents();
        serviceLocator().reset();
    }
    keepPreferences();
}

// The program keeps its preferences in the user's configuration folder, which the test
// program points at a folder of its own per process: the till's are carried over from start
// to start in its home.
void TillAtWork::restorePreferences() {
    PreferenceStore& store = PreferenceStore::instance();
    const QString kept = pathIn(home_, "preferences.json");
    if (!QFile::exists(kept)) {
        store.clear();
        return;
    }
    QFile::remove(store.filePath());
    QDir().mkpath(QFileInfo(store.filePath()).absolutePath());
    QFile::copy(kept, store.filePath());
    store.reload();
}

void TillAtWork::keepPreferences() {
    const QString kept = pathIn(home_, "preferences.json");
    QFile::remove(kept);
    QFile::copy(PreferenceStore::instance().filePath(), kept);
}

void TillAtWork::start() {
    QDir().mkpath(pathIn(home_, "data"));
    qputenv("LOCALAPPDATA", QFile::encodeName(pathIn(home_, "data")));
    restorePreferences();
    window_ = startOffline();
    ASSERT_NE(window_, nullptr);
    // The owner makes the window large on the till's full-HD screen.
    window_->resize(1600, 900);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return window_->findChild<HomeScreen*>() != nullptr; }));
    auto* root = qobject_cast<MyApp*>(window_->centralWidget());
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(
        TestEnv::waitUntil([&] { return root->settingsCubit()->loadStatus() != SettingsCubit::LoadStatus::loading; }));
    // Whenever the program asks for the administrator password, the owner gives it.
    answering_ = std::make_unique<QTimer>();
    answering_->setInterval(20);
    QObject::connect(answering_.get(), &QTimer::timeout, [this] { answerPasswordDialogs(); });
    answering_->start();
}

void TillAtWork::answerPasswordDialogs() {
    static QSet<QObject*> answered;
    if (auto* dialog = shown<AdminPasswordDialog>(); dialog && !dialog->isBusy() && !answered.contains(dialog)) {
        answered.insert(dialog);
        QObject::connect(dialog, &QObject::destroyed, [dialog] { answered.remove(dialog); });
        QLineEdit* edit = dialog->passwordField()->lineEdit();
        edit->setText(adminPassword_);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    if (auto* dialog = shown<AdminNewPasswordDialog>(); dialog && !answered.contains(dialog)) {
        answered.insert(dialog);
        QObject::connect(dialog, &QObject::destroyed, [dialog] { answered.remove(dialog); });
        dialog->newPasswordField()->setText(adminPassword_);
        dialog->confirmField()->setText(adminPassword_);
        dialog->saveButton()->click();
    }
}

void TillAtWork::say(const QString& what) const {
    std::cerr << "[till " << code_.toStdString() << " at " << clock_.elapsed() / 1000.0 << " s] " << what.toStdString()
              << std::endl;
}

QWidget* TillAtWork::open(int destination) {
    auto* home = window_->findChild<HomeScreen*>();
    EXPECT_NE(home, nullptr);
    if (!home) return nullptr;
    const auto& items = home->sidebar()->navigation()->items();
    EXPECT_LT(destination, items.size());
    if (destination >= items.size()) return nullptr;
    click(items.at(destination));
    EXPECT_TRUE(TestEnv::waitUntil([&] { return home->homeCubit()->state().index == destination; }));
    TestEnv::flushEvents();
    return home;
}

void TillAtWork::finishWelcome(const QString& storeName, const QString& currency) {
    say(QStringLiteral("welcome: ") + storeName + QStringLiteral(", ") + currency);
    auto* welcome = waitForShown<settings::WelcomeDialog>();
    ASSERT_NE(welcome, nullptr) << "the first start offered no welcome";
    QPointer<settings::WelcomeDialog> alive(welcome);
    typeInto(welcome->storeNameField(), storeName);
    ASSERT_TRUE(chooseInCombo(welcome->currencyDropdown()->combo(), currency)) << currency.toStdString();
    typeInto(welcome->passwordField(), adminPassword_);
    typeInto(welcome->confirmField(), adminPassword_);
    click(welcome->finishButton());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !alive || !alive->isVisible(); }))
        << welcome->errorLabel()->text().toStdString();
}

void TillAtWork::skipWelcome() {
    say(QStringLiteral("welcome: skipped"));
    auto* welcome = waitForShown<settings::WelcomeDialog>();
    ASSERT_NE(welcome, nullptr) << "the first start offered no welcome";
    QPointer<settings::WelcomeDialog> alive(welcome);
    click(welcome->skipButton());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !alive || !alive->isVisible(); }));
}

namespace {

settings::SettingsBody* settingsPage(QMainWindow* window) {
    settings::SettingsBody* page = nullptr;
    TestEnv::waitUntil([&] {
        page = window->findChild<settings::SettingsBody*>();
        return page && page->isVisible() && page->currencyTax() &&
               page->cubit()->loadStatus() == SettingsCubit::LoadStatus::loaded;
    });
    TestEnv::flushEvents();
    return page;
}

}  // namespace

void TillAtWork::setTaxAndInvoices(double percent, const QString& sellerArabic, const QString& sellerEnglish,
                                   const QString& vatNumber) {
    say(QStringLiteral("settings: tax and invoices"));
    open(HomeDestination::settings);
    settings::SettingsBody* page = settingsPage(window_);
    ASSERT_NE(page, nullptr);
    if (!page->currencyTax()->taxEnabled()->value()) click(page->currencyTax()->taxEnabled()->toggle());
    typeInto(page->currencyTax()->taxRate()->input(), QString::number(percent));
    if (!page->currencyTax()->issueTaxInvoices()->value()) click(page->currencyTax()->issueTaxInvoices()->toggle());
    typeInto(page->currencyTax()->sellerNameArabic(), sellerArabic);
    typeInto(page->currencyTax()->sellerNameEnglish(), sellerEnglish);
    typeInto(page->currencyTax()->vatNumber(), vatNumber);
    ASSERT_TRUE(page->cubit()->state().hasUnsavedChanges);
    click(page->header()->saveButton()->button());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !page->cubit()->state().hasUnsavedChanges; }))
        << page->cubit()->state().errorMessage.value_or(QString()).toStdString();
}

void TillAtWork::addProduct(const QString& name, const QString& barcode, const QString& category, const QString& price,
                            const QString& cost, const QString& openingStock) {
    say(QStringLiteral("products: add ") + name);
    open(HomeDestination::products);
    ProductScreen* products = nullptr;
    ASSERT_TRUE(TestEnv::waitUntil([&] { return (products = window_->findChild<ProductScreen*>()) != nullptr; }));
    AppButton* add = nullptr;
    for (AppButton* button : products->header()->findChildren<AppButton*>())
        if (button->label() == trKey("products.addButton")) add = button;
    ASSERT_NE(add, nullptr);
    click(add);
    AddProductScreen* page = nullptr;
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        page = qobject_cast<AddProductScreen*>(rootNavigatorKey().currentPage());
        return page && !page->cubit()->state().isLoading;
    }));
    AddProductForm* form = page->form();
    typeInto(form->fields().name, name);
    typeInto(form->fields().barcode, barcode);
    typeInto(form->fields().costPrice, cost);
    typeInto(form->fields().sellingPrice, price);
    typeInto(form->stockField(), openingStock);

    // The category and the unit: chosen in their lists, or added there when the shop has none.
    struct Pick {
        ProductEntityDropdown* picker;
        QString name;
        QString symbol;
    };
    for (const Pick& pick : {Pick{form->basicInfo()->categoryPicker(), category, {}},
                             Pick{form->basicInfo()->unitPicker(), QStringLiteral("Piece"), QStringLiteral("pc")}}) {
        // The pickers fill after the form's own load.
        TestEnv::waitUntil([&] {
            return pick.picker->comboBox()->count() > 0 ||
                   (pick.picker->addButton() && pick.picker->addButton()->isVisible());
        });
        if (chooseInCombo(pick.picker->comboBox(), pick.name) && pick.picker->selectedId()) continue;
        ASSERT_TRUE(pick.picker->addButton() && pick.picker->addButton()->isVisible()) << pick.name.toStdString();
        click(pick.picker->addButton());
        // Found by type, not by focus: the dialog need not be the active window yet.
        auto* dialog = waitForShown<NameFormDialog>();
        ASSERT_NE(dialog, nullptr) << pick.name.toStdString();
        typeInto(dialog->nameField(), pick.name);
        CustomTextField* last = dialog->nameField();
        if (auto* unit = qobject_cast<AddUnitDialog*>(dialog)) typeInto(last = unit->symbolField(), pick.symbol);
        QTest::keyClick(last->field()->editor(), Qt::Key_Return);
        ASSERT_TRUE(TestEnv::waitUntil([&] { return pick.picker->selectedId().has_value(); }))
            << pick.name.toStdString();
    }
    click(form->saveButton());
    const bool saved = TestEnv::waitUntil(
        [&] { return qobject_cast<AddProductScreen*>(rootNavigatorKey().currentPage()) == nullptr; });
    if (saved) return;
    QStringList problems = AppSnackBar::shown(window_);
    for (CustomTextField* field : form->fields().all()) problems << field->errorText();
    problems << form->basicInfo()->categoryPicker()->errorText() << form->basicInfo()->unitPicker()->errorText();
    problems.removeAll(QString());
    FAIL() << "the product form stayed open for " << name.toStdString() << ": " << problems.join(" | ").toStdString();
}

QString TillAtWork::ensureSupplier(const QString& name, const QString& phone) {
    say(QStringLiteral("suppliers: ") + name);
    open(HomeDestination::suppliers);
    SupplierScreen* screen = nullptr;
    EXPECT_TRUE(TestEnv::waitUntil([&] {
        screen = window_->findChild<SupplierScreen*>();
        return screen && screen->cubit()->state().status != SuppliersStatus::initial &&
               screen->cubit()->state().status != SuppliersStatus::loading;
    }));
    if (!screen) return {};
    if (!screen->cubit()->state().suppliers.isEmpty()) return screen->cubit()->state().suppliers.first().companyName;
    click(screen->pageHeader()->addButton());
    auto* form = waitForShown<SupplierFormDialog>();
    EXPECT_NE(form, nullptr);
    if (!form) return {};
    typeInto(form->nameField(), name);
    typeInto(form->phoneField(), phone);
    typeInto(form->emailField(), QStringLiteral("orders@wholesale.example"));
    typeInto(form->addressField(), QStringLiteral("King Fahd Road, Riyadh"));
    click(form->saveButton());
    EXPECT_TRUE(TestEnv::waitUntil([&] { return !screen->cubit()->state().suppliers.isEmpty(); }))
        << "the supplier form shows: "
        << QStringList{form->nameField()->errorText(), form->phoneField()->errorText(), form->emailField()->errorText(),
                       form->addressField()->errorText(), TestEnv::lastMessage(window_)}
               .join(" | ")
               .toStdString();
    return name;
}

QString TillAtWork::sell(const QStringList& names) {
    say(QStringLiteral("counter: sell ") + names.join(QStringLiteral(", ")));
    open(HomeDestination::pointOfSale);
    pos::PosScreen* screen = nullptr;
    EXPECT_TRUE(TestEnv::waitUntil([&] {
        screen = window_->findChild<pos::PosScreen*>();
        return screen && screen->isVisible() && screen->productGrid()->currentView() == screen->productGrid()->tiles();
    }));
    if (!screen) return {};
    const CompletedSalePtr before = screen->posCubit()->state().lastSale;
    int units = 0;
    for (const QString& name : names) {
        pos::ProductGrid* grid = screen->productGrid();
        int row = -1;
        TestEnv::waitUntil([&] {
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                if (grid->model()->product(r)->name == name) row = r;
            return row >= 0;
        });
        EXPECT_GE(row, 0) << "the counter shows no " << name.toStdString();
        if (row < 0) return {};
        grid->tiles()->scrollTo(grid->model()->index(row, 0));
        QTest::mouseClick(grid->tiles()->viewport(), Qt::LeftButton, {}, grid->tiles()->tileRect(row).center());
        ++units;
        EXPECT_TRUE(TestEnv::waitUntil([&] { return screen->posCubit()->state().totalQuantity() == units; }));
    }
    click(screen->cartPanel()->completeButton());
    auto* confirm = waitForShown<pos::CompleteSaleDialog>();
    EXPECT_NE(confirm, nullptr);
    if (!confirm) return {};
    lastConfirmation_.clear();
    for (const auto& [label, value] : confirm->rowTexts()) lastConfirmation_ << label + QStringLiteral(": ") + value;
    typeInto(confirm->cashStep()->field(), QStringLiteral("1000"));
    click(confirm->confirmButton());
    EXPECT_TRUE(TestEnv::waitUntil([&] {
        const CompletedSalePtr last = screen->posCubit()->state().lastSale;
        return last && last != before;
    }));
    const CompletedSalePtr sale = screen->posCubit()->state().lastSale;
    // The receipt is offered; the owner goes on to the next sale.
    if (auto* done = waitForShown<pos::SaleCompletedDialog>()) {
        QPointer<pos::SaleCompletedDialog> alive(done);
        click(done->newSaleButton());
        TestEnv::waitUntil([&] { return !alive || !alive->isVisible(); });
    }
    return sale ? sale->cart.id : QString();
}

void TillAtWork::refund(const QString& saleId, const QString& reason) {
    say(QStringLiteral("sales history: refund ") + saleId);
    open(HomeDestination::salesHistory);
    sale_history::SaleLoadedBody* body = nullptr;
    sale_history::SaleRow* row = nullptr;
    EXPECT_TRUE(TestEnv::waitUntil([&] {
        auto* screen = window_->findChild<sale_history::SalesHistoryScreen*>();
        body = screen ? qobject_cast<sale_history::SaleLoadedBody*>(screen->body()) : nullptr;
        row = nullptr;
        if (body)
            for (sale_history::SaleRow* shown : body->table()->rows())
                if (shown->saleId() == saleId) row = shown;
        return row != nullptr;
    })) << "the sales history lists no sale "
        << saleId.toStdString();
    if (!row) return;
    click(row);
    sale_history::SaleDetailsPanel* panel = nullptr;
    EXPECT_TRUE(TestEnv::waitUntil([&] { return (panel = body->panel()) != nullptr && panel->saleId() == saleId; }));
    if (!panel) return;
    EXPECT_TRUE(panel->refundButton()->isEnabled());
    click(panel->refundButton());
    auto* dialog = waitForShown<sale_history::SaleRefundDialog>();
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return;
    click(dialog->everythingButton());
    if (dialog->reasonField() && dialog->reasonField()->isVisible()) typeInto(dialog->reasonField(), reason);
    click(dialog->confirmButton());
    EXPECT_TRUE(TestEnv::waitUntil([&] {
        return fileText("SELECT status FROM sales WHERE id = ?", saleId.toStdString()) == "refunded";
    })) << saleId.toStdString();
}

void TillAtWork::receiveStock(const QString& barcode, int units) {
    say(QStringLiteral("stock receipts: %1 x %2").arg(units).arg(barcode));
    open(HomeDestination::stockReceipts);
    StockEntryScreen* screen = nullptr;
    ASSERT_TRUE(TestEnv::waitUntil([&] { return (screen = window_->findChild<StockEntryScreen*>()) != nullptr; }));
    AppButton* record = nullptr;
    for (AppButton* button : screen->findChildren<AppButton*>())
        if (button->label() == trKey("stockReceipts.recordReceipt") && button->isVisible()) record = button;
    ASSERT_NE(record, nullptr);
    click(record);
    NewStockEntryScreen* form = nullptr;
    ASSERT_TRUE(TestEnv::waitUntil(
        [&] { return (form = qobject_cast<NewStockEntryScreen*>(rootNavigatorKey().currentPage())) != nullptr; }));
    QApplication::setActiveWindow(window_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_, TestEnv::kHungTestMs));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !form->suppliersCubit()->state().suppliers.isEmpty(); }))
        << "the receipt form lists no supplier";
    const SupplierModel supplier = form->suppliersCubit()->state().suppliers.first();
    form->setSupplier(SupplierRef{supplier.id, supplier.companyName});
    auto* search = form->productSearch()->search();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return search->itemCount() > 0; })) << "the receipt form offers no product";
    search->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return search->hasFocus(); }));
    TestEnv::scan(window_, QString::number(units) + QLatin1Char('*') + barcode);
    TestEnv::flushEvents();
    ASSERT_EQ(form->lines().size(), 1) << "the scan of " << barcode.toStdString() << " added no line";
    click(form->saveButton());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return rootNavigatorKey().currentPage() != form; }));
}

void TillAtWork::backupAndRestore() {
    say(QStringLiteral("backup: make one and restore it"));
    open(HomeDestination::settings);
    settings::SettingsBody* page = settingsPage(window_);
    ASSERT_NE(page, nullptr);
    auto* card = qobject_cast<backup::BackupSection*>(page->backupCard());
    ASSERT_NE(card, nullptr);
    const int before = static_cast<int>(card->history()->rows().size());
    click(card->createButton());
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        card = qobject_cast<backup::BackupSection*>(settingsPage(window_)->backupCard());
        return card && card->history()->rows().size() == before + 1 && !card->isBusy();
    }));
    // The newest backup stands first.
    backup::HistoryRow* row = card->history()->rows().first();
    click(row->restoreButton());
    auto* confirm = waitForShown<AppConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    click(confirm->confirmButton());
    AppConfirmDialog* result = nullptr;
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        result = shown<AppConfirmDialog>();
        return result && result->objectName() == QLatin1String("BackupResultDialog");
    }));
    EXPECT_EQ(result->titleLabel()->text(), trKey("settings.backup.restoreDoneTitle"))
        << result->messageLabel()->text().toStdString();
    click(result->confirmButton());
}

void TillAtWork::joinShopServer(const QString& host, int port, const QString& database, const QString& user,
                                const QString& password, const QString& tillCode) {
    say(QStringLiteral("shop server: join as ") + tillCode);
    open(HomeDestination::settings);
    settings::SettingsBody* page = settingsPage(window_);
    ASSERT_NE(page, nullptr);
    auto* card = qobject_cast<shop_server::ShopServerSection*>(page->shopServerCard());
    ASSERT_NE(card, nullptr);
    typeInto(card->hostField(), host);
    typeInto(card->portField(), QString::number(port));
    typeInto(card->databaseField(), database);
    typeInto(card->userField(), user);
    typeInto(card->passwordField(), password);
    typeInto(card->tillCodeField(), tillCode);
    click(card->joinButton());
    const QString online = trKey("settings.shopServer.state.online", {{QStringLiteral("code"), tillCode}});
    EXPECT_TRUE(TestEnv::waitUntil([&] {
        card = qobject_cast<shop_server::ShopServerSection*>(settingsPage(window_)->shopServerCard());
        return card && card->stateText() == online;
    })) << "the card shows: "
        << (card ? (card->stateText() + " / " + card->problemText()).toStdString() : "");
}

bool TillAtWork::waitForSync(const QString& tillCode) {
    say(QStringLiteral("shop server: wait for the sync"));
    open(HomeDestination::settings);
    settings::SettingsBody* page = settingsPage(window_);
    if (!page) return false;
    const QString online = trKey("settings.shopServer.state.online", {{QStringLiteral("code"), tillCode}});
    const QString nothingWaiting = trPlural("settings.shopServer.waiting", 0);
    shop_server::ServerAddress address;
    address.host = qEnvironmentVariable("AMBREL_WEEK_SHOP_HOST");
    address.port = qEnvironmentVariableIntValue("AMBREL_WEEK_SHOP_PORT");
    address.database = QStringLiteral("shop");
    address.user = QStringLiteral("till");
    address.password = QStringLiteral("till-secret");
    address.connectTimeoutSeconds = 5;
    auto server = shop_server::PgConnection::open(address);
    shop_server::ShopServerSection* card = nullptr;
    const bool synced = TestEnv::waitUntil([&] {
        card = qobject_cast<shop_server::ShopServerSection*>(settingsPage(window_)->shopServerCard());
        if (!card || card->stateText() != online || !card->detailsText().startsWith(nothingWaiting)) return false;
        const auto newest = server->exec("SELECT coalesce(max(server_seq), 0) FROM ambrel.events");
        const std::string pulled = fileText("SELECT last_pulled_server_seq FROM sync_state");
        return !pulled.empty() && std::stoll(pulled) >= newest.integer(0, 0);
    });
    if (!synced) {
        // What the sync itself said, from the program's debug log.
        QStringList said = TestEnv::readDebugLog().split(QLatin1Char('\n')).filter(QStringLiteral("ShopServer"));
        said.removeDuplicates();
        std::cerr << "The sync's lines in till " << code_.toStdString() << "'s debug log:\n"
                  << said.mid(std::max<qsizetype>(0, said.size() - 12)).join(QLatin1Char('\n')).toStdString()
                  << std::endl;
    }
    EXPECT_TRUE(synced) << "the card shows: "
                        << (card ? (card->stateText() + " / " + card->detailsText() + " / " + card->problemText() +
                                    " / " + card->notesText())
                                       .toStdString()
                                 : std::string());
    return synced;
}

std::string TillAtWork::fileText(const std::string& sql, const std::string& bound) {
    auto db = serviceLocator().get<DatabaseService>();
    return TestEnv::wait(db->run([sql, bound](SQLite::Database& c) -> std::string {
        SQLite::Statement query(c, sql);
        if (query.getBindParameterCount() > 0) query.bind(1, bound);
        if (!query.executeStep() || query.getColumn(0).isNull()) return {};
        return query.getColumn(0).getString();
    }));
}

QJsonObject TillAtWork::report() {
    say(QStringLiteral("report"));
    QJsonObject out;
    // The settings as the settings page shows them.
    open(HomeDestination::settings);
    if (settings::SettingsBody* page = settingsPage(window_)) {
        const SettingsModel& held = page->cubit()->state().settings;
        settings::CurrencyTaxSection* tax = page->currencyTax();
        const std::optional<QVariant> currency = tax->currency()->selected();
        out[QStringLiteral("settings")] = QJsonObject{
            {QStringLiteral("storeName"), held.general.storeName},
            {QStringLiteral("currency"), currency ? currency->toString() : QString()},
            {QStringLiteral("taxEnabled"), tax->taxEnabled()->value()},
            {QStringLiteral("taxRate"), tax->taxRate()->input()->text().toDouble()},
            {QStringLiteral("issueTaxInvoices"), tax->issueTaxInvoices()->value()},
            {QStringLiteral("sellerNameArabic"), tax->sellerNameArabic()->text()},
            {QStringLiteral("sellerNameEnglish"), tax->sellerNameEnglish()->text()},
            {QStringLiteral("vatNumber"), tax->vatNumber()->text()},
        };
    }
    // The products as the counter shows them.
    open(HomeDestination::pointOfSale);
    QJsonArray counter;
    if (auto* screen = window_->findChild<pos::PosScreen*>()) {
        TestEnv::waitUntil([&] {
            QWidget* view = screen->productGrid()->currentView();
            return view == screen->productGrid()->tiles() || view == screen->productGrid()->emptyState();
        });
        QStringList names;
        for (int r = 0; r < screen->productGrid()->model()->rowCount(); ++r)
            names << screen->productGrid()->model()->product(r)->name;
        names.sort();
        for (const QString& name : names) counter.append(name);
        // Today's figures the counter shows beside the products, once they came in.
        if (pos::SalesInsightCard* today = screen->insightCard()) {
            TestEnv::waitForBackgroundWork();
            out[QStringLiteral("counterToday")] = today->unitsText() + QStringLiteral(" / ") + today->salesText();
        }
    }
    out[QStringLiteral("counterProducts")] = counter;
    // What the file holds: every product with its stock, every sale, the day's figures.
    const auto rows = [this](const std::string& sql) {
        auto db = serviceLocator().get<DatabaseService>();
        const QStringList lines = TestEnv::wait(db->run([sql](SQLite::Database& c) {
            QStringList read;
            SQLite::Statement query(c, sql);
            while (query.executeStep()) read << QString::fromStdString(query.getColumn(0).getString());
            return read;
        }));
        QJsonArray array;
        for (const QString& line : lines) array.append(line);
        return array;
    };
    out[QStringLiteral("products")] =
        rows("SELECT p.name || ' | ' || IFNULL(c.name, '-') || ' | stock ' || printf('%g', p.current_stock) || "
             "' | price ' || printf('%g', p.selling_price) FROM products p LEFT JOIN categories c ON c.id = "
             "p.category_id ORDER BY p.name");
    out[QStringLiteral("sales")] = rows(
        "SELECT IFNULL(number, id) || ' | ' || status || ' | ' || printf('%.2f', total_amount) FROM sales ORDER BY 1");
    out[QStringLiteral("today")] =
        rows("SELECT status || ': ' || count(*) || ' sales, ' || printf('%.2f', sum(total_amount)) FROM sales WHERE "
             "date(created_at) = date('now', 'localtime') GROUP BY status ORDER BY status");
    out[QStringLiteral("receipts")] = rows("SELECT count(*) FROM stock_entries");
    return out;
}

QString TillAtWork::taxInvoiceOf(const QString& saleId) {
    if (saleId.isEmpty()) return {};
    return QString::fromStdString(
        fileText("SELECT content FROM tax_documents WHERE kind = 'invoice' AND sale_id = ?", saleId.toStdString()));
}

}  // namespace shop_week
