#include "sales_fixture.h"

#include "core/components/desktop_detail_dialog.h"
#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/widgets/app_label.h"
#include "features/sale_history/presentation/dialogs/sale_details_dialog.h"
#include "features/sale_history/presentation/sections/sale_details_panel.h"
#include "features/sale_history/presentation/sections/sale_items_table.h"
#include "features/sale_history/presentation/tables/sale_row.h"
#include "features/sale_history/presentation/widgets/payment_summary_card.h"
#include "features/sale_history/presentation/widgets/sale_general_info_card.h"
#include "features/sale_history/presentation/widgets/sale_header_chips.h"
#include "features/sale_history/presentation/widgets/sale_items_card.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>

using namespace sale_history;

namespace {

SaleModel sampleSale() {
    SaleModel sale;
    sale.saleId = QStringLiteral("S-001");
    sale.createdAt = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    sale.cashierName = QStringLiteral("Mona");
    sale.subtotal = 7.5;
    sale.totalAmount = 7.5;
    PosProduct product;
    product.name = QStringLiteral("Deleted product");
    sale.items.append(SaleItemModel{QStringLiteral("l1"), product, 3, 2.5});
    return sale;
}

QStringList rowLabels(const QWidget& card) {
    QStringList labels;
    for (const DesktopDetailFieldRow* row : card.findChildren<DesktopDetailFieldRow*>())
        labels << row->findChildren<AppLabel*>().first()->text();
    return labels;
}

TEST(SaleDetails, InformationRowsShowTheNoteOnlyWhenThereIsOne) {
    const std::optional<QString> notes[] = {std::nullopt, QString(), QStringLiteral("Gift wrap")};
    for (const auto& note : notes) {
        SaleModel sale = sampleSale();
        sale.note = note;
        SaleGeneralInfoCard card(sale);
        const QStringList labels = rowLabels(card);
        EXPECT_EQ(labels.size(), note && !note->isEmpty() ? 5 : 4) << note.value_or("none").toStdString();
        EXPECT_EQ(labels.first(), "Sale ID");
    }
    SaleGeneralInfoCard card(sampleSale());
    card.findChildren<DesktopDetailFieldRow*>().first()->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "S-001");
}

TEST(SaleDetails, LabelsAndTheDefaultCashierSpeakTheDisplayLanguage) {
    SaleModel sale = sampleSale();
    sale.cashierName = QStringLiteral("Admin");
    const struct {
        const char* locale;
        QStringList labels;
        QString cashier;
    } cases[] = {
        {"en", {"Sale ID", "Date and time", "Cashier", "Payment method"}, "Shop owner"},
        {"ar",
         {QString::fromUtf8("رقم البيع"), QString::fromUtf8("التاريخ والوقت"), QString::fromUtf8("الكاشير"),
          QString::fromUtf8("طريقة الدفع")},
         QString::fromUtf8("صاحب المتجر")},
    };
    for (const auto& c : cases) {
        Localization::instance().setLocale(QString::fromLatin1(c.locale));
        SaleGeneralInfoCard card(sale);
        EXPECT_EQ(rowLabels(card), c.labels) << c.locale;
        EXPECT_EQ(card.findChildren<DesktopDetailFieldRow*>().at(2)->findChildren<AppLabel*>().at(1)->text(),
                  c.cashier);
        EXPECT_EQ(card.findChildren<AppLabel*>().first()->text(), trKey("sales.details.title"));
        QStringList chipTexts;
        for (QWidget* chip : SaleHeaderChips::build(sale)) {
            for (AppLabel* label : chip->findChildren<AppLabel*>()) chipTexts << label->text();
            delete chip;
        }
        EXPECT_TRUE(chipTexts.contains(c.cashier)) << chipTexts.join('|').toStdString();
    }
    // a named cashier stays as stored
    sale.cashierName = QStringLiteral("Mona");
    SaleGeneralInfoCard named(sale);
    EXPECT_EQ(named.findChildren<DesktopDetailFieldRow*>().at(2)->findChildren<AppLabel*>().at(1)->text(), "Mona");
    Localization::instance().setLocale(QStringLiteral("en"));
}

TEST(SaleDetails, TheDialogAndThePanelAreTitledWithTheReceiptsNumber) {
    SaleModel sale = sampleSale();
    sale.saleId = QStringLiteral("c3fa13b0-9d2e-4c1a-8f00-0123456789ab");
    const RefundSale refund = [](QString, QList<SaleRefundPart>, QString) -> QCoro::Task<ApiResult<bool>> {
        co_return ApiResult<bool>(Success<bool>{true});
    };
    SaleDetailsDialog dialog(sale, refund);
    EXPECT_EQ(dialog.shell()->titleLabel()->text(), QStringLiteral("C3FA13B0"));
    SaleDetailsPanel panel(
        sale, [] {}, refund);
    EXPECT_EQ(panel.shell()->titleLabel()->text(), QStringLiteral("C3FA13B0"));
    // The full id stays in the information card, to copy.
    SaleGeneralInfoCard card(sale);
    card.findChildren<DesktopDetailFieldRow*>().first()->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), sale.saleId);
}

TEST(SaleDetails, PaymentSummaryRows) {
    struct Case {
        bool taxEnabled;
        double percent;
        std::optional<QString> taxLabel;
    };
    const Case cases[] = {
        {false, 15, std::nullopt},
        {true, 15, trKey("sales.tax", {{"percent", 15}})},
        {true, 7.5, trKey("sales.tax", {{"percent", 8}})},
    };
    for (const Case& c : cases) {
        SaleModel sale = sampleSale();
        sale.taxEnabled = c.taxEnabled;
        sale.taxPercentage = c.percent;
        sale.taxAmount = 1.25;
        sale.discountAmount = 0;
        PaymentSummaryCard card(sale);
        const auto rows = card.rows();
        ASSERT_EQ(rows.size(), c.taxLabel ? 6 : 5);
        EXPECT_EQ(rows[0].second, "1");
        EXPECT_EQ(rows[1].second, "3");
        // A discount reads as taken off: a zero one as the negated zero.
        EXPECT_EQ(rows[3].second, CurrencyFormatter::format(-0.0));
        if (c.taxLabel) {
            EXPECT_EQ(rows[4].first, *c.taxLabel);
        }
        EXPECT_EQ(rows.last().first, trKey("sales.grandTotal"));
        EXPECT_EQ(rows.last().second, CurrencyFormatter::format(7.5));
    }
}

TEST(SaleDetails, LinesComputeTheirTotalAndScrollBelow400) {
    SaleItemsCard card(sampleSale());
    ASSERT_NE(card.table(), nullptr);
    const QList<QStringList> rows = card.table()->rowTexts();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0],
              QStringList({"Deleted product", CurrencyFormatter::format(2.5), "3", CurrencyFormatter::format(7.5)}));
    SaleItemsTable table(sampleSale().items);
    table.resize(300, 200);
    table.show();
    QApplication::processEvents();
    EXPECT_GT(table.horizontalScrollBar()->maximum(), 0);
}

TEST(SaleDetails, StatusPillAndPaymentBadgeLabels) {
    EXPECT_EQ(SaleStatusPill(SaleStatus::refunded).label(), trKey("sales.statusRefunded"));
    EXPECT_EQ(SaleStatusPill(SaleStatus::cancelled).label(), trKey("sales.statusCancelled"));
    EXPECT_EQ(PaymentBadge(PaymentMethod::mixed).label(), trKey("sales.paymentMixed"));

    SaleModel sale = sampleSale();
    sale.cashierName = QString(60, QLatin1Char('M'));
    SaleRow row(sale, false, {});
    row.resize(900, 48);
    row.show();
    QApplication::processEvents();
    EXPECT_TRUE(row.cashierLabel()->isElided());
}

// A sale some of which was given back shows it as sold, what went back (lines and amount)
// and what stays; a sale refunded whole shows all of it given back.
TEST(SaleDetails, WhatWasGivenBackFollowsTheSaleAsSold) {
    SaleModel part = sampleSale();  // 3 x 2.5 still sold
    PosProduct cake;
    cake.name = QStringLiteral("Lemon cake");
    part.refundedItems = {SaleItemModel{QStringLiteral("l1"), part.items[0].product, 1, 2.5},
                          SaleItemModel{QStringLiteral("l2"), cake, 2, 4}};
    part.refunded = {10.5, 0, 0, 10.5};
    SaleModel whole = sampleSale();
    whole.status = SaleStatus::refunded;
    struct Case {
        const char* name;
        SaleModel sale;
        double sold, given, kept;
        int givenRows;
    };
    const Case cases[] = {{"part", part, 18, 10.5, 7.5, 2}, {"whole", whole, 7.5, 7.5, 0, 0}};
    for (const Case& c : cases) {
        const auto rows = PaymentSummaryCard(c.sale).rows();
        ASSERT_EQ(rows.size(), 7) << c.name;
        EXPECT_EQ(rows[2].second, CurrencyFormatter::format(c.sold)) << c.name;
        EXPECT_EQ(rows[4], std::make_pair(trKey("sales.grandTotal"), CurrencyFormatter::format(c.sold))) << c.name;
        EXPECT_EQ(rows[5], std::make_pair(trKey("sales.refundedAmount"), CurrencyFormatter::format(-c.given)))
            << c.name;
        EXPECT_EQ(rows[6], std::make_pair(trKey("sales.netTotal"), CurrencyFormatter::format(c.kept))) << c.name;
        SaleItemsCard lines(c.sale);
        EXPECT_EQ(lines.table()->rowTexts().size(), 1) << c.name;
        EXPECT_EQ(lines.table()->refundedRowTexts().size(), c.givenRows) << c.name;
    }
    SaleItemsCard lines(part);
    EXPECT_EQ(lines.table()->refundedRowTexts().at(1),
              QStringList({"Lemon cake", CurrencyFormatter::format(4), "2", CurrencyFormatter::format(-8)}));
    // As sold: the line given back in part counts its units again, the one given back whole
    // comes after.
    const QList<SaleItemModel> sold = part.soldItems();
    ASSERT_EQ(sold.size(), 2);
    EXPECT_EQ(sold[0].quantity, 4);
    EXPECT_EQ(sold[1].product.name, "Lemon cake");
    EXPECT_EQ(part.givenBackItems().size(), 2);
    EXPECT_EQ(whole.givenBackItems().size(), 1);
    EXPECT_TRUE(part.isPartRefunded());
    EXPECT_FALSE(whole.isPartRefunded());
}

}  // namespace
