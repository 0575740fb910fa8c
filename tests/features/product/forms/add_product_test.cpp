#include "product_form_fixture.h"

#include "core/dialogs/app_confirm_dialog.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/state/effective_settings.h"
#include "core/theme/app_theme.h"
#include "core/utils/file_stamp.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/thumbnail_view.h"
#include "features/product/presentation/cubit/add_product_cubit.h"
#include "features/product/presentation/screens/add_product_screen.h"
#include "features/product/presentation/widgets/add_product_form.h"
#include "features/product/presentation/widgets/dynamic_characteristics_form.h"
#include "features/product/presentation/widgets/image_picker_widget.h"
#include "features/product/presentation/widgets/product_form_routes.h"
#include "features/product/presentation/widgets/product_form_sections.h"
#include "support/typed_text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUuid>

namespace {

class AddProductPage : public ProductFormFixture {
protected:
    AddProductScreen* open() {
        route_.emplace(openAddProductPage(window_.get()));
        auto* page = topPage<AddProductScreen>();
        EXPECT_TRUE(TestEnv::waitUntil([page] { return !page->cubit()->state().categories.isEmpty(); }));
        return page;
    }
    bool finish() { return TestEnv::wait(std::move(*route_)); }
    static void fillRequired(AddProductForm* form, const QString& sku = QStringLiteral("LAMP-1")) {
        form->fields().name->setText(QStringLiteral("Desk lamp"));
        form->fields().sku->setText(sku);
        form->fields().sellingPrice->setText(QStringLiteral("12.5"));
        form->stockField()->setText(QStringLiteral("5"));
        form->fields().minStockField->setText(QStringLiteral("10"));
        form->basicInfo()->unitPicker()->choose(1);
    }
    void chooseCategory(AddProductForm* form, qint64 id) {
        form->basicInfo()->categoryPicker()->choose(id);
        TestEnv::waitUntil([form] { return !form->showsProgress(); });
    }

    std::optional<QCoro::Task<bool>> route_;
};

TEST_F(AddProductPage, SavesTheProductWithItsPictureAndClosesWithIt) {
    AddProductScreen* page = open();
    AddProductForm* form = page->form();
    fillRequired(form);
    chooseCategory(form, 2);
    const QString source = writePng(QStringLiteral("lamp.png"));
    ASSERT_TRUE(TestEnv::wait(form->imagePicker()->takePicture(source)));
    ASSERT_TRUE(form->imagePicker()->hasPreview());

    EXPECT_EQ(form->previewStatus(), StatusType::lowStock);
    form->generateSku();
    EXPECT_TRUE(form->fields().sku->text().startsWith(QStringLiteral("PRD-")));
    form->submit();
    EXPECT_TRUE(finish());

    ASSERT_EQ(db.count("products"), 1);
    const QString id = QString::fromStdString(db.scalar("SELECT id FROM products"));
    EXPECT_EQ(QUuid::fromString(id).version(), QUuid::Random);
    EXPECT_EQ(
        db.scalar("SELECT name || '|' || category_id || '|' || unit_id || '|' || selling_price || '|' || "
                  "current_stock || '|' || min_stock || '|' || IFNULL(barcode, 'NULL') || '|' || note FROM products"),
        "Desk lamp|2|1|12.5|5.0|10.0|NULL|");
    EXPECT_TRUE(
        QString::fromStdString(db.scalar("SELECT sku FROM products")).contains(QRegularExpression("^PRD-\\d{1,5}$")));
    EXPECT_TRUE(QString::fromStdString(db.scalar("SELECT created_at FROM products"))
                    .contains(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}(\d{3})?$)")));
    const QString picture = QString::fromStdString(db.scalar("SELECT image_url FROM products"));
    EXPECT_EQ(QFileInfo(picture).absolutePath(), QDir(imagesDir()).absolutePath());
    EXPECT_TRUE(QFileInfo(picture).fileName().contains(QRegularExpression(R"(^\d{13}\.png$)")));
    EXPECT_TRUE(QFile::exists(picture));
}

TEST_F(AddProductPage, RefusesWithoutCategoryUnitOrPriceAndStoresNothing) {
    AddProductScreen* page = open();
    AddProductForm* form = page->form();
    form->submit();
    EXPECT_EQ(form->fields().name->errorText(), QStringLiteral("This field is required"));
    fillRequired(form);
    form->fields().sellingPrice->setText(QStringLiteral("-1"));
    form->submit();
    EXPECT_EQ(form->fields().sellingPrice->errorText(), QStringLiteral("The value cannot be negative"));
    form->fields().sellingPrice->setText(QStringLiteral("0"));
    chooseCategory(form, 1);
    form->submit();
    QCoreApplication::processEvents();
    EXPECT_EQ(db.count("products"), 0);
    EXPECT_EQ(rootNavigatorKey().currentPage(), page);
}

// A new shop has neither: the form says why they matter and adds the first ones where it
// is, each chosen once saved.
TEST_F(AddProductPage, AShopWithoutCategoriesOrUnitsAddsTheFirstOnesInTheForm) {
    db.exec("DELETE FROM categories; DELETE FROM units");
    route_.emplace(openAddProductPage(window_.get()));
    auto* page = topPage<AddProductScreen>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(TestEnv::waitUntil([page] { return !page->cubit()->state().isLoading; }));
    AddProductForm* form = page->form();
    struct Case {
        ProductEntityDropdown* picker;
        const char* addKey;
        const char* table;
        const char* name;
    };
    for (const Case& c : {Case{form->basicInfo()->categoryPicker(), "productForm.addCategory", "categories", "Tea"},
                          Case{form->basicInfo()->unitPicker(), "productForm.addUnit", "units", "Box"}}) {
        // The pickers fill (and lay out their notices) after the form's own load, and fill
        // again once a first category is added.
        ASSERT_TRUE(TestEnv::waitUntil([&c] {
            return c.picker->showsNotice() && c.picker->addButton() && c.picker->addButton()->isVisible();
        })) << c.table;
        EXPECT_EQ(c.picker->addButton()->text(), trKey(c.addKey));
        c.picker->addButton()->click();
        QLineEdit* name = nullptr;
        ASSERT_TRUE(TestEnv::waitUntil([&] {
            auto* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            name = focused && focused->window() != window_.get() ? focused : nullptr;
            return name != nullptr;
        })) << c.table;
        QTest::keyClicks(name, QString::fromLatin1(c.name));
        if (QString::fromLatin1(c.table) == QStringLiteral("units")) {
            QTest::keyClick(name, Qt::Key_Return);  // on to the symbol
            ASSERT_TRUE(TestEnv::waitUntil([&] { return QApplication::focusWidget() != name; }));
            auto* symbol = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(symbol, nullptr);
            QTest::keyClicks(symbol, QStringLiteral("bx"));
            QTest::keyClick(symbol, Qt::Key_Return);
        } else {
            QTest::keyClick(name, Qt::Key_Return);
        }
        ASSERT_TRUE(TestEnv::waitUntil([&] { return c.picker->selectedId().has_value(); })) << c.table;
        EXPECT_FALSE(c.picker->showsNotice());
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT name FROM %1 WHERE id = %2")
                                .arg(QString::fromLatin1(c.table))
                                .arg(*c.picker->selectedId())
                                .toStdString()),
                  c.name);
    }
}

// A refused save is never silent: the checklist shows what is missing, and the save names
// the field, marks it, scrolls to it and gives it the focus.
TEST_F(AddProductPage, SavingWithoutAUnitNamesMarksAndScrollsToTheUnit) {
    window_->resize(1280, 420);
    AddProductScreen* page = open();
    AddProductForm* form = page->form();
    form->fields().name->setText(QStringLiteral("Desk lamp"));
    form->fields().sku->setText(QStringLiteral("LAMP-1"));
    form->fields().sellingPrice->setText(QStringLiteral("12.5"));
    chooseCategory(form, 2);
    ASSERT_FALSE(form->selectedUnitId());
    const QList<CheckRow*> checks = form->summary()->checks;
    ASSERT_EQ(checks.size(), 5);
    EXPECT_TRUE(checks[0]->isDone() && checks[1]->isDone() && checks[2]->isDone() && checks[4]->isDone());
    EXPECT_FALSE(checks[3]->isDone());  // the unit

    ProductEntityDropdown* unit = form->basicInfo()->unitPicker();
    QScrollArea* area = nullptr;
    for (QWidget* w = unit; w && !area; w = w->parentWidget()) area = qobject_cast<QScrollArea*>(w);
    ASSERT_NE(area, nullptr);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QApplication::setActiveWindow(window_.get());
    form->submit();
    QCoreApplication::processEvents();
    EXPECT_EQ(db.count("products"), 0);
    EXPECT_EQ(unit->errorText(), trKey("productForm.requiredError"));
    EXPECT_TRUE(form->fields().name->errorText().isEmpty());
    const QRect shown(unit->mapTo(area->viewport(), QPoint(0, 0)), unit->size());
    EXPECT_TRUE(area->viewport()->rect().contains(shown)) << shown.y() << " of " << area->viewport()->height();
    EXPECT_TRUE(TestEnv::waitUntil([&] { return unit->comboBox()->hasFocus(); }));
    // A busy machine may show the message and hide it again before this line: read what was shown.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !AppSnackBar::shown(window_.get()).isEmpty(); }));
    const QString message = AppSnackBar::shown(window_.get()).last();
    EXPECT_TRUE(message.contains(trKey("productForm.unitLabel"))) << message.toStdString();

    // Choosing the unit clears the mark and ticks the checklist; the save names the product.
    unit->choose(1);
    EXPECT_TRUE(unit->errorText().isEmpty());
    EXPECT_TRUE(checks[3]->isDone());
}

TEST_F(AddProductPage, AZeroSellingPriceIsMarkedOnItsField) {
    AddProductScreen* page = open();
    AddProductForm* form = page->form();
    fillRequired(form);
    chooseCategory(form, 2);
    form->fields().sellingPrice->setText(QStringLiteral("0"));
    form->submit();
    EXPECT_EQ(form->fields().sellingPrice->errorText(), trKey("productForm.sellingPriceAboveZero"));
    EXPECT_EQ(db.count("products"), 0);
}

TEST_F(AddProductPage, NumbersThatAreNoNumbersOrTooLargeAreRefusedOnTheirField) {
    AddProductScreen* page = open();
    AddProductForm* form = page->form();
    fillRequired(form);
    chooseCategory(form, 1);
    const QString invalid = trKey("numberInput.invalid");
    const QString tooLarge = trKey("numberInput.tooLarge");
    const QString decimals = trPlural("numberInput.tooManyDecimals", 3);
    struct Case {
        CustomTextField* field;
        const char* text;
        QString error;
    };
    const Case cases[] = {
        {form->fields().sellingPrice, "nan", invalid},
        {form->fields().sellingPrice, "inf", invalid},
        {form->fields().sellingPrice, "-inf", invalid},
        {form->fields().sellingPrice, "1e400", invalid},
        {form->fields().sellingPrice, "1000000000", tooLarge},
        {form->fields().costPrice, "NaN", invalid},
        {form->fields().costPrice, "Infinity", invalid},
        {form->fields().costPrice, "99999999999", tooLarge},
        {form->stockField(), "inf", invalid},
        {form->stockField(), "9223372036854775807", tooLarge},
        {form->stockField(), "1.0005", decimals},
        {form->fields().minStockField, "nan", invalid},
        {form->fields().minStockField, "2.5555", decimals},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString kept = c.field->text();
        c.field->setText(QString::fromLatin1(c.text));
        form->submit();
        QCoreApplication::processEvents();
        EXPECT_EQ(c.field->errorText(), c.error);
        EXPECT_EQ(db.count("products"), 0);
        EXPECT_EQ(rootNavigatorKey().currentPage(), page);
        c.field->setText(kept);
    }
    // The largest accepted figures are stored as typed.
    form->fields().sellingPrice->setText(QStringLiteral("999999999.99"));
    form->stockField()->setText(QStringLiteral("0.125"));
    form->submit();
    EXPECT_TRUE(finish());
    EXPECT_EQ(db.scalar("SELECT selling_price || '|' || current_stock FROM products"), "999999999.99|0.125");
}

TEST_F(AddProductPage, PricesAndStockTakeDigitsAndOnePointAsTheyAreTyped) {
    AddProductScreen* page = open();
    AddProductForm* form = page->form();
    struct Case {
        CustomTextField* field;
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {form->fields().costPrice, "1a2.5.x3", "12.53"},
        {form->fields().sellingPrice, "-4,5 e2", "452"},
        {form->stockField(), "7.12345", "7.123"},
        {form->fields().minStockField, "x2.5b", "2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        c.field->setText(QString());
        QLineEdit* edit = c.field->field()->lineEdit();
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.field->text(), QString::fromLatin1(c.kept));
        QTest::keyClick(edit, Qt::Key_Return);  // one line: Enter adds nothing
        EXPECT_EQ(c.field->text(), QString::fromLatin1(c.kept));
    }
}

// Under the Arabic layout a number is keyed in its digits (٠-٩, or ۰-۹) with ٫ for the point: each
// number field keeps it as typed, finds no fault in it and stores its value.
TEST_F(AddProductPage, NumbersKeyedUnderTheArabicLayoutAreTakenAndStored) {
    struct English {
        ~English() { Localization::instance().setLocale(QStringLiteral("en")); }
    } back;
    Localization::instance().setLocale(QStringLiteral("ar"));
    AddProductScreen* page = open();
    AddProductForm* form = page->form();
    fillRequired(form);
    chooseCategory(form, 1);
    struct Case {
        CustomTextField* field;
        QString typed;
    };
    const Case cases[] = {
        {form->fields().costPrice, QStringLiteral("١٢٫٥")},      // money
        {form->fields().sellingPrice, QStringLiteral("۲۰٫۷۵")},  // money, Persian digits
        {form->stockField(), QStringLiteral("٣٫١٢٥")},           // a quantity with three decimals
        {form->fields().minStockField, QStringLiteral("٤٠")},    // whole units
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        c.field->setText(QString());
        typeText(c.field->field()->lineEdit(), c.typed);
        EXPECT_EQ(c.field->text(), c.typed);
    }
    form->submit();
    ASSERT_TRUE(finish());
    EXPECT_EQ(db.scalar("SELECT cost_price || '|' || selling_price || '|' || current_stock || '|' || min_stock "
                        "FROM products"),
              "12.5|20.75|3.125|40.0");
}

TEST_F(AddProductPage, TabWalksTheFormInTheOrderItReads) {
    QApplication::setActiveWindow(window_.get());
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(window_.get());
    AddProductScreen* page = open();
    AddProductForm* form = page->form();
    chooseCategory(form, 1);
    ProductFormFields& f = form->fields();
    const QList<QWidget*> expected{f.name->field()->editor(),
                                   f.sku->field()->editor(),
                                   form->basicInfo()->generateButton(),
                                   f.barcode->field()->editor(),
                                   form->basicInfo()->categoryPicker()->comboBox(),
                                   form->basicInfo()->unitPicker()->comboBox(),
                                   f.costPrice->field()->editor(),
                                   f.sellingPrice->field()->editor(),
                                   form->stockField()->field()->editor(),
                                   f.minStockField->field()->editor()};
    expected.first()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return expected.first()->hasFocus(); }));
    QList<QWidget*> walked{QApplication::focusWidget()};
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget();
    }
    EXPECT_EQ(walked, expected);

    // then on through the picture and the note to the buttons, never back to the top
    QList<QWidget*> rest;
    for (int i = 0; i < 40 && QApplication::focusWidget() != form->saveButton(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        rest << QApplication::focusWidget();
    }
    ASSERT_TRUE(rest.contains(f.note->field()->editor()));
    ASSERT_EQ(rest.last(), form->saveButton());
    EXPECT_LT(rest.indexOf(f.note->field()->editor()), rest.indexOf(form->discardButton()));
    for (QWidget* w : expected) EXPECT_FALSE(rest.contains(w));
}

// A drop-down opens beside its field, as wide as the field, with every choice in sight.
TEST_F(AddProductPage, DropDownListsOpenBesideTheFieldShowingEveryChoice) {
    for (int i = 3; i <= 7; ++i)
        db.exec("INSERT INTO categories (id, name) VALUES (" + std::to_string(i) + ", 'Category " + std::to_string(i) +
                "')");
    AppTheme::apply(false, false);  // the application's style, as its window has it
    for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(locale.toStdString());
        Localization::instance().setLocale(locale);
        window_->setLayoutDirection(locale == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        QApplication::setActiveWindow(window_.get());
        AddProductScreen* page = open();
        AddProductForm* form = page->form();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return form->basicInfo()->categoryPicker()->comboBox()->count() == 7; }));
        for (ProductEntityDropdown* picker : {form->basicInfo()->categoryPicker(), form->basicInfo()->unitPicker()}) {
            QComboBox* combo = picker->comboBox();
            SCOPED_TRACE(combo->count());
            combo->setCurrentIndex(combo->count() - 1);
            TestEnv::flushEvents();  // the form laid out again after the choice
            combo->showPopup();
            QAbstractItemView* view = combo->view();
            ASSERT_TRUE(TestEnv::waitUntil([&] { return view->isVisible(); }));
            TestEnv::flushEvents();
            const QRect popup = view->window()->geometry();
            const QRect field(combo->mapToGlobal(QPoint(0, 0)), combo->size());
            EXPECT_GE(popup.width(), field.width());
            EXPECT_FALSE(popup.intersects(field)) << popup.y() << "+" << popup.height() << " over " << field.y();
            EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);  // nothing scrolled out of sight
            for (int row = 0; row < combo->count(); ++row) {
                const QRect rect = view->visualRect(combo->model()->index(row, 0));
                EXPECT_TRUE(rect.top() >= 0 && rect.bottom() < view->viewport()->height())
                    << combo->itemText(row).toStdString() << " at " << rect.y() << "+" << rect.height() << " of "
                    << view->viewport()->height();
            }
            combo->hidePopup();
            TestEnv::flushEvents();
        }
        page->form()->leave();
        AppConfirmDialog* dialog = nullptr;
        ASSERT_TRUE(TestEnv::waitUntil([&] { return (dialog = openConfirmDialog()) != nullptr; }));
        dialog->confirmButton()->click();
        EXPECT_FALSE(finish());
    }
    Localization::instance().setLocale(QStringLiteral("en"));
}

TEST_F(AddProductPage, DuplicateSkuOrBarcodeIsRefusedAndTheInputsStay) {
    insertProduct("p1", "Old", "LAMP-1", 1, 1, 0, 0, "2024-01-01 10:00:00.000", "'4006381333931'");
    AddProductScreen* page = open();
    AddProductForm* form = page->form();
    fillRequired(form);
    chooseCategory(form, 2);
    form->submit();
    ASSERT_TRUE(TestEnv::waitUntil([page] { return !page->cubit()->state().isSaving; }));
    TestEnv::flushEvents();
    EXPECT_EQ(db.count("products"), 1);
    EXPECT_EQ(form->fields().sku->text(), QStringLiteral("LAMP-1"));

    form->fields().sku->setText(QStringLiteral("LAMP-2"));
    form->fields().barcode->setText(QStringLiteral(" 4006381333931 "));
    bool sawBarcodeError = false;
    QObject::connect(page->cubit(), &CubitBase::stateChanged, page,
                     [&] { sawBarcodeError = sawBarcodeError || page->cubit()->state().barcodeError.has_value(); });
    form->submit();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return sawBarcodeError; }));
    EXPECT_EQ(*page->cubit()->state().barcodeError, QStringLiteral("This barcode is already used by another product"));
    EXPECT_EQ(db.count("products"), 1);
    EXPECT_EQ(rootNavigatorKey().currentPage(), page);
}

TEST_F(AddProductPage, RequiredCharacteristicsShowTheirErrorsAndAreStoredTyped) {
    addCharacteristic("10", "Colour", "text", 2, 1, 0);
    addCharacteristic("11", "Power", "number", 2, 1, 1);
    addCharacteristic("12", "Since", "date", 2, 1, 2);
    addCharacteristic("13", "Dimmable", "boolean", 2, 1, 3);
    addCharacteristic("14", "Finish", "selection", 2, 1, 4);
    addCharacteristic("15", "Rooms", "multi_selection", 2, 1, 5);
    addOption("20", "14", "Matte");
    addOption("21", "14", "Glossy");
    addOption("22", "15", "Office");
    addOption("23", "15", "Kitchen");
    AddProductScreen* page = open();
    AddProductForm* form = page->form();
    fillRequired(form);
    chooseCategory(form, 2);
    DynamicCharacteristicsForm* chars = form->characteristicsForm();
    ASSERT_TRUE(form->characteristicsCard()->isVisibleTo(form));

    form->submit();
    ASSERT_TRUE(TestEnv::waitUntil([page] { return !page->cubit()->state().characteristicErrors.isEmpty(); }));
    for (const char* id : {"10", "11", "12", "13", "14", "15"})
        EXPECT_FALSE(chars->errorShown(QString::fromLatin1(id)).isEmpty()) << id;
    EXPECT_EQ(db.count("products"), 0);

    static_cast<AppInputField*>(chars->control("10"))->setText(QStringLiteral("Black"));
    auto* power = static_cast<AppInputField*>(chars->control("11"));
    power->setText(QStringLiteral("40"));
    power->setText(QString());  // an emptied number holds no number
    EXPECT_FALSE(page->cubit()->state().characteristicValues[1].numberVal.has_value());
    power->setText(QStringLiteral("7.5"));
    chars->chooseDate(QStringLiteral("12"), QDate(2024, 5, 17));
    static_cast<QComboBox*>(chars->control("13"))->setCurrentIndex(1);
    auto* finishCombo = static_cast<QComboBox*>(chars->control("14"));
    finishCombo->setCurrentIndex(finishCombo->findData(QStringLiteral("21")));
    chars->chooseOptions(QStringLiteral("15"), {QStringLiteral("23"), QStringLiteral("22")});
    EXPECT_EQ(static_cast<AppButton*>(chars->control("15"))->label(), QStringLiteral("Select Options (2)"));
    form->submit();
    EXPECT_TRUE(finish());
    const std::string id = db.scalar("SELECT id FROM products");
    EXPECT_EQ(storedValues(id), "10:Black|-|-|-| ; 11:-|7.5|-|-| ; 12:-|-|2024-05-17T00:00:00.000|-| ; "
                                "13:-|-|-|0| ; 14:-|-|-|-|21 ; 15:-|-|-|-|22,23");
}

// The characteristics card reads in Arabic as the rest of the form does, and a number keyed in
// Arabic digits is its number.
TEST_F(AddProductPage, TheCharacteristicsCardSpeaksTheDisplayLanguage) {
    addCharacteristic("11", "Power", "number", 2, 1, 0);
    addCharacteristic("12", "Since", "date", 2, 0, 1);
    addCharacteristic("14", "Finish", "selection", 2, 0, 2);
    addCharacteristic("15", "Rooms", "multi_selection", 2, 0, 3);
    addCharacteristic("16", "Grade", "selection", 2, 0, 4);  // no options yet
    addOption("20", "14", "Matte");
    addOption("22", "15", "Office");
    addOption("23", "15", "Kitchen");
    struct English {
        ~English() { Localization::instance().setLocale(QStringLiteral("en")); }
    } back;
    Localization::instance().setLocale(QStringLiteral("ar"));
    AddProductScreen* page = open();
    AddProductForm* form = page->form();
    fillRequired(form);
    chooseCategory(form, 2);
    DynamicCharacteristicsForm* chars = form->characteristicsForm();
    EXPECT_EQ(form->characteristicsCard()->title(), QStringLiteral("الخصائص"));
    EXPECT_EQ(static_cast<QComboBox*>(chars->control("14"))->placeholderText(), QStringLiteral("اختر…"));
    EXPECT_EQ(static_cast<QComboBox*>(chars->control("16"))->placeholderText(), QStringLiteral("لم تُضف قيم بعد"));
    auto* rooms = static_cast<AppButton*>(chars->control("15"));
    chars->chooseOptions(QStringLiteral("15"), {QStringLiteral("22")});
    EXPECT_EQ(rooms->label(), QStringLiteral("اختر الخيارات (خيار واحد)"));
    chars->chooseOptions(QStringLiteral("15"), {QStringLiteral("23"), QStringLiteral("22")});
    EXPECT_EQ(rooms->label(), QStringLiteral("اختر الخيارات (خياران)"));
    static_cast<AppInputField*>(chars->control("11"))->setText(QStringLiteral("٧٫٥"));
    bool read = false;
    for (const auto& value : page->cubit()->state().characteristicValues)
        read = read || value.numberVal == std::optional<double>(7.5);
    EXPECT_TRUE(read);
}

TEST_F(AddProductPage, StateHolderDropsUnknownCategoriesAndCarriesAMessageOnlyOnce) {
    insertProduct("p1", "Old", "LAMP-1", 1, 1, 0, 0, "2024-01-01 10:00:00.000");
    AddProductScreen* page = open();
    AddProductCubit* cubit = page->cubit();
    int emitted = 0;
    QObject::connect(cubit, &CubitBase::stateChanged, page, [&] { ++emitted; });
    TestEnv::wait(cubit->categoryChanged(99));
    EXPECT_EQ(emitted, 0);
    TestEnv::wait(cubit->categoryChanged(1));  // a save needs the category's characteristics
    emitted = 0;

    ProductModel product =
        CatalogFixture::product(QStringLiteral("p2"), QStringLiteral("LAMP-1"), QStringLiteral("New"));
    TestEnv::wait(cubit->addProduct(product));
    EXPECT_EQ(emitted, 3);
    EXPECT_EQ(cubit->state().skuError, QStringLiteral("This SKU is already used by another product"));
    EXPECT_FALSE(cubit->state().isSaving);
    ProductCharacteristicValue value;
    value.characteristicId = QStringLiteral("10");
    value.textVal = QStringLiteral("a");
    cubit->updateCharacteristicValue(value);
    value.textVal = QStringLiteral("b");
    cubit->updateCharacteristicValue(value);
    EXPECT_FALSE(cubit->state().skuError.has_value());
    ASSERT_EQ(cubit->state().characteristicValues.size(), 1);
    EXPECT_EQ(cubit->state().characteristicValues[0].textVal, QStringLiteral("b"));
}

TEST_F(AddProductPage, ChangingCategoryAfterEnteringValuesAsksFirst) {
    addCharacteristic("10", "Colour", "text", 1);
    AddProductScreen* page = open();
    AddProductForm* form = page->form();
    chooseCategory(form, 1);
    static_cast<AppInputField*>(form->characteristicsForm()->control("10"))->setText(QStringLiteral("Red"));
    form->basicInfo()->categoryPicker()->choose(2);
    AppConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(TestEnv::waitUntil([&] { return (dialog = openConfirmDialog()) != nullptr; }));
    dialog->cancelButton()->click();
    EXPECT_TRUE(TestEnv::waitUntil([&] { return form->basicInfo()->categoryPicker()->selectedId() == 1; }));
    TestEnv::flushEvents();
    EXPECT_EQ(form->selectedCategoryId(), 1);
    EXPECT_EQ(page->cubit()->state().characteristicValues.size(), 1);

    form->basicInfo()->categoryPicker()->choose(2);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return (dialog = openConfirmDialog()) != nullptr; }));
    dialog->confirmButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return form->selectedCategoryId() == 2 && !form->showsProgress(); }));
    EXPECT_TRUE(page->cubit()->state().characteristicValues.isEmpty());
}

TEST_F(AddProductPage, DiscardLeavesAtOnceWhenEmptyAndAsksWhenSomethingWasTyped) {
    AddProductScreen* page = open();
    page->form()->discard();
    EXPECT_FALSE(finish());
    EXPECT_TRUE(atRoot());

    page = open();
    page->form()->fields().note->setText(QStringLiteral("x"));
    page->form()->discard();
    AppConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(TestEnv::waitUntil([&] { return (dialog = openConfirmDialog()) != nullptr; }));
    dialog->cancelButton()->click();
    TestEnv::flushEvents();
    EXPECT_EQ(rootNavigatorKey().currentPage(), page);
    page->form()->discard();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return (dialog = openConfirmDialog()) != nullptr; }));
    dialog->confirmButton()->click();
    EXPECT_FALSE(finish());
    EXPECT_EQ(db.count("products"), 0);
}

// The page's Back button and Escape leave as Discard does: at once when nothing was
// entered, after asking when something was (and staying when the answer is no).
TEST_F(AddProductPage, BackAndEscapeLeaveAtOnceWhenEmptyAndAskFirstOtherwise) {
    enum class Way { back, escape };
    auto leave = [](AddProductScreen* page, Way way) {
        if (way == Way::back)
            page->backButton()->click();
        else
            QTest::keyClick(page->form()->fields().name->field()->lineEdit(), Qt::Key_Escape);
    };
    QApplication::setActiveWindow(window_.get());
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(window_.get());
    for (const Way way : {Way::back, Way::escape}) {
        const int w = int(way);
        AddProductScreen* page = open();
        leave(page, way);
        EXPECT_FALSE(finish()) << w;
        EXPECT_TRUE(atRoot()) << w;
        EXPECT_EQ(openConfirmDialog(), nullptr) << w;

        page = open();
        page->form()->fields().name->setText(QStringLiteral("Desk lamp"));
        leave(page, way);
        AppConfirmDialog* dialog = nullptr;
        ASSERT_TRUE(TestEnv::waitUntil([&] { return (dialog = openConfirmDialog()) != nullptr; })) << w;
        dialog->cancelButton()->click();
        TestEnv::flushEvents();
        EXPECT_EQ(rootNavigatorKey().currentPage(), page) << w;
        EXPECT_EQ(page->form()->fields().name->text(), QStringLiteral("Desk lamp")) << w;
        QApplication::setActiveWindow(window_.get());
        leave(page, way);
        ASSERT_TRUE(TestEnv::waitUntil([&] { return (dialog = openConfirmDialog()) != nullptr; })) << w;
        dialog->confirmButton()->click();
        EXPECT_FALSE(finish()) << w;
        EXPECT_TRUE(atRoot()) << w;
    }
    EXPECT_EQ(db.count("products"), 0);
}

TEST_F(AddProductPage, PickerShowsTheFormsPictureAfterRemovalAndAReload) {
    AddProductScreen* page = open();
    AddProductForm* form = page->form();
    ImagePickerWidget* picker = form->imagePicker();
    ASSERT_TRUE(TestEnv::wait(picker->takePicture(writePng(QStringLiteral("a.png")))));
    const QString first = *form->picturePath();
    TestEnv::waitUntil([] { return false; }, 5);  // a later millisecond for the second copy
    ASSERT_TRUE(TestEnv::wait(picker->takePicture(writePng(QStringLiteral("b.png")))));
    EXPECT_NE(*form->picturePath(), first);
    EXPECT_TRUE(QFile::exists(first));
    chooseCategory(form, 1);
    EXPECT_EQ(picker->previewPath(), form->picturePath());
    picker->removeImage();
    EXPECT_FALSE(form->picturePath().has_value());
    EXPECT_FALSE(picker->hasPreview());
    EXPECT_TRUE(QFile::exists(first));
}

TEST_F(AddProductPage, ACopiedPictureNeverReplacesAFileAlreadyThereAndPreviewsScaled) {
    AddProductScreen* page = open();
    ImagePickerWidget* picker = page->form()->imagePicker();
    const QDir images(imagesDir());
    const qsizetype before = images.entryList(QDir::Files).size();
    // files under the very names the next copies would take, as after the clock went back
    const qint64 next = nextFileStampMillis();
    for (qint64 stamp = next + 1; stamp <= next + 100; ++stamp) {
        QFile file(QDir(imagesDir()).filePath(QString::number(stamp) + QStringLiteral(".png")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("another product's picture");
    }
    const QString source = writePng(QStringLiteral("lamp.png"));
    QStringList copies;
    for (int i = 0; i < 2; ++i) {  // twice within one millisecond, most likely
        ASSERT_TRUE(TestEnv::wait(picker->takePicture(source)));
        copies << *page->form()->picturePath();
    }
    EXPECT_NE(copies[0], copies[1]);
    EXPECT_EQ(images.entryList(QDir::Files).size(), before + 102);
    int kept = 0;
    for (const QString& name : images.entryList(QDir::Files)) {
        QFile file(images.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        if (file.readAll() == "another product's picture") ++kept;
    }
    EXPECT_EQ(kept, 100);
    // the preview is a copy scaled to the area, decoded off the UI thread
    ASSERT_TRUE(TestEnv::waitUntil([picker] { return picker->previewView()->hasPicture(); }));
    EXPECT_EQ(picker->previewView()->path(), copies[1]);
}

TEST_F(AddProductPage, AFailedCharacteristicsLoadBlocksTheSaveUntilARetrySucceeds) {
    addCharacteristic("10", "Colour", "text", 2, 1, 0);
    db.exec("UPDATE characteristics SET internal_key = NULL");  // a row the reader refuses
    AddProductScreen* page = open();
    AddProductForm* form = page->form();
    fillRequired(form);
    chooseCategory(form, 2);
    ASSERT_EQ(page->cubit()->state().characteristicsLoad, CharacteristicsLoad::failed);
    EXPECT_TRUE(form->characteristicsNotice()->isVisibleTo(form));
    EXPECT_TRUE(form->characteristicsRetryButton()->isVisibleTo(form));
    EXPECT_TRUE(form->characteristicsNoticeText()->text().startsWith("Failed to load category characteristics: "));
    EXPECT_FALSE(form->characteristicsForm()->isVisibleTo(form));

    // the required value cannot be checked, so nothing is stored
    form->submit();
    TestEnv::flushEvents();
    EXPECT_FALSE(page->cubit()->state().isSaving);
    EXPECT_EQ(db.count("products"), 0);
    ProductModel direct =
        CatalogFixture::product(QStringLiteral("p9"), QStringLiteral("DIRECT"), QStringLiteral("X"), 2);
    TestEnv::wait(page->cubit()->addProduct(direct));
    EXPECT_EQ(page->cubit()->state().error, AddProductCubit::characteristicsNotLoadedMessage());
    EXPECT_EQ(db.count("products"), 0);

    db.exec("UPDATE characteristics SET internal_key = 'K10'");
    form->characteristicsRetryButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil(
        [page] { return page->cubit()->state().characteristicsLoad == CharacteristicsLoad::loaded; }));
    TestEnv::waitUntil([form] { return !form->showsProgress(); });
    EXPECT_FALSE(form->characteristicsNotice()->isVisibleTo(form));
    form->submit();  // now the required check runs and refuses
    ASSERT_TRUE(TestEnv::waitUntil([page] { return page->cubit()->state().characteristicErrors.contains("10"); }));
    EXPECT_EQ(db.count("products"), 0);
}

TEST_F(AddProductPage, AnEarlierCategorysLoadFinishingLateDoesNotReplaceTheChosenOne) {
    addCharacteristic("10", "Colour", "text", 1);
    addCharacteristic("11", "Weight", "number", 2);
    AddProductScreen* page = open();
    AddProductCubit* cubit = page->cubit();
    auto first = cubit->categoryChanged(1);
    auto second = cubit->categoryChanged(2);
    TestEnv::wait(std::move(second));
    TestEnv::wait(std::move(first));
    ASSERT_EQ(cubit->state().categoryCharacteristics.size(), 1);
    EXPECT_EQ(cubit->state().categoryCharacteristics[0].id, QStringLiteral("11"));
    EXPECT_EQ(cubit->state().characteristicsCategoryId, 2);
    EXPECT_EQ(cubit->state().characteristicsLoad, CharacteristicsLoad::loaded);
    EXPECT_FALSE(cubit->state().isLoading);
}

// The inventory settings fill a new product: automatic SKU in the catalogue's pattern for an
// empty one, a required barcode, the default unit and the low-stock threshold as minimum.
TEST_F(AddProductPage, InventorySettingsFillANewProduct) {
    insertProduct("a", "Tea", "SHOP-0007", 1, 1, 0, 0, "2025-01-01 10:00:00");
    insertProduct("b", "Rice", "SHOP-0012", 1, 1, 0, 0, "2025-01-01 10:00:00");
    EffectiveSettingsValues settings;
    settings.defaultUnitId = 2;
    settings.lowStockThreshold = 7;
    settings.requireBarcode = true;
    EffectiveSettings::instance().set(settings);

    AddProductScreen* page = open();
    AddProductForm* form = page->form();
    EXPECT_EQ(form->selectedUnitId(), 2);
    EXPECT_EQ(form->fields().minStockField->text(), QStringLiteral("7"));
    // What the settings filled in is no entry: leaving asks nothing.
    page->form()->discard();
    EXPECT_FALSE(finish());

    page = open();
    form = page->form();
    form->fields().name->setText(QStringLiteral("Desk lamp"));
    form->fields().sellingPrice->setText(QStringLiteral("12.5"));
    chooseCategory(form, 2);
    form->submit();
    EXPECT_EQ(form->fields().barcode->errorText(), QStringLiteral("This field is required"));
    EXPECT_EQ(form->fields().sku->errorText(), QString());
    TestEnv::flushEvents();
    EXPECT_EQ(db.count("products"), 2);

    form->fields().barcode->setText(QStringLiteral("622100"));
    form->submit();
    EXPECT_TRUE(finish());
    EXPECT_EQ(db.scalar("SELECT sku || '|' || unit_id || '|' || min_stock || '|' || barcode FROM products WHERE name = "
                        "'Desk lamp'"),
              "SHOP-0013|2|7.0|622100");
}

TEST_F(AddProductPage, WithoutAutomaticSkuOrRequiredBarcodeTheFormAsksForTheSkuOnly) {
    EffectiveSettingsValues settings;
    settings.autoSku = false;
    settings.lowStockThreshold = 0;
    EffectiveSettings::instance().set(settings);
    AddProductForm* form = open()->form();
    EXPECT_EQ(form->selectedUnitId(), std::nullopt);
    EXPECT_EQ(form->fields().minStockField->text(), QString());
    form->submit();
    EXPECT_EQ(form->fields().sku->errorText(), QStringLiteral("This field is required"));
    EXPECT_EQ(form->fields().barcode->errorText(), QString());
}

}  // namespace
