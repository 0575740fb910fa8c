#include "features/purchasing/presentation/screens/reorder_screen.h"
#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/screen_scale.h"
#include "features/purchasing/data/datasources/purchase_order_datasource.h"
#include "features/purchasing/presentation/cubit/reorder_cubit.h"
#include "support/screenshots.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <QApplication>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace purchasing;

namespace {

// Tea sold 28 units in the last days (2 a day over 14), cola never sold, both below their minimum.
class ReorderScreenTest : public ::testing::Test {
protected:
    ReorderScreenTest() {
        const std::string yesterday = storedDay(-1);
        db.exec("INSERT INTO categories (id, name) VALUES (1, 'C'); INSERT INTO units (id, name, symbol) VALUES "
                "(1, 'U', 'u');"
                "INSERT INTO products (id, name, sku, category_id, unit_id, cost_price, selling_price, min_stock, "
                "current_stock) VALUES ('tea', 'Green tea', 'SKU-TEA', 1, 1, 1, 2, 10, 4), "
                "('cola', 'Cola', 'SKU-COLA', 1, 1, 1, 2, 6, 1);"
                "INSERT INTO suppliers (id, company_name) VALUES ('n', 'Nile Traders');"
                "INSERT INTO stock_entries (id, supplier_id) VALUES ('r', 'n');"
                "INSERT INTO stock_entry_items (id, stock_entry_id, product_id, quantity, cost_price, total) VALUES "
                "('l', 'r', 'tea', 1, 1, 1);"
                "INSERT INTO sales (id, subtotal, total_amount, created_at) VALUES ('s', 1, 1, '" +
                yesterday +
                "');"
                "INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total) VALUES "
                "('i', 's', 'tea', 28, 1, 1);");
    }
    static std::string storedDay(int days) {
        return QDateTime::currentDateTime().addDays(days).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    }
    void open(QSize size = QSize(1280, 720)) {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        screen = new ReorderScreen(std::make_shared<ReorderDatasource>(db.shared()),
                                   std::make_shared<PurchaseOrderDatasource>(db.shared()), window.get());
        layout->addWidget(screen);
        window->resize(size);
        window->show();
        ASSERT_TRUE(TestEnv::waitFor([this] { return screen->cubit()->state().status == ReorderStatus::ready; }));
    }
    QStringList column(int c) const {
        QStringList texts;
        for (int r = 0; r < screen->table()->rowCount(); ++r)
            texts << (screen->table()->item(r, c) ? screen->table()->item(r, c)->text() : QString());
        return texts;
    }

    TestDatabase db;
    std::unique_ptr<QWidget> window;
    ReorderScreen* screen = nullptr;
};

}  // namespace

TEST_F(ReorderScreenTest, GroupsBySupplierAndFollowsTheChosenDays) {
    open();
    EXPECT_EQ(column(0), (QStringList{"Nile Traders", "Green tea", trKey("reorder.noSupplier"), "Cola"}));
    // 28 sold over 14 days is 2 a day: 14 days' stock is 28, less the 4 held.
    screen->periodBox()->setValue(14);
    ASSERT_TRUE(TestEnv::waitFor([this] {
        return screen->cubit()->state().status == ReorderStatus::ready && screen->cubit()->state().periodDays == 14;
    }));
    EXPECT_EQ(column(6), (QStringList{"", "24", "", "5"}));
    EXPECT_EQ(column(5), (QStringList{"", "2", "", "—"}));
    // Seven days' stock is 14, less the 4 held; cola keeps its minimum.
    screen->targetBox()->setFocus();
    screen->targetBox()->selectAll();
    QTest::keyClicks(screen->targetBox(), QStringLiteral("7"));
    ASSERT_TRUE(TestEnv::waitFor([this] {
        return screen->cubit()->state().status == ReorderStatus::ready && screen->cubit()->state().targetDays == 7;
    }));
    EXPECT_EQ(column(6), (QStringList{"", "10", "", "5"}));
}

TEST_F(ReorderScreenTest, Screenshots) {
    const QString dir = Screenshots::directory();
    if (dir.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    for (bool dark : {false, true})
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            ScreenScale::instance().setWindowSize(QSize(1280, 720));
            open();
            if (locale == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
            TestEnv::waitForAnimations();
            ASSERT_TRUE(Screenshots::save(window.get(), dir, "reorder", dark, locale, QSize(1280, 720)));
            window.reset();
            TestEnv::flushEvents();
        }
    Screenshots::restoreDefaults();
}
