#include "suppliers_fixture.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_text_field.h"
#include "features/suppliers/presentation/cubit/suppliers_cubit.h"
#include "features/suppliers/presentation/dialogs/supplier_form_dialog.h"
#include "features/suppliers/presentation/screens/supplier_screen.h"
#include "features/suppliers/presentation/widgets/supplier_detail_content.h"
#include "features/suppliers/presentation/widgets/supplier_page_sections.h"
#include "features/suppliers/presentation/widgets/suppliers_list_section.h"
#include "features/suppliers/presentation/widgets/suppliers_statistics_section.h"
#include "support/test_env.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

class SupplierPage : public SuppliersFixture {
protected:
    void SetUp() override {
        store(supplier("1", "Blue River Trading", "0100", "a@b.com"));
        SupplierModel noted =
            supplier("2", "Nile Foods", "0200", "nile@x.com", QDateTime(QDate(2025, 3, 6), QTime(9, 0)));
        noted.note = QStringLiteral("Delivers on Fridays");
        store(noted);
    }
    void TearDown() override {
        window.reset();
        TestEnv::flushEvents();
    }

    SupplierScreen* open(int width = 1280) {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new SupplierScreen(window.get());
        layout->addWidget(screen);
        window->resize(width, 760);
        window->show();
        TestEnv::waitUntil([this] {
            const auto status = screen->cubit()->state().status;
            return status == SuppliersStatus::success || status == SuppliersStatus::failure;
        });
        TestEnv::flushEvents();
        return screen;
    }
    SuppliersListView* list() const { return screen->listSection()->listView(); }
    SupplierListTile* tile(const QString& name) const {
        for (SupplierListTile* t : list()->tiles())
            if (t->supplier().companyName == name) return t;
        return nullptr;
    }
    template <typename T>
    T* visibleDialog() const {
        T* found = nullptr;
        TestEnv::waitUntil([&] {
            for (T* d : window->findChildren<T*>())
                if (d->isVisible()) found = d;
            return found != nullptr;
        });
        return found;
    }
    bool noVisible(auto* sample) const {
        using T = std::remove_pointer_t<decltype(sample)>;
        for (T* d : window->findChildren<T*>())
            if (d->isVisible()) return false;
        return true;
    }
    void click(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        TestEnv::flushEvents();
    }
    void fill(SupplierFormDialog* form, const QString& name, const QString& phone, const QString& email,
              const QString& address, const QString& notes) {
        form->nameField()->setText(name);
        form->phoneField()->setText(phone);
        form->emailField()->setText(email);
        form->addressField()->setText(address);
        form->notesField()->setText(notes);
    }
    void save(SupplierFormDialog* form) {
        form->saveButton()->click();
        TestEnv::flushEvents();
    }
    QString snackText() const {
        QWidget* current = AppSnackBar::current(window.get());
        if (!current) return {};
        const auto labels = current->findChildren<AppLabel*>();
        return labels.isEmpty() ? QString() : labels.first()->text();
    }
    bool answerPassword(bool give) {
        auto* dialog = visibleDialog<AdminPasswordDialog>();
        if (!dialog) return false;
        if (!give)
            dialog->reject();
        else {
            QLineEdit* edit = dialog->passwordField()->findChild<QLineEdit*>();
            edit->setText(QString::fromLatin1(kAdminPassword));
            QTest::keyClick(edit, Qt::Key_Return);
        }
        // the password is checked off the UI thread: wait for the dialog to go
        QPointer<AdminPasswordDialog> alive(dialog);
        TestEnv::waitUntil([&] { return !alive || !alive->isVisible(); });
        TestEnv::flushEvents();
        return true;
    }

    std::unique_ptr<QWidget> window;
    SupplierScreen* screen = nullptr;
};

TEST_F(SupplierPage, WideFrom1200ShowsFiguresAndTheSideCard) {
    open(1200);
    EXPECT_TRUE(screen->isWideLayout());
    EXPECT_TRUE(screen->statistics()->isVisible());
    EXPECT_EQ(screen->statistics()->totalCard()->value(), "2");
    click(tile("Nile Foods"));
    ASSERT_NE(screen->detailCard(), nullptr);
    EXPECT_TRUE(noVisible(static_cast<SupplierDetailDialog*>(nullptr)));
    EXPECT_TRUE(tile("Nile Foods")->isSelected());

    window->resize(1199, 760);
    TestEnv::flushEvents();
    EXPECT_FALSE(screen->isWideLayout());
    EXPECT_FALSE(screen->statistics()->isVisible());
    EXPECT_EQ(screen->detailCard(), nullptr);
}

TEST_F(SupplierPage, NarrowShowsDetailsInADialogWhoseEditOpensTheForm) {
    open(1199);
    click(tile("Nile Foods"));
    auto* details = visibleDialog<SupplierDetailDialog>();
    ASSERT_NE(details, nullptr);
    // with a note, the notes card sits between the contact and record cards
    const auto sections = SupplierDetailContent::sections(screen->cubit()->state().selectedSupplier.value());
    ASSERT_EQ(sections.size(), 3);
    EXPECT_NE(qobject_cast<SupplierGeneralInfoCard*>(sections[0]), nullptr);
    EXPECT_NE(qobject_cast<SupplierMetaCard*>(sections[2]), nullptr);
    qDeleteAll(sections);

    details->editButton()->click();
    TestEnv::flushEvents();
    EXPECT_TRUE(noVisible(static_cast<SupplierDetailDialog*>(nullptr)));
    EXPECT_FALSE(screen->cubit()->state().selectedSupplier.has_value());
    auto* form = visibleDialog<SupplierFormDialog>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->nameField()->text(), "Nile Foods");
    EXPECT_EQ(form->notesField()->text(), "Delivers on Fridays");

    // a row's own edit button opens the form only
    form->cancelButton()->click();
    TestEnv::flushEvents();
    EXPECT_FALSE(screen->cubit()->state().isFormOpen);
    click(tile("Blue River Trading")->editButton());
    EXPECT_NE(visibleDialog<SupplierFormDialog>(), nullptr);
    EXPECT_TRUE(noVisible(static_cast<SupplierDetailDialog*>(nullptr)));
    screen->formDialog()->cancelButton()->click();
    TestEnv::flushEvents();
    EXPECT_FALSE(screen->cubit()->state().selectedSupplier.has_value());
}

TEST_F(SupplierPage, ASupplierWithoutPhoneEmailOrAddressIsListedAndOpens) {
    db.exec("INSERT INTO suppliers (id, company_name, phone, email, address) VALUES ('3', 'Walk-in Seller', NULL, "
            "NULL, NULL)");
    open(1280);
    ASSERT_EQ(screen->cubit()->state().status, SuppliersStatus::success)
        << screen->cubit()->state().errorMessage.value_or("").toStdString();
    ASSERT_NE(tile("Walk-in Seller"), nullptr);
    EXPECT_EQ(list()->tiles().size(), 3);
    click(tile("Walk-in Seller"));
    ASSERT_NE(screen->detailCard(), nullptr);
    const auto chips = SupplierDetailContent::headerChips(*screen->cubit()->state().selectedSupplier);
    EXPECT_EQ(chips.size(), 1);  // the id only: no empty phone or e-mail chips
    qDeleteAll(chips);

    // editing asks for the contacts the form requires, then stores them
    click(tile("Walk-in Seller")->editButton());
    auto* form = visibleDialog<SupplierFormDialog>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->phoneField()->text(), QString());
    form->phoneField()->setText(QStringLiteral("0300"));
    form->emailField()->setText(QStringLiteral("walk@in.eg"));
    form->addressField()->setText(QStringLiteral("Giza"));
    save(form);
    ASSERT_TRUE(TestEnv::waitUntil(
        [&] { return db.scalar("SELECT phone || '|' || email FROM suppliers WHERE id = '3'") == "0300|walk@in.eg"; }));
}

TEST_F(SupplierPage, PhoneColumnOnlyWiderThan550) {
    open();
    auto cubit = screen->cubit();
    const struct {
        int width;
        bool phone;
    } cases[] = {{550, false}, {551, true}, {400, false}, {900, true}};
    for (const auto& c : cases) {
        SuppliersListView view(cubit);
        view.setSuppliers(cubit->state().suppliers, std::nullopt);
        view.resize(c.width, 300);
        view.show();
        TestEnv::flushEvents();
        EXPECT_EQ(view.isWide(), c.phone) << c.width;
        EXPECT_EQ(!view.phoneHeader()->isHidden(), c.phone) << c.width;
        EXPECT_EQ(!view.tiles().first()->phoneLabel()->isHidden(), c.phone) << c.width;
    }
}

TEST_F(SupplierPage, AddingChecksTheFormAndSavesTrimmedValues) {
    open();
    click(screen->pageHeader()->addButton());
    auto* form = visibleDialog<SupplierFormDialog>();
    ASSERT_NE(form, nullptr);
    save(form);
    EXPECT_EQ(form->nameField()->errorText(), trKey("suppliers.requiredField"));
    EXPECT_EQ(form->emailField()->errorText(), trKey("suppliers.emailRequired"));
    EXPECT_EQ(form->addressField()->errorText(), trKey("suppliers.requiredField"));
    fill(form, "  Delta Farms ", " 0300 ", " delta@farms.eg ", "   ", "   ");
    save(form);
    EXPECT_EQ(form->addressField()->errorText(), trKey("suppliers.requiredField"));
    EXPECT_EQ(db.count("suppliers"), 2);

    form->addressField()->setText(QStringLiteral(" Tanta "));
    save(form);
    // On a busy machine the save and the reload after it outlast the pause in save().
    ASSERT_TRUE(
        TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == trKey("suppliers.savedSuccess"); }));
    EXPECT_TRUE(noVisible(static_cast<SupplierFormDialog*>(nullptr)));
    EXPECT_FALSE(screen->cubit()->state().isFormOpen);
    EXPECT_EQ(db.scalar("SELECT company_name || '|' || phone || '|' || email || '|' || address || '|' || "
                        "coalesce(note, 'NULL') FROM suppliers WHERE company_name LIKE 'Delta%'"),
              "Delta Farms|0300|delta@farms.eg|Tanta|NULL");
    EXPECT_TRUE(TestEnv::waitUntil([&] {
        return !list()->tiles().isEmpty() && list()->tiles().first()->supplier().companyName == "Delta Farms";
    }));
}

TEST_F(SupplierPage, EditingWithEmptiedNotesKeepsTheStoredNote) {
    open();
    click(tile("Nile Foods")->editButton());
    auto* form = visibleDialog<SupplierFormDialog>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->saveButton()->label(), trKey("suppliers.saveChanges"));
    form->nameField()->setText(QStringLiteral("Nile Foods Co"));
    form->notesField()->setText(QString());
    save(form);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return tile("Nile Foods Co") != nullptr; }));  // saved and reloaded
    EXPECT_EQ(db.scalar("SELECT company_name || '|' || note FROM suppliers WHERE id = '2'"),
              "Nile Foods Co|Delivers on Fridays");
    EXPECT_EQ(db.scalar("SELECT created_at FROM suppliers WHERE id = '2'"), "2025-03-06T09:00:00.000");
}

TEST_F(SupplierPage, ARefusedSaveKeepsTheFormAndTheInput) {
    open();
    click(screen->pageHeader()->addButton());
    auto* form = visibleDialog<SupplierFormDialog>();
    ASSERT_NE(form, nullptr);
    fill(form, "Copy", "0999", "A@B.COM", "Here", "");
    save(form);
    EXPECT_TRUE(
        TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == trKey("suppliers.duplicateEmail"); }));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->nameField()->text(), "Copy");
    EXPECT_EQ(db.count("suppliers"), 2);

    // closing by cancel closes the form in the holder too
    form->cancelButton()->click();
    TestEnv::flushEvents();
    EXPECT_FALSE(screen->cubit()->state().isFormOpen);
}

TEST_F(SupplierPage, DeleteAsksTwiceWhileLockedAndACancelledPasswordChangesNothing) {
    open();
    tile("Blue River Trading")->chooseDelete();
    auto* confirm = visibleDialog<AppConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->confirmButton()->text(), trKey("suppliers.delete"));
    confirm->confirmButton()->click();
    TestEnv::flushEvents();
    ASSERT_TRUE(answerPassword(false));
    EXPECT_EQ(db.count("suppliers"), 2);
    EXPECT_EQ(snackText(), QString());

    addReceiptFor("1");
    tile("Blue River Trading")->chooseDelete();
    visibleDialog<AppConfirmDialog>()->confirmButton()->click();
    TestEnv::flushEvents();
    ASSERT_TRUE(answerPassword(true));
    EXPECT_TRUE(TestEnv::waitUntil([&] { return snackText().contains("FOREIGN KEY"); })) << snackText().toStdString();
    EXPECT_NE(tile("Blue River Trading"), nullptr);

    // Unlocked by the right password above: the confirmation alone stands before the next.
    tile("Nile Foods")->chooseDelete();
    visibleDialog<AppConfirmDialog>()->confirmButton()->click();
    TestEnv::waitUntil([&] { return db.count("suppliers") == 1; });
    EXPECT_EQ(db.count("suppliers"), 1);
    EXPECT_EQ(tile("Nile Foods"), nullptr);
}

TEST_F(SupplierPage, SearchNarrowsTheListAndAnEmptySearchOffersNoAdd) {
    open();
    AppInputField* field = screen->toolbar()->searchField();
    field->setText(QStringLiteral("nile"));
    TestEnv::flushEvents();
    EXPECT_EQ(list()->tiles().size(), 1);
    EXPECT_EQ(screen->toolbar()->resultChip()->text(),
              trKey("suppliers.resultCount", {{QStringLiteral("shown"), 1}, {QStringLiteral("total"), 2}}));
    EXPECT_EQ(screen->statistics()->showingCard()->value(), "1");
    field->setText(QStringLiteral("zzz"));
    TestEnv::flushEvents();
    EXPECT_EQ(screen->listSection()->shown(), SuppliersListSection::Shown::emptySearch);
    EXPECT_TRUE(screen->listSection()->current()->findChildren<AppButton*>().isEmpty());
    screen->toolbar()->clearButton()->click();
    TestEnv::flushEvents();
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(screen->listSection()->shown(), SuppliersListSection::Shown::list);
    EXPECT_EQ(list()->tiles().size(), 2);
}

TEST_F(SupplierPage, AFailedLoadShowsTheErrorWithAnAddButton) {
    db.exec("DROP TABLE stock_entry_items; DROP TABLE stock_entries; DROP TABLE suppliers");
    open();
    EXPECT_EQ(screen->cubit()->state().status, SuppliersStatus::failure);
    EXPECT_EQ(screen->listSection()->shown(), SuppliersListSection::Shown::error);
    EXPECT_FALSE(screen->listSection()->current()->findChildren<AppButton*>().isEmpty());
}

}  // namespace

// The details' own words follow the language; only what the user typed stays as typed.
TEST(SupplierDetailCards, TheirLabelsFollowTheLanguage) {
    Localization::instance().setLocale(QStringLiteral("ar"));
    SupplierModel supplier;
    supplier.companyName = QStringLiteral("شركة النور");
    supplier.phone = QStringLiteral("0100200300");
    supplier.address = QStringLiteral("القاهرة");
    const SupplierGeneralInfoCard general(supplier);
    const SupplierMetaCard meta(QStringLiteral("١/١/٢٠٢٦"), QStringLiteral("٢/١/٢٠٢٦"));
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    for (const QWidget* card : {static_cast<const QWidget*>(&general), static_cast<const QWidget*>(&meta)})
        for (const AppLabel* label : card->findChildren<AppLabel*>())
            EXPECT_FALSE(label->text().contains(latin)) << label->text().toStdString();
    EXPECT_EQ(SupplierDetailContent::semanticLabel(supplier),
              trKey("suppliers.detailsFor", {{QStringLiteral("name"), supplier.companyName}}));
    EXPECT_FALSE(SupplierDetailContent::semanticLabel(supplier).contains(latin));
    Localization::instance().setLocale(QStringLiteral("en"));
}

// Return in a single-line field saves the form, once however often it is pressed while the
// save runs; in the notes, a field of several lines, it starts a new line.
TEST_F(SupplierPage, ReturnSavesFromASingleLineFieldOnceAndBreaksTheLineInTheNotes) {
    open();
    click(screen->pageHeader()->addButton());
    auto* form = visibleDialog<SupplierFormDialog>();
    ASSERT_NE(form, nullptr);
    fill(form, "Delta Farms", "0300", "delta@farms.eg", "Tanta", "");
    QWidget* notes = form->notesField()->field()->editor();
    notes->setFocus();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return QApplication::focusWidget() == notes; }));
    QTest::keyClicks(notes, QStringLiteral("Gate 2"));
    QTest::keyClick(notes, Qt::Key_Return);
    QTest::keyClicks(notes, QStringLiteral("Back door"));
    TestEnv::flushEvents();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(db.count("suppliers"), 2);

    QWidget* phone = form->phoneField()->field()->editor();
    phone->setFocus();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return QApplication::focusWidget() == phone; }));
    // The save is written on the database's thread: the second Return comes while it runs.
    QTest::keyClick(phone, Qt::Key_Return);
    QTest::keyClick(phone, Qt::Key_Return);
    ASSERT_TRUE(
        TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == trKey("suppliers.savedSuccess"); }));
    EXPECT_TRUE(noVisible(static_cast<SupplierFormDialog*>(nullptr)));
    EXPECT_EQ(db.count("suppliers"), 3);
    EXPECT_EQ(db.scalar("SELECT company_name || '|' || note FROM suppliers WHERE company_name LIKE 'Delta%'"),
              "Delta Farms|Gate 2\nBack door");
}
