#include "features/pos/presentation/documents/sale_receipt.h"

#include "core/dependency_injection/service_locator.h"
#include "core/documents/escpos_printer.h"
#include "core/localization/localization.h"
#include "core/services/cashier/cashier.h"
#include "core/state/effective_settings.h"
#include "core/state/settled.h"
#include "core/utils/tax_invoice_code.h"
#include "core/utils/vat.h"
#include "core/widgets/picture_reader.h"
#include "features/pos/data/datasources/pos_datasource.h"
#include "features/pos/data/models/sale_number.h"
#include "features/settings/data/models/store_name.h"

#include <QCoro/QCoroFuture>
#include <QJsonArray>
#include <QPointer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace pos {

ReceiptSetup receiptSetupOf(const EffectiveSettingsValues& saved) {
    ReceiptSetup setup;
    setup.storeName = saved.storeName.trimmed().isEmpty() ? GeneralSettings{}.storeName : saved.storeName;
    setup.store = StoreInfoSettings{}.copyWith(
        {.phone = saved.storePhone, .address = saved.storeAddress, .taxNumber = saved.storeTaxNumber});
    setup.store.logoPath = saved.logoPath;
    setup.receipt = ReceiptSettings{}.copyWith({.widthMm = saved.receiptWidthMm,
                                                .header = saved.receiptHeader,
                                                .footer = saved.receiptFooter,
                                                .showLogo = saved.receiptShowLogo,
                                                .showTax = saved.receiptShowTax,
                                                .showCashier = saved.receiptShowCashier,
                                                .printAutomatically = saved.printAutomatically});
    setup.taxInvoice = {saved.issueTaxInvoices, saved.sellerNameArabic.trimmed(), saved.sellerNameEnglish.trimmed(),
                        saved.sellerAddress.trimmed(), saved.vatNumber.trimmed()};
    return setup;
}

QCoro::Task<ReceiptSetup> loadReceiptSetup() {
    ReceiptSetup setup = receiptSetupOf(*EffectiveSettings::snapshot());
    if (setup.receipt.showLogo && setup.store.logoPath && !setup.store.logoPath->isEmpty()) {
        const QString path = *setup.store.logoPath;
        // A receipt needs no more than a thumbnail.
        auto reading = QtConcurrent::run([path] { return readPictureWithin(path, 600); });
        setup.logo = co_await reading;
    }
    co_return setup;
}

ReceiptSale ReceiptSale::of(const CompletedSale& sale) {
    ReceiptSale out;
    out.id = sale.cart.id;
    out.time = sale.cart.createdAt;
    for (const CartItemModel& item : sale.cart.items)
        out.lines.push_back(ReceiptData::Line{item.product->name, item.quantity, item.price(), item.total()});
    out.totals = sale.cart.totals;
    out.payment = sale.payment;
    out.cashier = sale.cashier;
    out.number = sale.number;
    return out;
}

namespace {

// A document the sale's transaction issued (its tax invoice, its e-receipt); empty without one.
QCoro::Task<QJsonObject> issuedOf(QString saleId, QFuture<ApiResult<QJsonObject>> (PosDatasource::*read)(QString)) {
    ServiceLocator& locator = serviceLocator();
    if (!locator.isRegistered<PosDatasource>()) co_return QJsonObject();
    auto datasource = locator.get<PosDatasource>();
    auto reading = settled(((*datasource).*read)(saleId));
    const auto issued = co_await reading;
    co_return issued.isSuccess() ? issued.data() : QJsonObject();
}

}  // namespace

QCoro::Task<QJsonObject> issuedTaxInvoiceOf(QString saleId) { return issuedOf(saleId, &PosDatasource::getTaxInvoice); }

QCoro::Task<QJsonObject> eReceiptOf(QString saleId) { return issuedOf(saleId, &PosDatasource::getEReceipt); }

QCoro::Task<ReceiptPrinter::Result> printStoredSaleReceipt(QWidget* parent, ReceiptSale sale) {
    QPointer<QWidget> context(parent);
    ServiceLocator& locator = serviceLocator();
    if (locator.isRegistered<PosDatasource>()) {
        auto datasource = locator.get<PosDatasource>();
        auto reading = settled(datasource->getSalePayment(sale.id, sale.payment.method));
        const auto parts = co_await reading;
        if (parts.isSuccess()) sale.payment = parts.data();
    }
    auto issuing = issuedTaxInvoiceOf(sale.id);
    sale.issuedTaxInvoice = co_await issuing;
    auto eReading = eReceiptOf(sale.id);
    sale.eReceipt = co_await eReading;
    sale.documentsRead = true;
    auto loading = loadReceiptSetup();
    const ReceiptSetup setup = co_await loading;
    if (!context) co_return ReceiptPrinter::Result{};
    auto printing = EscPosPrinter::printWhereSet(context, receiptOf(sale, setup), setup.paper());
    co_return co_await printing;
}

QCoro::Task<ReceiptPrinter::Result> printCreditNote(QWidget* parent, QString saleId, QString number) {
    QPointer<QWidget> context(parent);
    ServiceLocator& locator = serviceLocator();
    const ReceiptPrinter::Result unreadable{ReceiptPrinter::Outcome::failed, {}, trKey("sales.creditNoteMissing")};
    if (!locator.isRegistered<PosDatasource>()) co_return unreadable;
    auto datasource = locator.get<PosDatasource>();
    auto reading = settled(datasource->getCreditNote(saleId, number));
    const auto issued = co_await reading;
    if (!issued.isSuccess() || issued.data().isEmpty()) co_return unreadable;
    auto loading = loadReceiptSetup();
    const ReceiptSetup setup = co_await loading;
    if (!context) co_return ReceiptPrinter::Result{};
    auto printing = EscPosPrinter::printWhereSet(context, creditNoteOf(issued.data(), setup), setup.paper());
    co_return co_await printing;
}

QString paymentLabel(PaymentMethod method) {
    switch (method) {
    case PaymentMethod::card: return trKey("receipt.paymentCard");
    case PaymentMethod::mixed: return trKey("receipt.paymentSplit");
    case PaymentMethod::cash: break;
    }
    return trKey("receipt.paymentCash");
}

namespace {

// The totals come from the sale as stored (the VAT rule made them when it was sold); the
// lines' amounts from the same rule, so what is printed is what the code carries.
void addTaxInvoice(ReceiptData& r, const ReceiptSale& sale, const ReceiptSetup::TaxInvoiceSeller& seller) {
    const int decimals = EffectiveSettings::moneyDecimals();
    const qint64 including = Vat::toUnits(sale.totals.totalAmount, decimals);
    const qint64 vat = Vat::toUnits(sale.totals.taxAmount, decimals);
    const bool inclusive = Vat::toUnits(sale.totals.subtotal, decimals) == including;
    std::vector<Vat::LineInput> lines;
    for (const ReceiptData::Line& line : r.lines) lines.push_back({line.unitPrice, line.quantity});
    const Vat::Result rule = Vat::compute(lines, sale.totals.taxPercentage, inclusive, decimals);
    for (std::size_t i = 0; i < r.lines.size(); ++i)
        r.lines[i].total = rule.money(inclusive ? rule.lines[i].including : rule.lines[i].excluding);

    ReceiptData::TaxInvoice invoice;
    invoice.sellerName = seller.nameArabic;
    invoice.sellerNameEnglish = seller.nameEnglish;
    invoice.sellerAddress = seller.address;
    invoice.vatNumber = seller.vatNumber;
    invoice.includingVat = rule.money(including);
    invoice.vat = rule.money(vat);
    invoice.excludingVat = rule.money(including - vat);
    invoice.code = TaxInvoiceCode::encode({seller.nameArabic, seller.vatNumber, TaxInvoiceCode::timeStampOf(sale.time),
                                           TaxInvoiceCode::amountText(including, decimals),
                                           TaxInvoiceCode::amountText(vat, decimals)})
                       .value_or(QString());
    r.taxPercent = sale.totals.taxEnabled ? sale.totals.taxPercentage : 0;
    r.taxInvoice = invoice;
}

// An invoice the journal holds prints as it was issued: its seller, lines, totals and code.
void addIssuedTaxInvoice(ReceiptData& r, const QJsonObject& issued) {
    const auto text = [&issued](const char* key) { return issued.value(QLatin1String(key)).toString(); };
    ReceiptData::TaxInvoice invoice;
    invoice.sellerName = text("sellerName");
    invoice.sellerNameEnglish = text("sellerNameEnglish");
    invoice.sellerAddress = text("sellerAddress");
    invoice.vatNumber = text("vatNumber");
    invoice.excludingVat = text("excludingVat").toDouble();
    invoice.vat = text("vat").toDouble();
    invoice.includingVat = text("includingVat").toDouble();
    invoice.code = text("code");
    r.lines.clear();
    for (const QJsonValue& value : issued.value(QStringLiteral("lines")).toArray()) {
        const QJsonObject line = value.toObject();
        r.lines.push_back({line.value(QStringLiteral("name")).toString(),
                           line.value(QStringLiteral("quantity")).toDouble(),
                           line.value(QStringLiteral("unitPrice")).toDouble(),
                           line.value(QStringLiteral("total")).toString().toDouble()});
    }
    r.taxPercent = issued.value(QStringLiteral("vatRate")).toDouble();
    r.taxInvoice = invoice;
}

QDateTime issuedTime(const QString& text) {
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    return time.isValid() ? time.toLocalTime() : time;
}

}  // namespace

ReceiptData creditNoteOf(const QJsonObject& issued, const ReceiptSetup& setup) {
    ReceiptData r;
    r.storeName = StoreName::shown(setup.storeName);
    if (setup.receipt.showLogo) r.logo = setup.logo;
    r.phone = setup.store.phone;
    r.invoiceNumber = issued.value(QStringLiteral("number")).toString();
    r.time = issuedTime(issued.value(QStringLiteral("issuedAt")).toString());
    addIssuedTaxInvoice(r, issued);
    r.total = r.taxInvoice->includingVat;
    r.creditNote = ReceiptData::CreditNote{issued.value(QStringLiteral("originalInvoice")).toString(),
                                           issuedTime(issued.value(QStringLiteral("originalIssuedAt")).toString()),
                                           issued.value(QStringLiteral("reason")).toString()};
    return r;
}

ReceiptData receiptOf(const ReceiptSale& sale, const ReceiptSetup& setup) {
    ReceiptData r;
    r.storeName = StoreName::shown(setup.storeName);
    if (setup.receipt.showLogo) r.logo = setup.logo;
    r.address = setup.store.address;
    r.phone = setup.store.phone;
    r.taxNumber = setup.store.taxNumber;
    r.header = setup.receipt.header;
    r.footer = setup.receipt.footer;
    const QString issuedNumber = sale.issuedTaxInvoice.value(QStringLiteral("number")).toString();
    r.invoiceNumber = issuedNumber.isEmpty() ? saleNumber(sale.id, sale.number) : issuedNumber;
    r.time = sale.time;
    if (setup.receipt.showCashier) r.cashier = Cashier::shown(sale.cashier);
    r.lines = sale.lines;
    r.subtotal = sale.totals.subtotal;
    r.discount = sale.totals.discountAmount;
    if (setup.receipt.showTax && sale.totals.taxEnabled) {
        r.taxPercent = sale.totals.taxPercentage;
        r.taxAmount = sale.totals.taxAmount;
    }
    r.total = sale.totals.totalAmount;
    r.paymentMethod = paymentLabel(sale.payment.method);
    for (const SalePaymentPart& part : sale.payment.parts)
        r.payments.push_back(ReceiptData::Payment{paymentLabel(part.method), part.amount, part.tendered});
    r.refunded = sale.refunded;
    r.refundedLines = sale.refundedLines;
    r.refundedTotal = sale.refundedTotal;
    if (!sale.eReceipt.isEmpty())
        r.eReceipt = ReceiptData::EReceipt{sale.eReceipt.value(QStringLiteral("number")).toString(),
                                           sale.eReceipt.value(QStringLiteral("uuid")).toString(),
                                           sale.eReceipt.value(QStringLiteral("qr")).toString()};
    if (!sale.issuedTaxInvoice.isEmpty())
        addIssuedTaxInvoice(r, sale.issuedTaxInvoice);
    else if (setup.taxInvoice.issue && !sale.documentsRead)
        addTaxInvoice(r, sale, setup.taxInvoice);
    return r;
}

}  // namespace pos
