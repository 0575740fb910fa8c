#include "stock_take_page_fixture.h"

#include "core/components/status_chip.h"
#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/localization/localization.h"
#include "core/state/blind_counts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/screen_scale.h"
#include "features/category/data/datasources/category_local_datasource.h"
#include "features/characteristics/data/datasources/characteristics_local_datasource_impl.h"
#include "features/characteristics/data/repositories/characteristics_repository_impl.h"
#include "features/pos/data/models/pos_product.h"
#include "features/pos/presentation/widgets/product_grid.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/domain/usecases/save_product_with_characteristics_use_case.h"
#include "features/product/presentation/cubit/product_cubit.h"
#include "features/product/presentation/screens/product_screen.h"
#include "features/product/presentation/widgets/product_characteristic_chips.h"
#include "features/product/presentation/widgets/product_list_view.h"
#include "features/stock_take/presentation/cubit/stock_take_cubit.h"
#include "features/stock_take/presentation/screens/stock_take_screen.h"
#include "features/unit/data/datasources/unit_local_datasource.h"
#include "support/screenshots.h"
#include "support/test_env.h"
#include "support/tool_output.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace stock_take;

namespace {

// Marks a stock badge's text among the page's texts.
const QString kChip = QStringLiteral("badge: ");

// The page fixture's shop (cola 7331, tea 4219, chips 8642) with the products page and the
// counter's tiles beside the stock takes page, their services wired as the application does.
class BlindCountScreens : public StockTakePageFixture {
protected:
    BlindCountScreens() {
        products = std::make_shared<ProductLocalDatasource>(db.shared());
        auto& sl = serviceLocator();
        ProductCharacteristicChips::resetCategoryCache();
        sl.registerInstance<ProductLocalDatasource>(products);
        sl.registerInstance<CategoryLocalDatasource>(std::make_shared<CategoryLocalDatasource>(db.shared()));
        sl.registerInstance<UnitLocalDatasource>(std::make_shared<UnitLocalDatasource>(db.shared()));
        auto characteristics = std::make_shared<CharacteristicsRepositoryImpl>(
            std::make_shared<CharacteristicsLocalDatasourceImpl>(db.shared()));
        sl.registerInstance<CharacteristicsRepository>(characteristics);
        sl.registerInstance<SaveProductWithCharacteristicsUseCase>(
            std::make_shared<SaveProductWithCharacteristicsUseCase>(products, characteristics));
        TestEnv::wait(datasource->publishBlindCounts());
        TestEnv::flushEvents();
    }
    ~BlindCountScreens() override {
        productsWindow.reset();
        counterWindow.reset();
        TestEnv::flushEvents();
        ProductCharacteristicChips::resetCategoryCache();
    }

    // Every text of the products page, its cards' included.
    QStringList productsPageTexts() {
        productsWindow = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(productsWindow.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* screen = new ProductScreen({}, productsWindow.get());
        layout->addWidget(screen);
        productsWindow->resize(1280, 720);
        productsWindow->show();
        EXPECT_TRUE(TestEnv::waitUntil([screen] {
            return screen->list()->shown() == ProductListView::Shown::list ||
                   screen->list()->shown() == ProductListView::Shown::grid;
        }));
        TestEnv::waitUntil([screen] { return screen->list()->showsCurrentState(); });
        TestEnv::flushEvents();
        QStringList texts;
        for (const AppLabel* label : screen->findChildren<AppLabel*>())
            if (label->isVisibleTo(screen)) texts << label->text() << label->toolTip();
        for (const StatusChip* chip : screen->findChildren<StatusChip*>())
            if (chip->isVisibleTo(screen)) texts << kChip + chip->label();
        return texts;
    }

    // The counter's tiles of every product as read from the file, drawn into a PDF and read
    // back: what a cashier sees on them.
    QString counterTilesText() {
        const auto read = TestEnv::wait(products->getProducts());
        EXPECT_TRUE(read.isSuccess());
        auto offered = std::make_shared<std::vector<PosProductPtr>>();
        for (const ProductModel& product : read.data())
            offered->push_back(std::make_shared<const PosProduct>(PosProduct::fromProduct(product)));
        counterWindow = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(counterWindow.get());
        auto* model = new pos::PosProductListModel(counterWindow.get());
        model->setProducts(offered);
        auto* tiles = new pos::ProductTileView(model, counterWindow.get());
        layout->addWidget(tiles);
        counterWindow->resize(1000, 400);
        counterWindow->show();
        TestEnv::flushEvents();
        const QString path = pdfFolder.filePath(QStringLiteral("tiles%1.pdf").arg(++drawn));
        {
            QPdfWriter pdf(path);
            QPainter painter(&pdf);
            tiles->viewport()->render(&painter);
        }
        return runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    }

    void post() {
        QTest::mouseClick(page->postButton(), Qt::LeftButton);
        ASSERT_TRUE(TestEnv::waitUntil([] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<AppConfirmDialog*>(top) && top->isVisible()) return true;
            return false;
        }));
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<AppConfirmDialog*>(top); dialog && dialog->isVisible())
                QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(TestAdminLock::answer(true));
        ASSERT_TRUE(TestEnv::waitUntil([this] { return page->cubit()->state().action == StockTakeAction::posted; }));
        TestEnv::flushEvents();
    }

    std::shared_ptr<ProductLocalDatasource> products;
    std::unique_ptr<QWidget> productsWindow;
    std::unique_ptr<QWidget> counterWindow;
    QTemporaryDir pdfFolder;
    int drawn = 0;
};

QStringList holding(const QStringList& texts, const QStringList& needles) {
    QStringList found;
    for (const QString& text : texts)
        for (const QString& needle : needles)
            if (text.contains(needle)) found << text;
    return found;
}

// Cola's stock (7331) and its variance once counted 7329 (-2, valued -5.00 at 2.50); tea's
// stock (4219), left uncounted.
const QStringList kCola{QStringLiteral("7331"), QStringLiteral("7,331")};
const QStringList kTea{QStringLiteral("4219"), QStringLiteral("4,219")};
const QStringList kColaCounted{QStringLiteral("7329"), QStringLiteral("7,329")};
const QStringList kChips{QStringLiteral("8642"), QStringLiteral("8,642")};

}  // namespace

// A blind count of the drinks: while it is open no screen shows cola's or tea's stock, nor
// cola's variance, while the chips, not in the count, keep showing theirs; once posted the
// review shows what was expected and the variance, and the pages the stock again.
TEST_F(BlindCountScreens, ACountedProductsStockAndVarianceShowNowhereUntilTheBlindCountIsPosted) {
    openPage();
    startCount(QStringLiteral("Category: Drinks"), true);
    typeCount(QStringLiteral("Cola 330 ml"), QStringLiteral("7329"));
    ASSERT_TRUE(BlindCounts::instance().contains(QStringLiteral("cola")));
    EXPECT_FALSE(BlindCounts::instance().contains(QStringLiteral("chips")));

    const QStringList countingTexts = visibleTexts();
    EXPECT_TRUE(holding(countingTexts, kCola + kTea).isEmpty()) << countingTexts.join(" | ").toStdString();
    QTest::mouseClick(page->reviewButton(), Qt::LeftButton);
    TestEnv::flushEvents();
    ASSERT_TRUE(page->varianceTable()->isVisibleTo(page));
    const QStringList review = visibleTexts();
    EXPECT_FALSE(holding(review, kColaCounted).isEmpty()) << review.join(" | ").toStdString();
    const QStringList hiddenInReview =
        kCola + kTea + QStringList{trKey("stockTake.columns.expected"), trKey("stockTake.columns.variance"),
                                   trKey("stockTake.columns.value"),    trKey("stockTake.totals.shortage"),
                                   trKey("stockTake.totals.surplus"),   trKey("stockTake.totals.net")};
    EXPECT_TRUE(holding(review, hiddenInReview).isEmpty()) << holding(review, hiddenInReview).join(" | ").toStdString();

    const QStringList productsPage = productsPageTexts();
    EXPECT_TRUE(productsPage.contains(QStringLiteral("Cola 330 ml"))) << productsPage.join(" | ").toStdString();
    EXPECT_TRUE(holding(productsPage, kCola + kTea).isEmpty()) << productsPage.join(" | ").toStdString();
    EXPECT_EQ(productsPage.count(trKey("products.stockBeingCounted")), 2) << productsPage.join(" | ").toStdString();
    EXPECT_FALSE(holding(productsPage, kChips).isEmpty()) << productsPage.join(" | ").toStdString();
    const qsizetype badgesWhileCounting = holding(productsPage, {kChip}).size();

    const QString counter = counterTilesText();
    EXPECT_TRUE(counter.contains(QStringLiteral("Cola"))) << counter.toStdString();
    EXPECT_TRUE(holding({counter}, kCola + kTea).isEmpty()) << counter.toStdString();
    EXPECT_FALSE(holding({counter}, kChips).isEmpty()) << counter.toStdString();

    post();
    EXPECT_FALSE(BlindCounts::instance().contains(QStringLiteral("cola")));
    ASSERT_TRUE(page->varianceTable()->isVisibleTo(page));  // a posted count shows its review
    const QStringList posted = visibleTexts();
    for (const QStringList& shown :
         {kCola, kTea, QStringList{trKey("stockTake.columns.expected")},
          QStringList{trKey("stockTake.columns.variance")}, QStringList{trKey("stockTake.totals.shortage")}})
        EXPECT_FALSE(holding(posted, shown).isEmpty())
            << shown.first().toStdString() << ": " << posted.join(" | ").toStdString();
    QTableWidget* variances = page->varianceTable();
    ASSERT_EQ(variances->rowCount(), 1);
    for (int column = 0; column < variances->columnCount(); ++column)
        if (variances->horizontalHeaderItem(column)->text() == trKey("stockTake.columns.variance")) {
            EXPECT_EQ(variances->item(0, column)->text(), QStringLiteral("-2"));
        }

    // Cola now holds what was counted; tea kept its stock.
    const QStringList productsAfter = productsPageTexts();
    EXPECT_FALSE(holding(productsAfter, kColaCounted).isEmpty()) << productsAfter.join(" | ").toStdString();
    EXPECT_FALSE(holding(productsAfter, kTea).isEmpty()) << productsAfter.join(" | ").toStdString();
    EXPECT_FALSE(productsAfter.contains(trKey("products.stockBeingCounted")));
    // In or out of stock is no badge of the two counted products until the count is posted.
    EXPECT_EQ(holding(productsAfter, {kChip}).size(), badgesWhileCounting + 2)
        << productsAfter.join(" | ").toStdString();
    const QString counterAfter = counterTilesText();
    EXPECT_FALSE(holding({counterAfter}, kColaCounted).isEmpty()) << counterAfter.toStdString();
    EXPECT_FALSE(holding({counterAfter}, kTea).isEmpty()) << counterAfter.toStdString();
}

// A count left open when the program closed is still blind at the next start: the set is
// read from the file, not kept by the page that started it.
TEST_F(BlindCountScreens, AnOpenBlindCountIsReadBackFromTheFile) {
    TestEnv::wait(datasource->start({Scope::all, {}, {}}, true));
    BlindCounts::publish({});
    TestEnv::flushEvents();
    EXPECT_FALSE(BlindCounts::instance().contains(QStringLiteral("tea")));
    TestEnv::wait(datasource->publishBlindCounts());
    ASSERT_TRUE(TestEnv::waitUntil([] { return BlindCounts::instance().contains(QStringLiteral("tea")); }));
    EXPECT_TRUE(BlindCounts::instance().contains(QStringLiteral("chips")));
    const QStringList productsPage = productsPageTexts();
    EXPECT_TRUE(holding(productsPage, kCola + kTea + kChips).isEmpty()) << productsPage.join(" | ").toStdString();
}

TEST_F(BlindCountScreens, Screenshots) {
    const QString dir = Screenshots::directory();
    if (dir.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    TestEnv::wait(datasource->start({Scope::category, QStringLiteral("1"), QStringLiteral("Drinks")}, true));
    ASSERT_TRUE(TestEnv::waitUntil([] { return BlindCounts::instance().contains(QStringLiteral("cola")); }));
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            productsPageTexts();
            if (locale == QLatin1String("ar")) productsWindow->setLayoutDirection(Qt::RightToLeft);
            TestEnv::waitForAnimations();
            ASSERT_TRUE(Screenshots::save(productsWindow.get(), dir, "stock_take_blind_products", dark, locale));
            productsWindow.reset();  // the shot is of the screen where the window stands
            TestEnv::flushEvents();
            counterTilesText();
            if (locale == QLatin1String("ar")) counterWindow->setLayoutDirection(Qt::RightToLeft);
            TestEnv::flushEvents();
            ASSERT_TRUE(Screenshots::save(counterWindow.get(), dir, "stock_take_blind_counter", dark, locale));
            counterWindow.reset();
            TestEnv::flushEvents();
        }
    }
    Screenshots::restoreDefaults();
    Localization::instance().setLocale(QStringLiteral("en"));
}
