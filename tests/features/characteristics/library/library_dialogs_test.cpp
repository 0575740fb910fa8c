#include "library_fixture.h"

#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/custom_text_field.h"
#include "features/characteristics/presentation/dialogs/characteristic_form_dialog.h"
#include "features/characteristics/presentation/dialogs/manage_characteristic_options_dialog.h"
#include "features/characteristics/presentation/dialogs/quick_assignment_dialog.h"
#include "features/characteristics/presentation/widgets/progressive_disclosure_panel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QTest>

using namespace characteristics;

namespace {

class LibraryDialogsTest : public LibraryFixture {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        window->show();
        cubit = makeCubit();
        TestEnv::wait(cubit->loadLibrary());
    }
    void TearDown() override {
        window.reset();
        TestEnv::flushEvents();
        cubit->close();
    }

    CharacteristicFormDialog* openForm(std::optional<Characteristic> edited = std::nullopt) {
        showCharacteristicFormDialog(window.get(), cubit, std::move(edited));
        return openDialog<CharacteristicFormDialog>();
    }
    Characteristic stored(const QString& id) {
        const auto page = TestEnv::wait(repository->getLibraryCharacteristics(
            1, 50, "", std::nullopt, std::nullopt, std::nullopt, CharacteristicsSort::manual));
        for (const auto& c : page)
            if (c.id == id) return c;
        ADD_FAILURE() << "no characteristic " << id.toStdString();
        return {};
    }
    QLineEdit* line(CustomTextField* field) { return field->field()->lineEdit(); }

    std::shared_ptr<CharacteristicsCubit> cubit;
};

}  // namespace

TEST_F(LibraryDialogsTest, EditFormOpensWithTheStoredValuesAndTheAdvancedPanelClosed) {
    addCharacteristic("1", "Color", "selection", 0, "ATTR_C");
    auto* form = openForm(stored("1"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->nameField()->text(), "Color");
    EXPECT_EQ(form->idField()->text(), "ATTR_C");
    EXPECT_EQ(form->typeBox()->currentText(), "SELECTION");
    EXPECT_FALSE(form->activeSwitch()->isChecked());
    EXPECT_EQ(form->descriptionField()->text(), "");
    EXPECT_FALSE(form->advancedPanel()->isExpanded());
    EXPECT_FALSE(form->isNameCheckPending());  // no check on opening
    ASSERT_NE(form->manageValuesButton(), nullptr);
    EXPECT_TRUE(form->manageValuesButton()->isEnabled());
    form->reject();
}

TEST_F(LibraryDialogsTest, CreateFormOffersValuesOnlyAfterTheFirstSave) {
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->typeSectionTitle(), "Text");
    form->typeBox()->setCurrentIndex(5);  // multiSelection
    EXPECT_EQ(form->typeSectionTitle(), "Selection");
    ASSERT_NE(form->manageValuesButton(), nullptr);
    EXPECT_FALSE(form->manageValuesButton()->isEnabled());
    form->typeBox()->setCurrentIndex(1);
    EXPECT_EQ(form->typeSectionTitle(), "Numeric");
    EXPECT_EQ(form->manageValuesButton(), nullptr);
    form->reject();
}

TEST_F(LibraryDialogsTest, BadInputWritesNothingAndKeepsTheFormOpen) {
    addCharacteristic("1", "Color", "text", 1, "ATTR_COLOR");
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    line(form->nameField())->setText("   ");
    form->saveButton()->click();
    TestEnv::flushEvents();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(db.count("characteristics"), 1);

    line(form->nameField())->setText("Colour");
    line(form->idField())->setText(" ATTR_COLOR ");
    form->saveButton()->click();
    TestEnv::waitUntil([&] { return !form->errorText().isEmpty(); });
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->errorText().contains("UNIQUE")) << form->errorText().toStdString();
    EXPECT_EQ(form->nameField()->text(), "Colour");
    EXPECT_EQ(db.count("characteristics"), 1);
    const QString log = TestEnv::readDebugLog();
    EXPECT_GT(log.lastIndexOf("CharacteristicsCubit.saveCharacteristic failed: "),
              log.lastIndexOf("CharacteristicsRepositoryImpl.saveCharacteristic failed: "));

    // a blank key makes one; the form then closes
    line(form->idField())->setText("");
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    form->saveButton()->click();
    TestEnv::waitUntil([&] { return db.count("characteristics") == 2; });
    const QString key =
        QString::fromStdString(db.scalar("SELECT internal_key FROM characteristics WHERE name = 'Colour'"));
    ASSERT_TRUE(key.startsWith("ATTR_")) << key.toStdString();
    EXPECT_GE(key.mid(5).toLongLong(), before);
    EXPECT_TRUE(TestEnv::waitUntil([&] { return openDialog<CharacteristicFormDialog>(10) == nullptr; }));
    EXPECT_EQ(db.scalar("SELECT IFNULL(description, 'NULL') FROM characteristics WHERE name = 'Colour'"), "NULL");
}

TEST_F(LibraryDialogsTest, TypingANameWarnsOfSimilarOnesButNeverOfItself) {
    addCharacteristic("1", "Color");
    addCategory(1, "Shoes");
    link(1, "1");
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    int checks = 0;
    QObject::connect(cubit.get(), &CubitBase::stateChanged, [&] {
        if (cubit->state().isCheckingSimilar) ++checks;
    });
    EXPECT_EQ(form->nameCheckDelay(), 350);
    // keystrokes that always come within the pause, however busy the machine
    form->setNameCheckDelay(TestEnv::kHungTestMs);
    QTest::keyClicks(line(form->nameField()), "Col");
    TestEnv::flushEvents();
    QTest::keyClicks(line(form->nameField()), "our");
    EXPECT_EQ(checks, 0);
    EXPECT_TRUE(form->isNameCheckPending());
    form->setNameCheckDelay(0);  // the pause is over
    TestEnv::waitUntil([&] { return !form->similarNames().isEmpty(); });
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(form->similarNames(), QStringList{"Color"});
    EXPECT_EQ(form->similarToolTips(), QStringList{"Text · used in 1 category"});
    form->reject();
    TestEnv::flushEvents();
    EXPECT_TRUE(cubit->state().similarCharacteristics.isEmpty());

    auto* edit = openForm(stored("1"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->similarNames().isEmpty());  // the next form opens without a warning
    edit->setNameCheckDelay(0);
    const int before = checks;
    line(edit->nameField())->setText("Colo");
    line(edit->nameField())->setText("Color");
    TestEnv::waitUntil([&] { return checks > before && !cubit->state().isCheckingSimilar; });
    EXPECT_TRUE(edit->similarNames().isEmpty());
    edit->setNameCheckDelay(TestEnv::kHungTestMs);
    QTest::keyClicks(line(edit->nameField()), "x");
    ASSERT_TRUE(edit->isNameCheckPending());
    edit->reject();  // the pending check is cancelled
    EXPECT_FALSE(edit->isNameCheckPending());
    TestEnv::flushEvents();
    EXPECT_FALSE(cubit->state().isCheckingSimilar);
    EXPECT_TRUE(cubit->state().similarCharacteristics.isEmpty());
}

TEST(CharacteristicFormDialogText, SimilarToolTipsCountCategories) {
    struct Case {
        CharacteristicType type;
        int count;
        const char* text;
    };
    const Case cases[] = {{CharacteristicType::number, 2, "Number · used in 2 categories"},
                          {CharacteristicType::boolean, 1, "Yes/No (Switch) · used in 1 category"},
                          {CharacteristicType::multiSelection, 0, "Multiple Selection · used in 0 categories"}};
    for (const auto& c : cases) {
        Characteristic characteristic;
        characteristic.type = c.type;
        characteristic.categoriesCount = c.count;
        EXPECT_EQ(CharacteristicFormDialog::similarToolTip(characteristic), c.text);
    }
}

TEST_F(LibraryDialogsTest, ValuesAreAddedTrimmedInListOrderAndArchived) {
    addCharacteristic("1", "Color", "selection");
    showManageCharacteristicOptionsDialog(window.get(), cubit, stored("1"));
    auto* dialog = openDialog<ManageCharacteristicOptionsDialog>();
    ASSERT_NE(dialog, nullptr);
    QLineEdit* input = dialog->input()->lineEdit();
    input->setText("   ");
    QTest::keyClick(input, Qt::Key_Return);
    TestEnv::flushEvents();
    EXPECT_EQ(db.count("characteristic_options"), 0);

    input->setText("  Red ");
    QTest::keyClick(input, Qt::Key_Return);
    TestEnv::waitUntil([&] { return dialog->listedValues().size() == 1 && input->text().isEmpty(); });
    EXPECT_EQ(input->text(), "");
    TestEnv::flushEvents();
    input->setText("Blue");
    dialog->addButton()->click();
    TestEnv::waitUntil([&] { return dialog->listedValues().size() == 2; });
    EXPECT_EQ(db.scalar("SELECT group_concat(value || ':' || display_order, ',') FROM (SELECT * FROM "
                        "characteristic_options ORDER BY display_order)"),
              "Red:0,Blue:1");
    dialog->removeAt(0);
    TestEnv::waitUntil([&] { return dialog->listedValues() == QStringList{"Blue"}; });
    TestEnv::flushEvents();
    input->setText("Green");
    QTest::keyClick(input, Qt::Key_Return);
    TestEnv::waitUntil([&] { return dialog->listedValues().size() == 2; });
    EXPECT_EQ(db.scalar("SELECT display_order FROM characteristic_options WHERE value = 'Green'"), "1");

    // a refused save keeps the input and says why
    db.exec("DROP TABLE characteristic_options");
    input->setText("Pink");
    QTest::keyClick(input, Qt::Key_Return);
    TestEnv::waitUntil([&] { return !dialog->errorText().isEmpty(); });
    EXPECT_EQ(input->text(), "Pink");
    EXPECT_FALSE(dialog->isBusy());
    dialog->reject();
}

TEST_F(LibraryDialogsTest, AssignmentTicksTheLinksKeepsHiddenTicksAndSavesTheSet) {
    addCharacteristic("1", "Color");
    addCategory(3, "Shoes");
    addCategory(5, "Shirts");
    addCategory(7, "Bags");
    link(3, "1");
    link(7, "1");
    TestEnv::wait(cubit->loadLibrary());
    showQuickAssignmentDialog(window.get(), cubit, cubit->state().library.first());
    auto* dialog = openDialog<QuickAssignmentDialog>();
    ASSERT_NE(dialog, nullptr);
    TestEnv::waitUntil([&] { return dialog->rows().size() == 3; });
    QStringList ticked;
    for (auto* row : dialog->rows())
        if (row->isChecked()) ticked << row->text();
    EXPECT_EQ(ticked, (QStringList{"Shoes", "Bags"}));  // in the store's order

    QTest::keyClicks(dialog->searchField()->lineEdit(), "SHI");  // lower-cased, not trimmed
    ASSERT_EQ(dialog->rows().size(), 1);
    dialog->rows().first()->click();  // Shirts
    dialog->searchField()->lineEdit()->setText("");
    ASSERT_EQ(dialog->rows().size(), 3);
    dialog->searchField()->lineEdit()->setText("s ");
    EXPECT_TRUE(dialog->rows().isEmpty());
    dialog->assignButton()->click();
    TestEnv::waitUntil([&] { return openDialog<QuickAssignmentDialog>(10) == nullptr; });
    EXPECT_EQ(db.scalar("SELECT group_concat(category_id) FROM (SELECT category_id FROM category_characteristics "
                        "ORDER BY category_id)"),
              "3,5,7");
    EXPECT_EQ(cubit->state().library.first().categoriesCount, 3);
}

TEST_F(LibraryDialogsTest, AFailedAssignmentKeepsTheDialogOpenWithTheError) {
    addCharacteristic("1", "Color");
    addCategory(3, "Shoes");
    TestEnv::wait(cubit->loadLibrary());
    showQuickAssignmentDialog(window.get(), cubit, cubit->state().library.first());
    auto* dialog = openDialog<QuickAssignmentDialog>();
    ASSERT_NE(dialog, nullptr);
    TestEnv::waitUntil([&] { return dialog->rows().size() == 1; });
    dialog->rows().first()->click();
    db.exec("DROP TABLE category_characteristics");
    dialog->assignButton()->click();
    TestEnv::waitUntil([&] { return !dialog->errorText().isEmpty(); });
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->selection(), QList<qint64>{3});
    EXPECT_TRUE(dialog->assignButton()->isEnabled());
    dialog->reject();
}
