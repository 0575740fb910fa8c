// Renders the stock receipts page, its form and details into $AMBREL_SCREENSHOT_DIR in both
// themes and languages.

#include "receipts_fixture.h"

#include "core/localization/localization.h"
#include "core/navigation/app_navigator.h"
#include "core/navigation/home_cubit.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/screen_scale.h"
#include "features/stock_receipts/presentation/cubit/stock_entry_cubit.h"
#include "features/stock_receipts/presentation/screens/new_stock_entry_screen.h"
#include "features/stock_receipts/presentation/screens/stock_entry_screen.h"
#include "features/stock_receipts/presentation/sections/stock_entry_details.h"
#include "features/stock_receipts/presentation/widgets/entry_line_row.h"
#include "support/screenshots.h"
#include "support/test_env.h"

#include <QApplication>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

class ReceiptScreenshots : public ReceiptsFixture {
protected:
    void SetUp() override {
        dir_ = Screenshots::directory();
        if (dir_.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
        db.exec("UPDATE products SET name = 'Sparkling water 500 ml' WHERE id = 'P'");
        db.exec("UPDATE products SET name = 'Orange juice 1 L', sku = 'SKU-Q' WHERE id = 'Q'");
        for (int i = 1; i <= 9; ++i) {
            StockEntryModel r = receipt(QStringLiteral("0b6d%1a2e-41c7-4f0e-9a55-7e1f3c2d%2b90").arg(i).arg(i * 7 % 10),
                                        i % 2 ? "s1" : "s2",
                                        {line(QStringLiteral("l%1a").arg(i), "P", 12 * i, 1.25),
                                         line(QStringLiteral("l%1b").arg(i), "Q", 6, 2.4 + i)},
                                        QDateTime(QDate(2025, 3, i), QTime(9 + i, 15)));
            if (i == 2) r.note = QStringLiteral("Two cartons arrived dented; supplier will credit the next invoice.");
            EXPECT_TRUE(TestEnv::wait(datasource->insertEntry(r)).isSuccess());
        }
    }
    void TearDown() override {
        rootNavigatorKey().replaceAll(new QWidget());
        window.reset();
        Screenshots::restoreDefaults();
    }
    void save(const QString& name, bool dark, const QString& locale, QSize size) {
        ASSERT_TRUE(Screenshots::save(window.get(), dir_, name, dark, locale, size));
    }

    std::unique_ptr<QWidget> window;
    QString dir_;
};

TEST_F(ReceiptScreenshots, PageFormAndDetails) {
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            for (QSize size : {QSize(1600, 900), QSize(1100, 720)}) {
                AppTheme::apply(dark, false);
                Localization::instance().setLocale(locale);
                ScreenScale::instance().setWindowSize(size);
                window = std::make_unique<QWidget>();
                if (locale == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
                auto* layout = new QVBoxLayout(window.get());
                layout->setContentsMargins(0, 0, 0, 0);
                auto* stack = new QStackedWidget(window.get());
                layout->addWidget(stack);
                rootNavigatorKey().attach(stack);
                auto* root = new QWidget;
                auto* rootLayout = new QVBoxLayout(root);
                rootLayout->setContentsMargins(0, 0, 0, 0);
                auto* screen = new StockEntryScreen(std::make_shared<HomeCubit>(), root);
                rootLayout->addWidget(screen);
                rootNavigatorKey().replaceAll(root);
                window->resize(size);
                window->show();
                TestEnv::waitUntil(
                    [&] { return screen->cubit()->state().loadStatus == StockEntryLoadStatus::success; });
                TestEnv::waitForAnimations();
                save("receipts_list", dark, locale, size);

                const auto entries = screen->cubit()->state().entries;
                for (const auto& e : entries)
                    if (e.note) screen->cubit()->selectEntry(e);
                TestEnv::waitForAnimations();
                save("receipts_details", dark, locale, size);
                for (auto* d : window->findChildren<StockEntryDetailsDialog*>()) d->reject();
                TestEnv::waitForAnimations();
                screen->cubit()->clearSelection();
                TestEnv::waitForAnimations();

                screen->openEditEntry(entries.first());
                TestEnv::waitForAnimations();
                save("receipts_form", dark, locale, size);
                // a quantity that does not read, marked as it is typed
                if (auto* page = qobject_cast<NewStockEntryScreen*>(rootNavigatorKey().currentPage())) {
                    QLineEdit* quantity = page->rows().first()->quantityField()->field()->lineEdit();
                    quantity->selectAll();
                    QTest::keyClicks(quantity, QStringLiteral("12.5"));
                }
                TestEnv::waitForAnimations();
                save("receipts_form_refused_quantity", dark, locale, size);
                if (auto* page = qobject_cast<NewStockEntryScreen*>(rootNavigatorKey().currentPage())) page->cancel();
                TestEnv::waitForAnimations();
                rootNavigatorKey().replaceAll(new QWidget());
                window.reset();
                TestEnv::waitForAnimations();
            }
        }
    }
}

}  // namespace
