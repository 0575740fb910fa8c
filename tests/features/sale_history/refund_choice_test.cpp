// The refund dialog and a sale's details as the shop works them on the sales history page,
// over sales the point of sale wrote into a real file.

#include "sales_page_fixture.h"

#include "core/admin_auth/admin_protected_value.h"
#include "core/dependency_injection/service_locator.h"
#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/widgets/app_label.h"
#include "features/pos/data/datasources/pos_datasource.h"
#include "features/sale_history/presentation/cubit/sales_history_cubit.h"
#include "features/sale_history/presentation/dialogs/sale_details_dialog.h"
#include "features/sale_history/presentation/dialogs/sale_refund_dialog.h"
#include "features/sale_history/presentation/sections/sale_details_panel.h"
#include "features/sale_history/presentation/sections/sale_loaded_body.h"
#include "features/sale_history/presentation/tables/sale_row.h"
#include "features/sale_history/presentation/tables/sales_table.h"
#include "support/test_env.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

using namespace sale_history;

namespace {

class RefundChoice : public SalesPageFixture {
protected:
    RefundChoice() : pos(std::make_shared<PosDatasource>(db.shared())) {
        addProduct("p2", "Lemon cake", 4, 2);
        db.exec("UPDATE products SET current_stock = 10 WHERE id = 'p1'");
        db.exec("UPDATE products SET current_stock = 5 WHERE id = 'p2'");
    }
    ~RefundChoice() override { Localization::instance().setLocale(QStringLiteral("en")); }

    // Three units of p1 at 2.00 and two of p2 at 4.00, 14 % tax on top, as the counter sells
    // them; answers the sale's id.
    QString sell() {
        CartModel cart;
        cart.id = newCartId();
        cart.createdAt = QDateTime::currentDateTime();
        std::vector<Vat::LineInput> priced;
        for (const auto& [id, quantity, price] : {std::tuple{"p1", 3, 2.0}, std::tuple{"p2", 2, 4.0}}) {
            auto product = std::make_shared<PosProduct>();
            product->productId = QString::fromLatin1(id);
            product->name = product->productId;
            product->sellingPrice = price;
            product->costPrice = 1;
            cart.items.push_back(CartItemModel{newCartId(), product, QString(), double(quantity)});
            priced.push_back({price, double(quantity)});
        }
        cart.totals = SaleCalculator::calculate(priced, true, 14, false, 2);
        EXPECT_TRUE(TestEnv::wait(pos->completeSale(cart, PaymentMethod::cash)).isSuccess());
        return cart.id;
    }
    static std::shared_ptr<AdminSessionUnlockNotifier> adminLockNotifier() {
        return serviceLocator().get<AdminSessionUnlockNotifier>();
    }
    std::string stock() { return db.scalar("SELECT group_concat(id || ':' || current_stock) FROM products"); }
    void clickRow(const QString& saleId) {
        for (SaleRow* row : loadedBody()->table()->rows())
            if (row->saleId() == saleId) QTest::mouseClick(row, Qt::LeftButton);
        TestEnv::flushEvents();
    }
    // The details the row opened: the panel beside the table, or the dialog on a narrow page.
    QWidget* details() const {
        if (SaleDetailsPanel* panel = loadedBody()->panel()) return panel;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (auto* dialog : top->findChildren<SaleDetailsDialog*>())
                if (dialog->isVisible()) return dialog;
        return nullptr;
    }
    SaleRefundDialog* openRefund(const QString& saleId) {
        clickRow(saleId);
        auto* panel = loadedBody()->panel();
        if (!panel) return nullptr;
        panel->refundButton()->click();
        SaleRefundDialog* found = nullptr;
        TestEnv::waitUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                for (auto* d : top->findChildren<SaleRefundDialog*>())
                    if (d->isVisible()) found = d;
            return found != nullptr;
        });
        return found;
    }
    // Every text the widget and its children show or say: labels, buttons, fields, tips and
    // accessible names; with visibleOnly, only the labels on screen.
    static QStringList textsOf(QWidget* root, bool visibleOnly) {
        QStringList texts{root->windowTitle(), root->accessibleName()};
        for (QWidget* child : root->findChildren<QWidget*>()) {
            if (visibleOnly && !child->isVisibleTo(root)) continue;
            if (auto* label = qobject_cast<AppLabel*>(child)) texts << label->text();
            if (visibleOnly) continue;
            texts << child->toolTip() << child->accessibleName() << child->accessibleDescription();
            if (auto* button = qobject_cast<QAbstractButton*>(child)) texts << button->text();
            if (auto* field = qobject_cast<QLineEdit*>(child)) texts << field->text() << field->placeholderText();
        }
        texts.removeAll(QString());
        return texts;
    }

    std::shared_ptr<PosDatasource> pos;
};

// The dialog opens with nothing chosen and nothing said wrong; "Refund everything" or one unit
// then refunds just that, as the file shows: stock and amounts against the sale worked out here.
TEST_F(RefundChoice, StartsWithNothingChosenAndRefundsWhatIsChosen) {
    struct Case {
        const char* name;
        bool everything;
        const char* status;
        const char* stock;
        const char* total;  // the sale's total after the refund
        int refunds;        // rows in sale_refunds
    };
    // Sold: 3 × 2.00 + 2 × 4.00 = 14.00, tax 0.84 + 1.12 = 1.96, total 15.96; stock 7 and 3.
    // One unit of p1 gives back 2.00 + 0.28 = 2.28: the sale keeps 13.68.
    const Case cases[] = {
        {"everything", true, "refunded", "p1:10.0,p2:5.0", "15.96", 0},
        {"one unit of the first line", false, "completed", "p1:8.0,p2:3.0", "13.68", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = sell();
        ASSERT_EQ(db.scalar("SELECT printf('%.2f', total_amount) FROM sales WHERE id = '" + id.toStdString() + "'"),
                  "15.96");
        ASSERT_EQ(stock(), "p1:7.0,p2:3.0");
        openPage(1300);
        SaleRefundDialog* dialog = openRefund(id);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->quantityBoxes().size(), 2);
        for (const QSpinBox* box : dialog->quantityBoxes()) EXPECT_EQ(box->value(), 0);
        EXPECT_FALSE(dialog->confirmButton()->isEnabled());
        EXPECT_FALSE(dialog->errorLabel()->isVisible());
        EXPECT_TRUE(dialog->amountLabel()->text().isEmpty());
        EXPECT_FALSE(textsOf(dialog, true).contains(trKey("sales.refund.reasonMissing")));
        // Clicked while off, confirm does nothing.
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        TestEnv::flushEvents();
        EXPECT_TRUE(dialog->isVisible());

        if (c.everything) {
            QTest::mouseClick(dialog->everythingButton(), Qt::LeftButton);
            EXPECT_EQ(dialog->quantityBoxes()[0]->value(), 3);
            EXPECT_EQ(dialog->quantityBoxes()[1]->value(), 2);
            EXPECT_FALSE(dialog->everythingButton()->isEnabled());
        } else {
            dialog->quantityBoxes()[0]->setValue(1);
        }
        ASSERT_TRUE(dialog->confirmButton()->isEnabled());
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(answerAdminPassword(true));
        ASSERT_TRUE(TestEnv::waitUntil(
            [&] { return db.scalar("SELECT status FROM sales WHERE id = '" + id.toStdString() + "'") == c.status; }));
        ASSERT_TRUE(TestEnv::waitUntil([&] { return db.count("sale_refunds") == c.refunds; }));
        EXPECT_EQ(stock(), c.stock);
        EXPECT_EQ(db.scalar("SELECT printf('%.2f', total_amount) FROM sales WHERE id = '" + id.toStdString() + "'"),
                  c.total);
        if (c.refunds) {
            EXPECT_EQ(
                db.scalar("SELECT printf('%.2f %.2f %.2f', subtotal, tax_amount, total_amount) FROM sale_refunds"),
                "2.00 0.28 2.28");
            EXPECT_EQ(db.scalar("SELECT group_concat(product_id || ':' || quantity) FROM sale_refund_items"), "p1:1.0");
        }
        waitForPage();
        window.reset();
        TestEnv::flushEvents();
        // The password of the next case is asked again.
        adminLockNotifier()->lock();
    }
}

// The dialog names the sale by the number the history lists it by, never by its id, in both
// languages.
TEST_F(RefundChoice, NamesTheSaleByItsNumberNeverItsId) {
    const QString id = sell();
    const QString number = QString::fromStdString(db.scalar("SELECT number FROM sales"));
    ASSERT_FALSE(number.isEmpty());
    ASSERT_NE(number, id);
    const QRegularExpression uuid(QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-"));
    for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(locale.toStdString());
        Localization::instance().setLocale(locale);
        openPage(1300);
        auto* row = loadedBody()->table()->rows().first();
        EXPECT_TRUE(textsOf(row, true).contains(number));
        SaleRefundDialog* dialog = openRefund(id);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->messageLabel()->text().contains(number)) << dialog->messageLabel()->text().toStdString();
        for (const QString& text : textsOf(dialog, false)) {
            EXPECT_FALSE(text.contains(id)) << text.toStdString();
            EXPECT_FALSE(text.contains(uuid)) << text.toStdString();
        }
        dialog->cancelButton()->click();
        TestEnv::waitUntil([dialog = QPointer<SaleRefundDialog>(dialog)] { return !dialog || !dialog->isVisible(); });
        window.reset();
        TestEnv::flushEvents();
    }
}

// The refund dialog opened while the administrator lock is on (a blind shift close) masks the
// sale's total, each line's price and the amount the choice gives back, as the details do;
// the lock opening shows them, and closing again hides them.
TEST_F(RefundChoice, DialogMasksItsAmountsWhileLocked) {
    const QString id = sell();
    // The line prices, the sale's total and what everything gives back, from the sale above,
    // as the language writes them.
    QStringList amounts;
    const auto amountsShown = [&](QWidget* root) {
        QStringList shown;
        for (const QString& text : textsOf(root, false))
            for (const QString& amount : amounts)
                if (text.contains(amount)) shown << text;
        return shown;
    };
    for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(locale.toStdString());
        Localization::instance().setLocale(locale);
        amounts.clear();
        for (const double amount : {2.0, 4.0, 15.96}) amounts << CurrencyFormatter::format(amount);
        openPage(1300);
        SaleRefundDialog* dialog = openRefund(id);
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->everythingButton(), Qt::LeftButton);
        ASSERT_FALSE(dialog->amountLabel()->text().isEmpty());
        EXPECT_EQ(amountsShown(dialog), QStringList());
        for (AppLabel* label : {dialog->messageLabel(), dialog->amountLabel()})
            EXPECT_TRUE(label->text().contains(AdminProtection::mask())) << label->text().toStdString();

        adminLockNotifier()->unlock();
        TestEnv::flushEvents();
        const QString texts = textsOf(dialog, true).join(QLatin1Char('|'));
        for (const QString& amount : amounts) EXPECT_TRUE(texts.contains(amount)) << amount.toStdString();
        EXPECT_FALSE(texts.contains(AdminProtection::mask()));
        EXPECT_TRUE(dialog->amountLabel()->text().contains(CurrencyFormatter::format(15.96)));

        adminLockNotifier()->lock();
        TestEnv::flushEvents();
        EXPECT_EQ(amountsShown(dialog), QStringList());
        dialog->cancelButton()->click();
        TestEnv::waitUntil([dialog = QPointer<SaleRefundDialog>(dialog)] { return !dialog || !dialog->isVisible(); });
        window.reset();
        TestEnv::flushEvents();
    }
    // Nothing was refunded.
    EXPECT_EQ(db.count("sale_refunds"), 0);
    EXPECT_EQ(db.scalar("SELECT status FROM sales"), "completed");
}

// Details opened while the administrator lock is on mask every amount, beside the table and
// in the narrow page's dialog; the password shows them, and the lock hides them again.
TEST_F(RefundChoice, DetailsMaskEveryAmountWhileLocked) {
    const QString id = sell();
    // The line prices and totals, the subtotal, tax and total, worked out from the sale above.
    QStringList amounts;
    for (const double amount : {2.0, 4.0, 6.0, 8.0, 14.0, 1.96, 15.96}) amounts << CurrencyFormatter::format(amount);
    const auto amountsShown = [&](QWidget* root) {
        QStringList shown;
        for (const QString& text : textsOf(root, true))
            for (const QString& amount : amounts)
                if (text.contains(amount)) shown << text;
        return shown;
    };
    for (const int width : {1300, 1000}) {
        SCOPED_TRACE(width);
        openPage(width);
        clickRow(id);
        QWidget* shown = nullptr;
        ASSERT_TRUE(TestEnv::waitUntil([&] { return (shown = details()) != nullptr; }));
        TestEnv::flushEvents();
        EXPECT_EQ(amountsShown(shown), QStringList());
        const auto masks = shown->findChildren<AdminProtectedValue*>();
        // Two amounts a line, and the subtotal, discount, tax and total.
        ASSERT_EQ(masks.size(), 2 * 2 + 4);
        EXPECT_TRUE(textsOf(shown, true).contains(AdminProtection::mask()));

        // A line's price: in sight at the top of the details, as a click needs.
        QTest::mouseClick(masks.first(), Qt::LeftButton);
        ASSERT_TRUE(answerAdminPassword(true));
        // The page may draw its details again as the lock opens: read those on screen then.
        ASSERT_TRUE(TestEnv::waitUntil([&] {
            shown = details();
            const auto* mask = shown ? shown->findChild<AdminProtectedValue*>() : nullptr;
            return mask && mask->isRevealed();
        }));
        TestEnv::flushEvents();
        shown = details();
        ASSERT_NE(shown, nullptr);
        const QString texts = textsOf(shown, true).join(QLatin1Char('|'));
        for (const QString& amount : amounts) EXPECT_TRUE(texts.contains(amount)) << amount.toStdString();

        adminLockNotifier()->lock();
        TestEnv::flushEvents();
        EXPECT_EQ(amountsShown(shown), QStringList());
        window.reset();
        TestEnv::flushEvents();
    }
}

}  // namespace
