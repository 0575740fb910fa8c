// The program on a laptop's screen (1366×768, openbox without a compositing manager, as a
// shop's till runs it): the window opens inside the screen, the counter shows a cart's lines,
// every page of the sidebar can be reached, "Complete sale" shows its quick amounts whole, and
// a dialog dims the window instead of blacking it out.
#include "app/offline_start.h"
#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_password_dialog.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/dialogs/app_dialog.h"
#include "core/localization/localization.h"
#include "core/navigation/home_cubit.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/theme/app_theme.h"
#include "core/widgets/sidebar/side_bar_layout.h"
#include "core/widgets/sidebar/sidebar_navigation.h"
#include "core/widgets/sidebar/sidebar_navigation_item.h"
#include "demo_data.h"
#include "features/category/data/datasources/category_local_datasource.h"
#include "features/category/presentation/cubit/category_cubit.h"
#include "features/category/presentation/dialogs/add_category_dialog.h"
#include "features/home/presentation/screens/home_screen.h"
#include "features/labels/presentation/dialogs/label_dialog.h"
#include "features/pos/presentation/cubit/pos_cubit.h"
#include "features/pos/presentation/dialogs/payment_dialogs.h"
#include "features/pos/presentation/screens/pos_screen.h"
#include "features/pos/presentation/widgets/cart_panel.h"
#include "features/pos/presentation/widgets/checkout_widgets.h"
#include "features/pos/presentation/widgets/product_grid.h"
#include "features/sale_history/presentation/dialogs/sale_refund_dialog.h"
#include "features/shifts/data/datasources/shift_datasource.h"
#include "features/shifts/presentation/dialogs/shift_dialogs.h"
#include "features/suppliers/data/datasources/supplier_local_datasource.h"
#include "features/suppliers/presentation/cubit/suppliers_cubit.h"
#include "features/suppliers/presentation/dialogs/supplier_form_dialog.h"
#include "features/unit/data/datasources/unit_local_datasource.h"
#include "features/unit/presentation/cubit/unit_cubit.h"
#include "features/unit/presentation/dialogs/add_unit_dialog.h"
#include "support/screenshots.h"
#include "support/test_env.h"
#include "support/x_display.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

namespace {

const char* const kWindowVariable = "AMBREL_SMALL_SCREEN_WINDOW";
// The whole table under the sanitizers on a busy machine stays well inside this; only a hung
// program reaches it.
constexpr int kRunLimitMs = 300000;

QRect globalRect(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

// Shown and drawn by the window system (a window manager takes a moment to map it).
bool exposed(QWidget* widget) {
    return widget->isVisible() && widget->windowHandle() && widget->windowHandle()->isExposed();
}

// The counter opened afresh (in the language shown), with a line for each of the first `lines`
// products, each tapped on its tile; none when that failed.
pos::PosScreen* openCounterWithLines(QMainWindow* window, int lines) {
    HomeScreen* home = window->findChild<HomeScreen*>();
    home->homeCubit()->navigate(HomeDestination::dashboard);
    home->homeCubit()->navigate(HomeDestination::pointOfSale);
    pos::PosScreen* counter = nullptr;
    const bool shown = TestEnv::waitUntil([&] {
        counter = window->findChild<pos::PosScreen*>();
        return counter && counter->isVisible() && counter->productGrid()->model()->rowCount() >= lines;
    });
    EXPECT_TRUE(shown) << "the counter shows fewer than " << lines << " products";
    if (!shown) return nullptr;
    pos::ProductGrid* grid = counter->productGrid();
    for (int row = 0; row < lines; ++row) {
        grid->tiles()->scrollTo(grid->model()->index(row, 0));
        QTest::mouseClick(grid->tiles()->viewport(), Qt::LeftButton, {}, grid->tiles()->tileRect(row).center());
        if (!TestEnv::waitUntil([&] { return counter->posCubit()->state().totalQuantity() == row + 1; })) {
            ADD_FAILURE() << "a tap on tile " << row << " added no line";
            return nullptr;
        }
    }
    TestEnv::waitUntil([&] { return counter->cartPanel()->rows().size() == lines; });
    return counter;
}

// Pixels of the screen on a grid over `area` outside `except`: how many, how many of them are
// not black, and their mean brightness.
struct Samples {
    int count = 0;
    int lit = 0;
    double mean = 0;
};

Samples sample(const QImage& screen, const QRect& area, const QRect& except) {
    Samples s;
    for (int y = area.top() + 8; y < area.bottom(); y += 24) {
        for (int x = area.left() + 8; x < area.right(); x += 24) {
            if (except.contains(x, y) || !screen.rect().contains(x, y)) continue;
            const int gray = qGray(screen.pixel(x, y));
            ++s.count;
            s.lit += gray > 24 ? 1 : 0;
            s.mean += gray;
        }
    }
    if (s.count > 0) s.mean /= s.count;
    return s;
}

}  // namespace

// Starts the program's window on an X server of 1366×768 with openbox (no compositing
// manager), in a process of its own: this process draws offscreen.
TEST(SmallScreen, WindowCounterSidebarAndDialogsFit) {
    if (!qEnvironmentVariableIsEmpty(kWindowVariable)) GTEST_SKIP() << "the window's process of this test";
    XDisplay display(1366, 768);
    if (!display.error().isEmpty()) GTEST_SKIP() << display.error().toStdString();
    QProcess window;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kWindowVariable), QStringLiteral("1"));
    window.setProcessEnvironment(display.onThisDisplay(environment));
    window.setProcessChannelMode(QProcess::ForwardedChannels);
    window.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SmallScreenWindow.*")});
    const bool ended = window.waitForFinished(kRunLimitMs);
    if (!ended) {
        window.kill();
        window.waitForFinished();
    }
    EXPECT_TRUE(ended && window.exitStatus() == QProcess::NormalExit && window.exitCode() == 0)
        << "the window's checks failed (its output is above)";
}

TEST(SmallScreenWindow, Checks) {
    if (qEnvironmentVariableIsEmpty(kWindowVariable))
        GTEST_SKIP() << "runs in the window's process of SmallScreen.WindowCounterSidebarAndDialogsFit";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTemporaryDir base;
    qputenv("LOCALAPPDATA", QFile::encodeName(base.path()));
    const QString databasePath = base.filePath(QStringLiteral("Ambrel/Database/inventory.db"));
    QDir().mkpath(QFileInfo(databasePath).absolutePath());
    DemoDataOptions options;
    options.productCount = 24;
    TestEnv::wait(writeDemoDatabase(databasePath, options));

    QMainWindow* window = startOffline();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return window->findChild<HomeScreen*>() != nullptr && exposed(window); }));
    HomeScreen* home = window->findChild<HomeScreen*>();
    QScreen* screen = window->screen();
    const QRect available = screen->availableGeometry();

    // The window with its frame lies inside the screen (the frame is known once openbox framed it).
    EXPECT_TRUE(TestEnv::waitUntil([&] {
        TestEnv::flushEvents();
        return window->frameGeometry() != window->geometry() && available.contains(window->frameGeometry());
    })) << "frame "
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " " << window->frameGeometry().width()
        << "x" << window->frameGeometry().height() << " on " << available.width() << "x" << available.height();

    // Every page of the sidebar: the wheel brings it into view, a click opens it.
    SidebarNavigation* navigation = home->sidebar()->navigation();
    const auto& items = navigation->items();
    for (int i = 0; i < items.size(); ++i) {
        SidebarNavigationItem* item = items.at(i);
        auto inView = [&] {
            const QRect shown = globalRect(navigation->viewport());
            return shown.contains(globalRect(item)) && available.contains(globalRect(item));
        };
        for (int turns = 0; !inView() && turns < 40; ++turns) {
            const QPoint at = navigation->viewport()->rect().center();
            QWheelEvent wheel(at, navigation->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(navigation->viewport(), &wheel);
            TestEnv::flushEvents();
        }
        ASSERT_TRUE(inView()) << "sidebar entry " << i << " stays out of view";
        QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
        EXPECT_TRUE(TestEnv::waitUntil([&] { return home->homeCubit()->state().index == i; }))
            << "sidebar entry " << i << " did not open";
    }

    // The counter with eight lines shows six of them at once.
    pos::PosScreen* counter = openCounterWithLines(window, 8);
    ASSERT_NE(counter, nullptr);
    pos::CartPanel* cart = counter->cartPanel();
    // Whole lines in the cart's view, scrolled to its top.
    auto wholeLines = [&](pos::CartPanel* panel) {
        panel->linesArea()->verticalScrollBar()->setValue(0);
        TestEnv::flushEvents();
        int whole = 0;
        const QRect lines = globalRect(panel->linesArea()->viewport());
        for (pos::CartItemRow* row : panel->rows())
            if (lines.contains(globalRect(row)) && available.contains(globalRect(row))) ++whole;
        return whole;
    };
    EXPECT_GE(wholeLines(cart), 6) << "of 8 lines, in English";
    EXPECT_TRUE(available.contains(globalRect(cart->completeButton())));
    // Arabic's taller lines too.
    Localization::instance().setLocale(QStringLiteral("ar"));
    if (pos::PosScreen* arabic = openCounterWithLines(window, 8)) {
        EXPECT_GE(wholeLines(arabic->cartPanel()), 6) << "of 8 lines, in Arabic";
        EXPECT_TRUE(available.contains(globalRect(arabic->cartPanel()->completeButton())));
    }
    Localization::instance().setLocale(QStringLiteral("en"));
    counter = openCounterWithLines(window, 8);
    ASSERT_NE(counter, nullptr);
    cart = counter->cartPanel();

    // "Complete sale" by cash: its quick amounts at their full size.
    QTest::mouseClick(cart->completeButton(), Qt::LeftButton, {}, cart->completeButton()->rect().center());
    pos::CompleteSaleDialog* confirm = nullptr;
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        for (auto* d : window->findChildren<pos::CompleteSaleDialog*>())
            if (exposed(d)) confirm = d;
        return confirm != nullptr;
    }));
    ASSERT_NE(confirm->cashStep(), nullptr);
    ASSERT_FALSE(confirm->cashStep()->quickButtons().isEmpty());
    // As it opens, and once the change shows under the amounts.
    for (const char* typed : {"", "200"}) {
        QTest::keyClicks(confirm->cashStep()->field(), QString::fromLatin1(typed));
        TestEnv::flushEvents();
        for (QAbstractButton* quick : confirm->cashStep()->quickButtons()) {
            const std::string name = quick->text().toStdString() + (*typed ? " with the change shown" : "");
            EXPECT_GE(quick->height(), quick->sizeHint().height()) << name;
            EXPECT_GE(quick->width(), quick->sizeHint().width()) << name;
            EXPECT_TRUE(globalRect(confirm).contains(globalRect(quick))) << name;
            // Not cut by the box that holds it.
            EXPECT_EQ(quick->visibleRegion(), QRegion(quick->rect())) << name;
        }
    }
    EXPECT_TRUE(available.contains(confirm->frameGeometry()));
    confirm->reject();
    TestEnv::flushEvents();

    // Each kind of dialog over the window: the window behind shows dimmed, never black.
    auto& sl = serviceLocator();
    const QString productId = cart->rows().first()->productId();
    SaleModel sale;
    sale.saleId = QStringLiteral("shown");
    sale.createdAt = QDateTime::currentDateTime();
    sale.items.append({QStringLiteral("line"), *counter->posCubit()->state().cart->items.front().product, 1, 5});
    sale.subtotal = sale.totalAmount = 5;
    AppConfirmDialog::Options restore;
    restore.title = QStringLiteral("Restore");
    restore.message = QStringLiteral("Restore the backup?");
    const std::vector<std::pair<const char*, std::function<AppDialog*()>>> dialogs{
        {"password",
         [&] {
             return new AdminPasswordDialog(false, sl.get<AdminAuthCubit>(), sl.get<AdminSessionUnlockNotifier>(), {},
                                            window);
         }},
        {"category",
         [&] {
             return new AddCategoryDialog(std::make_shared<CategoryCubit>(sl.get<CategoryLocalDatasource>()),
                                          std::nullopt, window);
         }},
        {"unit",
         [&] {
             return new AddUnitDialog(std::make_shared<UnitCubit>(sl.get<UnitLocalDatasource>()), std::nullopt, window);
         }},
        {"supplier",
         [&] {
             return new SupplierFormDialog(std::make_shared<SuppliersCubit>(sl.get<SupplierLocalDatasource>()),
                                           std::nullopt, window);
         }},
        {"labels",
         [&] {
             return new labels::LabelDialog({{productId, 1}}, window);
         }},
        {"shift", [&] { return new shifts::ShiftPanelDialog(sl.get<shifts::ShiftDatasource>(), {}, window); }},
        {"refund", [&] { return new sale_history::SaleRefundDialog(sale, window); }},
        {"restore", [&] { return new AppConfirmDialog(restore, window); }},
    };
    AppTheme::apply(false, false);
    const QRect behind = globalRect(window);
    for (const auto& [kind, make] : dialogs) {
        const Samples before = sample(screen->grabWindow(0).toImage(), behind, QRect());
        QPointer<AppDialog> dialog = make();
        dialog->open();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return exposed(dialog); })) << kind;
        Samples open;
        const bool dimmed = TestEnv::waitUntil(
            [&] {
                TestEnv::flushEvents();
                const QRect card(dialog->mapToGlobal(dialog->cardGeometry().topLeft()), dialog->cardGeometry().size());
                open = sample(screen->grabWindow(0).toImage(), behind, card.adjusted(-24, -24, 24, 24));
                return open.count > 0 && open.lit * 2 > open.count && open.mean < before.mean * 0.8;
            },
            20000);
        EXPECT_TRUE(dimmed) << kind << ": " << open.lit << " of " << open.count
                            << " pixels behind the dialog are not black, their mean brightness " << open.mean
                            << " against " << before.mean << " without the dialog";
        dialog->reject();
        delete dialog;
        TestEnv::flushEvents();
    }

    // The counter, "Complete sale" and a dialog over the window as the screen shows them, in
    // both themes and languages, into AMBREL_SCREENSHOT_DIR.
    if (const QString out = Screenshots::directory(); !out.isEmpty()) {
        for (const bool dark : {false, true}) {
            for (const char* locale : {"en", "ar"}) {
                AppTheme::apply(dark, false);
                Localization::instance().setLocale(QString::fromLatin1(locale));
                pos::PosScreen* shownCounter = openCounterWithLines(window, 8);
                ASSERT_NE(shownCounter, nullptr);
                pos::CartPanel* shownCart = shownCounter->cartPanel();
                TestEnv::waitForAnimations(window);
                const QString suffix = QStringLiteral("_1366x768_%1_%2.png")
                                           .arg(QLatin1String(dark ? "dark" : "light"), QLatin1String(locale));
                auto shoot = [&](const QString& name) {
                    TestEnv::flushEvents();
                    EXPECT_TRUE(screen->grabWindow(0).save(QDir(out).filePath(name + suffix))) << name.toStdString();
                };
                shoot(QStringLiteral("small_screen_counter"));
                QTest::mouseClick(shownCart->completeButton(), Qt::LeftButton, {},
                                  shownCart->completeButton()->rect().center());
                QPointer<pos::CompleteSaleDialog> shown;
                ASSERT_TRUE(TestEnv::waitUntil([&] {
                    for (auto* d : window->findChildren<pos::CompleteSaleDialog*>())
                        if (exposed(d)) shown = d;
                    return shown != nullptr;
                }));
                shoot(QStringLiteral("small_screen_complete_sale"));
                shown->reject();
                TestEnv::waitUntil([&] { return !shown || !shown->isVisible(); });
                QPointer<AppDialog> dialog = dialogs.at(0).second();
                dialog->open();
                ASSERT_TRUE(TestEnv::waitUntil([&] { return exposed(dialog); }));
                TestEnv::waitForAnimations(dialog);
                shoot(QStringLiteral("small_screen_password_dialog"));
                dialog->reject();
                delete dialog;
            }
        }
        Screenshots::restoreDefaults();
    }
    delete window;
    serviceLocator().reset();
}
