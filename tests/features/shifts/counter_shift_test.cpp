#include "shift_fixture.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_text_field.h"
#include "features/pos/presentation/cubit/pos_cubit.h"
#include "features/pos/presentation/dialogs/payment_dialogs.h"
#include "features/pos/presentation/screens/pos_screen.h"
#include "features/pos/presentation/widgets/cart_panel.h"
#include "features/pos/presentation/widgets/checkout_widgets.h"
#include "features/pos/presentation/widgets/pos_search_bar.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/settings/data/datasources/settings_local_datasource.h"
#include "features/settings/data/repositories/settings_repository.h"
#include "features/shifts/presentation/dialogs/shift_dialogs.h"
#include "features/shifts/presentation/widgets/shift_strip.h"
#include "support/scanner_keys.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace shifts;

namespace {

class CounterShiftTest : public ShiftFixture {
protected:
    void TearDown() override {
        window.reset();
        TestEnv::flushEvents();
        Screenshots::restoreDefaults();
    }

    void openCounter() {
        AppTheme::apply(AppTheme::isDark(), false);
        window = std::make_unique<QWidget>();
        window->resize(1400, 860);
        auto* layout = new QHBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto settings = std::make_shared<SettingsRepository>(
            std::make_shared<SettingsLocalDatasource>(database.shared()), nullptr, nullptr);
        screen = new pos::PosScreen(std::make_shared<ProductLocalDatasource>(database.shared()), pos, settings,
                                    window.get(), nullptr, nullptr, book);
        layout->addWidget(screen);
        window->show();
        TestEnv::flushEvents();
    }
    ShiftPanelDialog* panelDialog() const {
        for (auto* dialog : window->findChildren<ShiftPanelDialog*>())
            if (dialog->isVisible()) return dialog;
        return nullptr;
    }
    QString snackText() const {
        QWidget* current = AppSnackBar::current(window.get());
        if (!current) return {};
        const auto labels = current->findChildren<AppLabel*>();
        return labels.isEmpty() ? QString() : labels.first()->text();
    }
    void requireShift(bool on) {
        EffectiveSettingsValues values = EffectiveSettings::current();
        values.saleNeedsOpenShift = on;
        EffectiveSettings::instance().set(values);
    }

    std::unique_ptr<QWidget> window;
    pos::PosScreen* screen = nullptr;
};

PosProductPtr tea() {
    auto product = std::make_shared<PosProduct>();
    product->productId = QStringLiteral("p");
    product->name = QStringLiteral("Tea");
    product->sellingPrice = 2;
    product->costPrice = 1;
    product->currentStock = 1000000;
    return product;
}

}  // namespace

TEST_F(CounterShiftTest, TheCounterSaysASaleNeedsAShiftAndOpensOneFromThere) {
    requireShift(true);
    openCounter();
    ShiftStrip* strip = screen->shiftStrip();
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return strip->isVisible(); }));
    EXPECT_EQ(strip->message()->text(), trKey("pos.shift.needed"));

    // A sale tried anyway is refused with the reason, and nothing is written.
    TestEnv::wait(screen->posCubit()->addToCart(tea()));
    TestEnv::wait(screen->posCubit()->completeSale(PaymentMethod::cash));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return snackText() == trKey("shifts.error.shiftRequired"); }))
        << snackText().toStdString();
    EXPECT_EQ(database.count("sales"), 0);

    QTest::mouseClick(strip->openButton(), Qt::LeftButton);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return panelDialog() != nullptr; }));
    ShiftPanel* panel = panelDialog()->panel();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return panel->openButton()->isVisible(); }));
    QTest::keyClicks(panel->floatField()->field()->lineEdit(), QStringLiteral("75"));
    QTest::keyClick(panel->floatField()->field()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return panel->cubit().state().open.has_value(); }));
    panelDialog()->reject();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !strip->isVisible(); }));

    TestEnv::wait(screen->posCubit()->completeSale(PaymentMethod::cash));
    EXPECT_EQ(database.count("sales"), 1);
    EXPECT_EQ(database.scalar("SELECT COUNT(*) FROM shift_sales"), "1");
}

TEST_F(CounterShiftTest, WithoutTheSettingTheCounterSaysNothingAndItsButtonOpensThePanel) {
    requireShift(false);
    openCounter();
    TestEnv::flushEvents();
    EXPECT_FALSE(screen->shiftStrip()->isVisible());
    QTest::mouseClick(screen->shiftButton(), Qt::LeftButton);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return panelDialog() != nullptr; }));
}

// Wherever a dialog, the banner, a click or another window left the keyboard, a scan at a
// scanner's pace lands in the cart; the shift panel takes its float first.
TEST_F(CounterShiftTest, AScanAfterAnyDialogOrClickReachesTheCart) {
    database.exec("UPDATE products SET barcode = '4006381333931' WHERE id = 'p'");
    requireShift(false);
    openCounter();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return screen->searchBar()->field()->hasFocus(); }));
    const auto typed = [](const QString& text, int key = 0) {
        for (const QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        if (key) QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    };
    const auto panelTakesItsFloat = [&] {
        ASSERT_TRUE(TestEnv::waitUntil([&] { return panelDialog() != nullptr; }));
        ShiftPanel* panel = panelDialog()->panel();
        QLineEdit* floatField = panel->floatField()->field()->lineEdit();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return QApplication::focusWidget() == floatField; }));
        typed(QStringLiteral("75"), Qt::Key_Return);
        ASSERT_TRUE(TestEnv::waitUntil([&] { return panel->cubit().state().open.has_value(); }));
        typed(QString(), Qt::Key_Escape);
        ASSERT_TRUE(TestEnv::waitUntil([&] { return panelDialog() == nullptr; }));
    };
    const auto answeredWithEscape = [&](const std::function<QDialog*()>& open) {
        QDialog* dialog = nullptr;
        ASSERT_TRUE(TestEnv::waitUntil([&] { return (dialog = open()) != nullptr && dialog->isVisible(); }));
        ASSERT_TRUE(TestEnv::waitUntil([&] { return QApplication::activeWindow() == dialog; }));
        typed(QString(), Qt::Key_Escape);
        ASSERT_TRUE(TestEnv::waitUntil([&] { return !dialog->isVisible(); }));
    };
    const auto visible = [&]<typename D>(D*) -> QDialog* {
        for (auto* dialog : window->findChildren<D*>())
            if (dialog->isVisible()) return dialog;
        return nullptr;
    };
    QWidget other;

    struct EntryPoint {
        const char* name;
        std::function<void()> leave;
    };
    const EntryPoint entries[] = {
        {"the shift panel from the clock, its float typed",
         [&] {
             QTest::mouseClick(screen->shiftButton(), Qt::LeftButton);
             panelTakesItsFloat();
             // Closed for the banner's case.
             ASSERT_TRUE(close(current().shift.id, 75, "", true).isSuccess());
         }},
        {"the no-shift banner's panel: float, Return, Escape",
         [&] {
             requireShift(true);
             screen->shiftStrip()->refresh();
             ASSERT_TRUE(TestEnv::waitUntil([&] { return screen->shiftStrip()->isVisible(); }));
             QTest::mouseClick(screen->shiftStrip()->openButton(), Qt::LeftButton);
             panelTakesItsFloat();
             ASSERT_TRUE(TestEnv::waitUntil([&] { return !screen->shiftStrip()->isVisible(); }));
         }},
        {"the complete-sale dialog",
         [&] {
             QTest::mouseClick(screen->cartPanel()->completeButton(), Qt::LeftButton);
             answeredWithEscape([&] { return visible(static_cast<pos::CompleteSaleDialog*>(nullptr)); });
         }},
        {"a click on the cart",
         [&] {
             const QList<pos::CartItemRow*> rows = screen->cartPanel()->rows();
             ASSERT_FALSE(rows.isEmpty());
             const qint64 before = qint64(screen->posCubit()->state().totalQuantity());
             QTest::mouseClick(rows.first()->plusButton(), Qt::LeftButton);
             ASSERT_TRUE(
                 TestEnv::waitUntil([&] { return qint64(screen->posCubit()->state().totalQuantity()) == before + 1; }));
             rows.first()->plusButton()->setFocus();  // as a button that keeps the keyboard would
         }},
        {"the split payment dialog",
         [&] {
             screen->cartPanel()->paymentButtons()->splitButton()->click();
             answeredWithEscape([&] { return visible(static_cast<pos::SplitPaymentDialog*>(nullptr)); });
         }},
        {"nothing holding the keyboard",
         [&] {
             if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
             ASSERT_EQ(QApplication::focusWidget(), nullptr);
         }},
        {"another window, then the counter's again",
         [&] {
             other.show();
             other.activateWindow();
             ASSERT_TRUE(TestEnv::waitUntil([&] { return QApplication::activeWindow() == &other; }));
             other.hide();
             window->activateWindow();
             ASSERT_TRUE(TestEnv::waitUntil([&] { return QApplication::activeWindow() == window.get(); }));
         }},
    };
    for (const EntryPoint& entry : entries) {
        SCOPED_TRACE(entry.name);
        entry.leave();
        if (HasFatalFailure()) return;
        // The scanner's keys come through the event loop, after what is queued.
        TestEnv::flushEvents();
        const qint64 before = qint64(screen->posCubit()->state().totalQuantity());
        QWidget* keyboard = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        const std::string where = keyboard ? keyboard->metaObject()->className() : "nothing";
        ScannerKeys::Typist scanner(8);
        scanner.press(ScannerKeys::asTyped(QStringLiteral("4006381333931")));
        scanner.enter();
        EXPECT_TRUE(TestEnv::waitUntil([&] {
            return qint64(screen->posCubit()->state().totalQuantity()) == before + 1;
        })) << "the keyboard at "
            << where << ", the search holding " << screen->searchBar()->field()->text().toStdString();
        EXPECT_TRUE(screen->searchBar()->field()->text().isEmpty());
    }
}

TEST_F(CounterShiftTest, Screenshots) {
    const QString dir = Screenshots::directory();
    if (dir.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    requireShift(true);
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            openCounter();
            ASSERT_TRUE(TestEnv::waitUntil([&] { return screen->shiftStrip()->isVisible(); }));
            TestEnv::flushEvents();
            ASSERT_TRUE(Screenshots::save(window.get(), dir, QStringLiteral("pos_shift_needed"), dark, locale));
            window.reset();
        }
    }
}
