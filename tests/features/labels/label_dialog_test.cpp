#include "features/labels/presentation/dialogs/label_dialog.h"

#include "core/dependency_injection/service_locator.h"
#include "core/documents/barcode.h"
#include "core/documents/report_export_service.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "features/labels/data/datasources/in_store_codes.h"
#include "features/labels/data/datasources/label_datasource.h"
#include "features/labels/presentation/cubit/label_cubit.h"
#include "features/labels/presentation/documents/label_document.h"
#include "features/labels/presentation/documents/label_output.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "support/screenshots.h"
#include "support/test_database.h"
#include "support/test_env.h"
#include "support/tool_output.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using labels::LabelDialog;

namespace {

class LabelDialogTest : public ::testing::Test {
protected:
    LabelDialogTest() {
        db.exec("INSERT INTO categories (id, name) VALUES (1, 'Grocery')");
        db.exec("INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc')");
        db.exec("INSERT INTO products (id, name, barcode, category_id, unit_id, cost_price, selling_price) VALUES "
                "('A', 'حليب طازج', NULL, 1, 1, 8, 12.5), ('B', 'Olive oil', '96385074', 1, 1, 60, 89.75), "
                "('C', 'Tea bags', 'TEA-0042', 1, 1, 30, 45)");
        auto& sl = serviceLocator();
        sl.reset();
        auto products = std::make_shared<ProductLocalDatasource>(db.shared());
        sl.registerInstance<ProductLocalDatasource>(products);
        sl.registerInstance<labels::LabelDatasource>(std::make_shared<labels::LabelDatasource>(db.shared(), products));
        window = std::make_unique<QWidget>();
        window->resize(1280, 820);
        window->show();
    }
    ~LabelDialogTest() override {
        delete dialog;
        TestEnv::flushEvents();
        window.reset();
        labels::LabelOutput::setDialogOverride({});
        ReportExportService::setLocationChooser({});
        serviceLocator().reset();
    }

    LabelDialog* open(QList<LabelRequest> requests) {
        dialog = new LabelDialog(std::move(requests), window.get());
        dialog->open();
        EXPECT_TRUE(
            TestEnv::waitUntil([&] { return dialog->cubit()->state().status == labels::LabelState::Status::ready; }));
        TestEnv::flushEvents();
        return dialog;
    }

    static void typeInto(QAbstractSpinBox* box, const QString& text) {
        box->setFocus();
        QLineEdit* edit = box->findChild<QLineEdit*>();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    // Types the text into the search and waits for its results (ids, best first).
    void searchFor(const QString& text) {
        dialog->searchField()->setFocus();
        dialog->searchField()->setText(text);
        TestEnv::waitUntil([&] { return dialog->resultsFor() == text; });
    }
    QStringList resultIds() const {
        QStringList ids;
        for (int row = 0; row < dialog->resultsList()->count(); ++row)
            ids << dialog->resultsList()->item(row)->data(Qt::UserRole).toString();
        return ids;
    }
    std::map<QString, int> counts() const {
        std::map<QString, int> out;
        for (const labels::LabelLine& line : dialog->cubit()->state().lines) out[line.item.productId] = line.count;
        return out;
    }

    QString code(const char* product) {
        return QString::fromStdString(
            db.scalar(std::string("SELECT barcode FROM products WHERE id = '") + product + "'"));
    }

    // The barcode of each of the first `count` labels of the file, in order ("" for none):
    // each label cut out of its page, as zbar reports one symbol once per picture.
    static QStringList barcodes(const QString& pdf, const labels::LabelLayout& layout, int count) {
        constexpr int kDpi = 300;
        const QString base = pdf.chopped(4);
        runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(kDpi), pdf, base});
        const QStringList pages =
            QDir(QFileInfo(pdf).path())
                .entryList({QFileInfo(base).fileName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name);
        const double perMm = kDpi / 25.4;
        QStringList read;
        for (int index = 0; index < count; ++index) {
            const int page = index / layout.labelsPerPage();
            if (page >= pages.size()) break;
            const QImage image(QFileInfo(pdf).dir().filePath(pages[page]));
            const QRectF mm = layout.labelRect(index % layout.labelsPerPage());
            const QString part = base + QStringLiteral("-part.png");
            image
                .copy(QRect(int(mm.left() * perMm), int(mm.top() * perMm), int(mm.width() * perMm),
                            int(mm.height() * perMm)))
                .save(part);
            read << runTool(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), part}).trimmed();
        }
        return read;
    }

    TestDatabase db;
    std::unique_ptr<QWidget> window;
    QPointer<LabelDialog> dialog;
};

}  // namespace

// From a receipt's lines: their counts, an in-store code for the product without one, the
// count typed, a roll's labels saved as a PDF whose barcodes read as the products' codes.
TEST_F(LabelDialogTest, GivesCodesAndSavesTheChosenLabelsOnARoll) {
    open({{QStringLiteral("A"), 2}, {QStringLiteral("B"), 3}});
    ASSERT_EQ(dialog->countBoxes().size(), 2);
    EXPECT_EQ(dialog->countBoxes()[0]->value(), 2);
    EXPECT_EQ(dialog->countBoxes()[1]->value(), 3);
    EXPECT_EQ(dialog->codesLabel()->text(), trPlural("labels.withoutCode", 1));
    ASSERT_TRUE(dialog->giveCodesButton()->isVisible());

    QTest::mouseClick(dialog->giveCodesButton(), Qt::LeftButton);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return dialog->codesLabel()->text() == trPlural("labels.codesGiven", 1); }));
    const QString given = code("A");
    EXPECT_EQ(labels::InStoreCodes::serialOf(given), 1);
    EXPECT_FALSE(dialog->giveCodesButton()->isVisible());

    typeInto(dialog->countBoxes()[1], QStringLiteral("1"));
    EXPECT_EQ(dialog->cubit()->state().labelCount(), 3);
    dialog->layoutBox()->setCurrentIndex(LabelDialog::roll38x25);
    EXPECT_EQ(dialog->summaryLabel()->text(),
              trKey("labels.summary", {{QStringLiteral("labels"), trPlural("labels.labelCount", 3)},
                                       {QStringLiteral("pages"), trPlural("labels.pageCount", 3)}}));

    // The in-store EAN-13 needs 42.4 mm at whole 203 dpi dots, more than the roll's 38: the
    // dialog says so, prints nothing and offers Code 128, which holds the same code in 35.8 mm.
    EXPECT_FALSE(dialog->savePdfButton()->isEnabled());
    EXPECT_FALSE(dialog->printButton()->isEnabled());
    EXPECT_TRUE(dialog->fitLabel()->isVisible());
    EXPECT_EQ(dialog->fitLabel()->text(), trPlural("labels.codesTooWide", 1));
    EXPECT_FALSE(dialog->fewerColumnsButton()->isVisible());
    ASSERT_TRUE(dialog->narrowCodesButton()->isVisible());
    QTest::mouseClick(dialog->narrowCodesButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->fitLabel()->isVisible());
    EXPECT_TRUE(dialog->layout().narrowCodes);

    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("roll.pdf"));
    ReportExportService::setLocationChooser(
        [saved](const QString&, const QString&) { return std::optional<QString>(saved); });
    ASSERT_TRUE(dialog->savePdfButton()->isEnabled());
    QTest::mouseClick(dialog->savePdfButton(), Qt::LeftButton);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return QFileInfo(saved).size() > 0 && dialog->printButton()->isEnabled(); }));
    EXPECT_EQ(barcodes(saved, dialog->layout(), 3), (QStringList{given, given, QStringLiteral("96385074")}));
    const QString text = runTool(QStringLiteral("pdftotext"), {saved, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("حليب طازج"))) << text.toStdString();
}

// From the products page: products picked by name, another grid typed in, printed.
TEST_F(LabelDialogTest, PicksProductsAndPrintsAnotherGrid) {
    open({});
    EXPECT_TRUE(dialog->countBoxes().isEmpty());
    EXPECT_FALSE(dialog->printButton()->isEnabled());
    for (const char* typed : {"Tea", "Olive", "Tea"}) {
        SCOPED_TRACE(typed);
        searchFor(QString::fromLatin1(typed));
        ASSERT_EQ(resultIds().size(), 1);
        QTest::keyClick(dialog->searchField(), Qt::Key_Return);
    }
    // Each choice counts, however quickly they follow each other.
    ASSERT_TRUE(TestEnv::waitUntil(
        [&] { return dialog->countBoxes().size() == 2 && dialog->cubit()->state().labelCount() == 3; }));
    EXPECT_EQ(dialog->countBoxes()[0]->value(), 2);  // Tea, twice
    EXPECT_EQ(dialog->countBoxes()[1]->value(), 1);

    typeInto(dialog->allCountBox(), QStringLiteral("3"));
    QTest::mouseClick(dialog->applyAllButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->countBoxes()[0]->value(), 3);
    EXPECT_EQ(dialog->countBoxes()[1]->value(), 3);

    dialog->layoutBox()->setCurrentIndex(LabelDialog::otherSheet);
    typeInto(dialog->columnsBox(), QStringLiteral("2"));
    typeInto(dialog->rowsBox(), QStringLiteral("4"));
    typeInto(dialog->topMarginBox(), QStringLiteral("10"));
    EXPECT_EQ(dialog->layout(), labels::LabelLayout::sheet(2, 4, 10, 0));
    EXPECT_EQ(dialog->summaryLabel()->text(),
              trKey("labels.summary", {{QStringLiteral("labels"), trPlural("labels.labelCount", 6)},
                                       {QStringLiteral("pages"), trPlural("labels.pageCount", 1)}}));

    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("sheet.pdf"));
    labels::LabelOutput::setDialogOverride([printed] { return std::optional<QString>(printed); });
    QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return QFileInfo(printed).size() > 0; }));
    EXPECT_EQ(barcodes(printed, dialog->layout(), 6),
              (QStringList{"TEA-0042", "TEA-0042", "TEA-0042", "96385074", "96385074", "96385074"}));

    // A roll too small for a label prints nothing.
    dialog->layoutBox()->setCurrentIndex(LabelDialog::otherRoll);
    typeInto(dialog->widthBox(), QStringLiteral("5"));
    EXPECT_EQ(dialog->summaryLabel()->text(), trKey("labels.doesNotFit"));
    EXPECT_FALSE(dialog->printButton()->isEnabled());
    EXPECT_FALSE(dialog->savePdfButton()->isEnabled());

    QTest::mouseClick(dialog->removeButtons()[0], Qt::LeftButton);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return dialog->countBoxes().size() == 1; }));
    EXPECT_EQ(dialog->cubit()->state().lines[0].item.productId, QStringLiteral("B"));
}

// The search finds by barcode and SKU as well as by name, and ranks names that start with the
// text first, then names with a word that starts with it, then the rest.
TEST_F(LabelDialogTest, SearchFindsByCodeAndRanksNamesThatStartWithTheText) {
    db.exec("INSERT INTO categories (id, name) VALUES (2, 'Drinks')");
    db.exec("INSERT INTO products (id, name, sku, barcode, category_id, unit_id, cost_price, selling_price, "
            "current_stock) VALUES "
            "('D', 'Chocolate Bar', NULL, '4006381333931', 1, 1, 1, 2, 3), "
            "('E', 'Cola', NULL, '5449000000996', 2, 1, 1, 2, 5), "
            "('F', 'Coconut water', NULL, NULL, 2, 1, 1, 2, 2.5), "
            "('G', 'Hot cocoa', 'HC-100', NULL, 2, 1, 1, 2, 0), "
            "('H', 'Rice 50% off', 'CO', NULL, 1, 1, 1, 2, 0)");
    open({});
    struct Case {
        const char* typed;
        QStringList expected;
    };
    const Case cases[] = {
        // The SKU that is the text, then names from the start, then a word's start, then inside.
        {"co", {"H", "F", "E", "G", "D"}},
        {"CO", {"H", "F", "E", "G", "D"}},
        {"5449000000996", {"E"}},
        {"963850", {"B"}},
        {"hc-100", {"G"}},
        {"TEA-0042", {"C"}},
        {"حليب", {"A"}},
        // A LIKE wildcard typed is a character like any other.
        {"0%", {"H"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        searchFor(QString::fromUtf8(c.typed));
        EXPECT_EQ(resultIds(), c.expected);
    }
    searchFor(QStringLiteral("co"));
    QTest::mouseClick(dialog->resultsList()->viewport(), Qt::LeftButton, {},
                      dialog->resultsList()->visualItemRect(dialog->resultsList()->item(2)).center());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return counts() == std::map<QString, int>{{"E", 1}}; }));

    searchFor(QStringLiteral("zzz"));
    EXPECT_TRUE(dialog->resultsList()->isHidden());
    EXPECT_FALSE(dialog->addFoundButton()->isEnabled());
}

// A whole category, and everything a search found, in one action each: one label each, or
// as many as each product has whole units in stock.
TEST_F(LabelDialogTest, AddsAWholeCategoryAndEverythingFound) {
    db.exec("INSERT INTO categories (id, name) VALUES (2, 'Drinks')");
    db.exec("INSERT INTO products (id, name, sku, barcode, category_id, unit_id, cost_price, selling_price, "
            "current_stock) VALUES "
            "('D', 'Chocolate Bar', NULL, '4006381333931', 1, 1, 1, 2, 3), "
            "('E', 'Cola', NULL, '5449000000996', 2, 1, 1, 2, 5), "
            "('F', 'Coconut water', NULL, NULL, 2, 1, 1, 2, 2.5), "
            "('G', 'Hot cocoa', 'HC-100', NULL, 2, 1, 1, 2, 0)");
    open({{QStringLiteral("B"), 2}});
    ASSERT_TRUE(TestEnv::waitUntil([&] { return dialog->categoryBox()->count() == 2; }));
    EXPECT_EQ(dialog->howManyBox()->currentIndex(), LabelDialog::oneEach);

    dialog->categoryBox()->setCurrentIndex(dialog->categoryBox()->findText(QStringLiteral("Drinks")));
    QTest::mouseClick(dialog->addCategoryButton(), Qt::LeftButton);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return counts().size() == 4; }));
    EXPECT_EQ(counts(), (std::map<QString, int>{{"B", 2}, {"E", 1}, {"F", 1}, {"G", 1}}));

    // With the stock quantity: Cola 5, Coconut water 2 of its 2.5, Hot cocoa none, Chocolate Bar 3.
    dialog->howManyBox()->setCurrentIndex(LabelDialog::stockQuantity);
    searchFor(QStringLiteral("co"));
    ASSERT_EQ(resultIds(), (QStringList{"F", "E", "G", "D"}));
    QTest::mouseClick(dialog->addFoundButton(), Qt::LeftButton);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return counts().size() == 5; }));
    EXPECT_EQ(counts(), (std::map<QString, int>{{"B", 2}, {"D", 3}, {"E", 6}, {"F", 3}, {"G", 1}}));
    EXPECT_EQ(dialog->cubit()->state().labelCount(), 15);
}

TEST_F(LabelDialogTest, Screenshots) {
    const QString directory = Screenshots::directory();
    if (directory.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    for (const char* locale : {"en", "ar"}) {
        for (const bool dark : {false, true}) {
            Localization::instance().setLocale(QString::fromLatin1(locale));
            AppTheme::apply(dark, false);
            open({{QStringLiteral("A"), 2}, {QStringLiteral("B"), 3}, {QStringLiteral("C"), 4}});
            TestEnv::waitForAnimations(dialog);
            EXPECT_TRUE(Screenshots::save(window.get(), directory, QStringLiteral("labels_sheet"), dark,
                                          QString::fromLatin1(locale)));
            dialog->layoutBox()->setCurrentIndex(LabelDialog::roll50x30);
            TestEnv::waitForAnimations(dialog);
            EXPECT_TRUE(Screenshots::save(window.get(), directory, QStringLiteral("labels_roll"), dark,
                                          QString::fromLatin1(locale)));
            // A grid too narrow for the EAN-8: what the dialog says and offers.
            dialog->layoutBox()->setCurrentIndex(LabelDialog::otherSheet);
            typeInto(dialog->columnsBox(), QStringLiteral("8"));
            TestEnv::waitForAnimations(dialog);
            EXPECT_TRUE(dialog->fitLabel()->isVisible());
            EXPECT_TRUE(Screenshots::save(window.get(), directory, QStringLiteral("labels_too_narrow"), dark,
                                          QString::fromLatin1(locale)));
            delete dialog;
        }
    }
    Screenshots::restoreDefaults();
    // The labels themselves as a 203 dpi label printer prints them: a long Arabic name, a
    // sheet and both rolls.
    std::vector<labels::LabelItem> printed;
    for (const auto& [name, code] :
         {std::pair<QString, QString>{
              QStringLiteral("عصير برتقال طبيعي بدون سكر مضاف عبوة عائلية كبيرة الحجم من مزارع الدلتا المختارة "
                             "بعناية ومعبأ في زجاجات محكمة الإغلاق"),
              QStringLiteral("6221234567891")},
          {QStringLiteral("Extra virgin olive oil, cold pressed, 1 litre glass bottle"), QStringLiteral("96385074")},
          {QStringLiteral("Tea bags"), QStringLiteral("TEA-0042")}}) {
        labels::LabelItem item;
        item.name = name;
        item.price = 1234.5;
        item.code = code;
        printed.push_back(item);
    }
    int at = 0;
    for (labels::LabelLayout layout : labels::LabelLayout::builtIn()) {
        layout.narrowCodes = true;
        const QString base = QDir(directory).filePath(QStringLiteral("labels_printed_%1").arg(at++));
        labels::LabelDocument::writePdf(base + QStringLiteral(".pdf"), layout, printed);
        runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("203"),
                                             QStringLiteral("-singlefile"), base + QStringLiteral(".pdf"), base});
        QFile::remove(base + QStringLiteral(".pdf"));
    }
}

// Two quick choices of one product are two labels, though the first is still being read.
TEST_F(LabelDialogTest, QuickRepeatedChoicesEachCount) {
    labels::LabelCubit cubit(serviceLocator().get<labels::LabelDatasource>());
    cubit.add(QStringLiteral("C"));
    cubit.add(QStringLiteral("C"));
    cubit.add(QStringLiteral("B"));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return cubit.state().labelCount() == 3; }));
    ASSERT_EQ(cubit.state().lines.size(), 2u);
    EXPECT_EQ(cubit.state().lines[0].item.productId, QStringLiteral("C"));
    EXPECT_EQ(cubit.state().lines[0].count, 2);
    cubit.close();
}
