// Renders the sales history page into $AMBREL_SCREENSHOT_DIR in both themes and languages.

#include "sales_page_fixture.h"

#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/screen_scale.h"
#include "features/sale_history/data/datasources/sale_refund.h"
#include "features/sale_history/presentation/cubit/sales_history_cubit.h"
#include "features/sale_history/presentation/dialogs/sale_details_dialog.h"
#include "features/sale_history/presentation/dialogs/sale_refund_dialog.h"
#include "features/sale_history/presentation/sections/sale_details_panel.h"
#include "features/sale_history/presentation/sections/sale_loaded_body.h"
#include "features/sale_history/presentation/widgets/sale_page_header.h"

#include "support/scoped_settings.h"
#include "support/screenshots.h"
#include "support/test_env.h"
#include <QLineEdit>

#include <SQLiteCpp/Statement.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>

using namespace sale_history;

namespace {

class SalesPageScreenshots : public SalesPageFixture {
protected:
    void SetUp() override {
        dir_ = Screenshots::directory();
        if (dir_.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    }
    void TearDown() override {
        window.reset();
        Screenshots::restoreDefaults();
    }

    void seed() {
        const char* names[] = {"Sparkling water 500 ml", "Orange juice 1 L", "Green tea, 20 bags", "Salted crisps",
                               "Dark chocolate bar 100 g"};
        for (int i = 0; i < 5; ++i) addProduct("q" + std::to_string(i), names[i], 2.5 + i, 1.2 + i);
        const QDate today = QDate::currentDate();
        const QDateTime first(QDate(today.year(), today.month(), 1), QTime(8, 15));
        const char* methods[] = {"'cash'", "'card'", "'mixed'", "'cash'", "NULL"};
        for (int i = 1; i <= 24; ++i) {
            std::vector<Line> lines;
            for (int l = 0; l <= i % 3; ++l)
                lines.push_back({"q" + std::to_string((i + l) % 5), double(1 + l), 2.5 + l});
            double total = 0;
            for (const Line& line : lines) total += line.quantity * line.price;
            addSale("S-2026-" + std::to_string(1000 + i), stamp(first.addSecs(i * 5400)), total, lines, methods[i % 5]);
        }
        db.exec("UPDATE sales SET tax_enabled = 1, tax_percentage = 14, tax_amount = round(total_amount * 0.14, 2), "
                "note = 'Customer asked for a paper bag.' WHERE id = 'S-2026-1024'");
        db.exec("UPDATE sales SET status = 'refunded' WHERE id = 'S-2026-1022'");
        // One unit of each of the first two lines of a sale of three given back.
        TestEnv::wait(db.service().run([](SQLite::Database& c) {
            SQLite::Statement lines(c, "SELECT id FROM sale_items WHERE sale_id = 'S-2026-1023' ORDER BY rowid");
            std::vector<SaleRefund::LinePart> parts;
            while (lines.executeStep() && parts.size() < 2) parts.push_back({lines.getColumn(0).getString(), 1});
            SaleRefund::refundLines(c, "S-2026-1023", parts, "2026-01-01 12:00:00",
                                    QStringLiteral("Damaged packaging"));
        }));
        // As a refund of an invoiced sale records its credit note.
        db.exec("UPDATE refund_reasons SET credit_note = 'T1-CRN-000001'");
        ASSERT_EQ(db.count("sale_refund_items"), 2);
    }

    void save(const QString& name, bool dark, const QString& locale) {
        ASSERT_TRUE(Screenshots::save(window.get(), dir_, name, dark, locale));
    }

    void each(const std::function<void(bool, const QString&)>& shoot) {
        for (bool dark : {false, true}) {
            for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
                AppTheme::apply(dark, false);
                Localization::instance().setLocale(locale);
                shoot(dark, locale);
                window.reset();
                TestEnv::waitForAnimations();
            }
        }
    }

    void open(int bodyWidth) {
        ScreenScale::instance().setWindowSize(QSize(bodyWidth + 48, 860));
        openPage(bodyWidth);
        if (Localization::instance().isRightToLeft()) window->setLayoutDirection(Qt::RightToLeft);
        TestEnv::waitForAnimations();
    }

    QString dir_;
};

TEST_F(SalesPageScreenshots, LoadedPanelAndDialog) {
    seed();
    each([&](bool dark, const QString& locale) {
        open(1132);  // as a 1440 wide window shows it beside the sidebar
        save("sales_loaded_1440", dark, locale);
        window.reset();
        TestEnv::waitForAnimations();
        open(1500);
        save("sales_loaded", dark, locale);
        screen->header()->exportButton()->click();
        QMenu* menu = screen->header()->exportMenu();
        ASSERT_TRUE(TestEnv::waitUntil([menu] { return menu->isVisible(); }));
        save("sales_export_menu", dark, locale);
        menu->hide();
        screen->cubit()->selectSale(std::get<SalesHistoryLoaded>(screen->cubit()->state()).pagedSales().first());
        TestEnv::waitForAnimations();
        save("sales_panel", dark, locale);  // its amounts masked: the administrator lock is on
        for (QScrollArea* area : loadedBody()->panel()->findChildren<QScrollArea*>())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        TestEnv::waitForAnimations();
        save("sales_panel_summary", dark, locale);
        serviceLocator().get<AdminSessionUnlockNotifier>()->unlock();
        TestEnv::waitForAnimations();
        save("sales_panel_unlocked", dark, locale);
        serviceLocator().get<AdminSessionUnlockNotifier>()->lock();
        window.reset();
        TestEnv::waitForAnimations();
        open(1100);
        screen->cubit()->selectSale(std::get<SalesHistoryLoaded>(screen->cubit()->state()).pagedSales().first());
        TestEnv::waitForAnimations();
        save("sales_dialog", dark, locale);
        if (auto* dialog = window->findChild<SaleDetailsDialog*>()) dialog->reject();
        TestEnv::waitForAnimations();
    });
}

// A sale given back in part, one refunded whole, and the dialog that chooses what to refund:
// as it opens, confirmed without the reason tax invoices ask for, and with a choice made.
TEST_F(SalesPageScreenshots, RefundedSalesAndTheRefundDialog) {
    ScopedSettings scoped;
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.issueTaxInvoices = true;
    EffectiveSettings::instance().set(values);
    seed();
    each([&](bool dark, const QString& locale) {
        open(1500);
        const QList<SaleModel> sales = std::get<SalesHistoryLoaded>(screen->cubit()->state()).pagedSales();
        screen->cubit()->selectSale(sales.at(1));  // given back in part
        TestEnv::waitForAnimations();
        save("sales_part_refunded_panel", dark, locale);
        screen->cubit()->selectSale(sales.at(2));  // refunded whole
        TestEnv::waitForAnimations();
        save("sales_refunded_panel", dark, locale);
        screen->cubit()->selectSale(sales.at(4));  // three lines
        TestEnv::waitForAnimations();
        SaleDetailsPanel* panel = loadedBody()->panel();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->saleId(), sales.at(4).saleId);
        panel->refundButton()->click();
        SaleRefundDialog* dialog = nullptr;
        ASSERT_TRUE(TestEnv::waitUntil([&] {
            dialog = window->findChild<SaleRefundDialog*>();
            return dialog && dialog->isVisible();
        }));
        TestEnv::waitForAnimations();
        save("sales_refund_dialog_open", dark, locale);
        dialog->everythingButton()->click();
        dialog->confirmButton()->click();
        TestEnv::waitForAnimations();
        save("sales_refund_dialog_reason_missing", dark, locale);
        for (QSpinBox* box : dialog->quantityBoxes()) box->setValue(0);
        dialog->quantityBoxes().last()->setValue(1);
        dialog->reasonField()->setText(QStringLiteral("Wrong size"));
        TestEnv::waitForAnimations();
        save("sales_refund_dialog", dark, locale);  // its amounts masked: the administrator lock is on
        serviceLocator().get<AdminSessionUnlockNotifier>()->unlock();
        TestEnv::waitForAnimations();
        save("sales_refund_dialog_unlocked", dark, locale);
        serviceLocator().get<AdminSessionUnlockNotifier>()->lock();
        dialog->reject();
        TestEnv::waitForAnimations();
    });
}

// A search's page while its count and figures are still being read.
TEST_F(SalesPageScreenshots, ASearchBeforeItsFigures) {
    seed();
    each([&](bool dark, const QString& locale) {
        open(1500);
        ASSERT_TRUE(searchHoldingFigures(QStringLiteral("S-2026")));
        TestEnv::waitForAnimations();
        save("sales_search_counting", dark, locale);
        releaseFigures();
    });
}

TEST_F(SalesPageScreenshots, EmptyAndError) {
    each([&](bool dark, const QString& locale) {
        open(1200);
        save("sales_empty", dark, locale);
        screen->cubit()->search(QStringLiteral("nothing"));
        waitForPage();
        save("sales_empty_filtered", dark, locale);
    });
    addSale("bad", QDate::currentDate().toString(Qt::ISODate).toStdString() + " someday", 4);
    each([&](bool dark, const QString& locale) {
        open(1200);
        save("sales_error", dark, locale);
    });
}

}  // namespace
