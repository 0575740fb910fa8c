// While the administrator session is locked no revenue or profit figure is readable on any
// destination; the one unlock reveals them all.
#include "app/startup.h"
#include "core/admin_auth/admin_protected_value.h"
#include "core/database/search_fold_function.h"
#include "core/dependency_injection/service_locator.h"
#include "core/format/currency_formatter.h"
#include "core/logger/debug_logger.h"
#include "core/navigation/home_cubit.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/widgets/app_label.h"
#include "demo_data.h"
#include "features/home/presentation/screens/home_screen.h"
#include "features/reports/presentation/screens/reports_screen.h"
#include "features/reports/presentation/widgets/report_charts.h"
#include "offline_start.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

namespace {

template <typename T>
QList<T*> visible(QWidget* root) {
    QList<T*> out;
    for (T* widget : root->findChildren<T*>())
        if (widget->isVisibleTo(root)) out << widget;
    return out;
}

// Every text a person can read in the window.
QStringList readableTexts(QWidget* root) {
    QStringList texts;
    for (const QLabel* label : visible<QLabel>(root)) texts << label->text() << label->toolTip();
    for (const AppLabel* label : visible<AppLabel>(root)) texts << label->text();
    return texts;
}

bool showsText(QWidget* root, const QString& text) {
    for (const QString& shown : readableTexts(root))
        if (shown.contains(text)) return true;
    return false;
}

struct Seen {
    int values = 0;  // protected values on the page
    int charts = 0;  // charts with money on an axis or in the middle
};

// Checks every protected value and chart the page shows against `revealed`.
Seen checkPage(QWidget* root, bool revealed, const std::string& where) {
    Seen seen;
    for (const AdminProtectedValue* value : visible<AdminProtectedValue>(root)) {
        ++seen.values;
        EXPECT_EQ(value->isRevealed(), revealed) << where;
        EXPECT_EQ(value->child()->isVisibleTo(root), revealed) << where;
        EXPECT_EQ(value->placeholderLabel()->isVisibleTo(root), !revealed) << where;
    }
    for (const reports::RevenueTrendChart* chart : visible<reports::RevenueTrendChart>(root)) {
        ++seen.charts;
        for (const reports::ChartGridLine& line : chart->scene().grid)
            EXPECT_EQ(line.label == AdminProtection::mask(), !revealed)
                << where << " axis " << line.label.toStdString();
    }
    for (const reports::CategoryValuePieChart* chart : visible<reports::CategoryValuePieChart>(root)) {
        ++seen.charts;
        EXPECT_EQ(chart->totalShown(), revealed) << where;
    }
    return seen;
}

// Adds a completed sale of this moment, so that today has revenue to hide, and answers
// today's revenue.
double completedRevenueToday(const QString& path) {
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    SearchFoldFunction::install(db);  // as the program's own connection, for the triggers
    db.exec("INSERT INTO sales (id, total_items, total_quantity, subtotal, discount_amount, tax_amount, total_amount, "
            "created_at, updated_at, payment_method, cashier_name, status) SELECT 'walk-sale', 1, 3, 4321.5, 0, 0, "
            "4321.5, datetime('now', 'localtime', '-1 minute'), datetime('now', 'localtime', '-1 minute'), 'cash', "
            "'Admin', 'completed'");
    db.exec("INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total, cost_price_at_sale) "
            "SELECT 'walk-line', 'walk-sale', id, 3, 1440.5, 4321.5, 1000 FROM products LIMIT 1");
    SQLite::Statement query(db, "SELECT TOTAL(subtotal - discount_amount) FROM sales WHERE status = 'completed' "
                                "AND created_at >= date('now', 'localtime')");
    query.executeStep();
    return query.getColumn(0).getDouble();
}

}  // namespace

TEST(AdminLockWalk, EveryRevenueAndProfitFigureIsHiddenUntilTheUnlock) {
    QTemporaryDir base;
    qputenv("LOCALAPPDATA", QFile::encodeName(base.path()));
    const QString databasePath = base.filePath(QStringLiteral("Ambrel/Database/inventory.db"));
    QDir().mkpath(QFileInfo(databasePath).absolutePath());
    DemoDataOptions options;
    options.productCount = 40;
    options.history = true;
    options.anchor = QDateTime::currentDateTime().addSecs(-60);
    TestEnv::wait(writeDemoDatabase(databasePath, options));
    const double today = completedRevenueToday(databasePath);

    QMainWindow* window = startOffline();
    ASSERT_NE(window, nullptr);
    window->resize(1600, 900);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return window->findChild<HomeScreen*>() != nullptr; }));
    HomeScreen* home = window->findChild<HomeScreen*>();
    auto notifier = serviceLocator().get<AdminSessionUnlockNotifier>();
    ASSERT_FALSE(notifier->unlocked());

    // Each destination, and each tab of the reports; where figures are expected, the page
    // is checked once they are there.
    struct Stop {
        int destination;
        int reportTab;  // -1: not the reports
        int values;     // at least this many protected values
        int charts;     // at least this many charts
    };
    const std::vector<Stop> stops = [] {
        std::vector<Stop> list;
        for (int d = 0; d < HomeDestination::count; ++d) {
            if (d == HomeDestination::reports) continue;
            const int values = d == HomeDestination::dashboard      ? 3
                               : d == HomeDestination::pointOfSale  ? 1
                               : d == HomeDestination::salesHistory ? 2
                                                                    : 0;
            list.push_back({d, -1, values, 0});
        }
        list.push_back({HomeDestination::reports, reports::ReportsScreen::sales, 3, 1});
        list.push_back({HomeDestination::reports, reports::ReportsScreen::profit, 4, 0});
        list.push_back({HomeDestination::reports, reports::ReportsScreen::inventory, 0, 0});
        list.push_back({HomeDestination::reports, reports::ReportsScreen::operations, 0, 0});
        return list;
    }();

    const auto visit = [&](const Stop& stop) {
        home->homeCubit()->navigate(stop.destination);
        if (stop.reportTab >= 0) {
            reports::ReportsScreen* page = nullptr;
            EXPECT_TRUE(TestEnv::waitUntil([&] {
                page = window->findChild<reports::ReportsScreen*>();
                return page && page->isVisibleTo(window);
            }));
            if (page) page->selectTab(stop.reportTab);
        }
        EXPECT_TRUE(TestEnv::waitUntil([&] {
            const qsizetype values = visible<AdminProtectedValue>(window).size();
            const qsizetype charts = visible<reports::RevenueTrendChart>(window).size() +
                                     visible<reports::CategoryValuePieChart>(window).size();
            return values >= stop.values && charts >= stop.charts;
        })) << "destination "
            << stop.destination << " tab " << stop.reportTab;
    };

    for (const bool revealed : {false, true}) {
        if (revealed) notifier->unlock();
        for (const Stop& stop : stops) {
            visit(stop);
            const std::string where = "destination " + std::to_string(stop.destination) + " tab " +
                                      std::to_string(stop.reportTab) + (revealed ? " unlocked" : " locked");
            checkPage(window, revealed, where);
            // Today's revenue, on the point of sale's panel, is readable only after the unlock.
            // The panel reads its figures after the page shows: wait for the revealed text.
            if (today > 0 && stop.destination == HomeDestination::pointOfSale) {
                if (revealed)
                    EXPECT_TRUE(TestEnv::waitUntil([&] { return showsText(window, CurrencyFormatter::format(today)); }))
                        << where;
                else
                    EXPECT_FALSE(showsText(window, CurrencyFormatter::format(today))) << where;
            }
        }
    }
    delete window;
}
