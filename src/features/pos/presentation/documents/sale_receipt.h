#pragma once

#include "core/documents/receipt_document.h"
#include "core/documents/receipt_printer.h"
#include "core/utils/sale_calculator.h"
#include "features/pos/data/models/sale_payment.h"
#include "features/settings/data/models/settings_model.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>

struct EffectiveSettingsValues;

namespace pos {

// What a receipt shows besides the sale: the store, its logo and the receipt settings.
struct ReceiptSetup {
    QString storeName;
    StoreInfoSettings store;
    ReceiptSettings receipt;
    QImage logo;  // read from the store's logo path when the receipt shows it
    // The simplified tax invoice's switch and seller, as saved.
    struct TaxInvoiceSeller {
        bool issue = false;
        QString nameArabic;
        QString nameEnglish;
        QString address;
        QString vatNumber;
    };
    TaxInvoiceSeller taxInvoice;

    ReceiptPaper paper() const { return ReceiptPapers::fromWidthMm(receipt.widthMm); }
};

// The receipt's settings as published (EffectiveSettings), without the logo's picture.
ReceiptSetup receiptSetupOf(const EffectiveSettingsValues& saved);
// As published now, the logo read off the window's thread. Never fails: a logo that cannot
// be read is left out.
QCoro::Task<ReceiptSetup> loadReceiptSetup();

// One sale as a receipt prints it, from the point of sale or the history.
struct ReceiptSale {
    QString id;
    QString number;  // the till's number; the id's short form stands in where there is none
    QDateTime time;
    QString cashier;
    std::vector<ReceiptData::Line> lines;
    SaleTotals totals;
    SalePayment payment;
    bool refunded = false;
    // What refunds gave back (the lines and the total refunded); totals stay as sold.
    std::vector<ReceiptData::Line> refundedLines;
    double refundedTotal = 0;
    // The tax invoice as the journal keeps it ("number", seller, lines, totals, code), when one
    // was issued: a reprint shows it as issued, whatever refunds changed since.
    QJsonObject issuedTaxInvoice;
    // The Egyptian e-receipt issued for the sale ("number", "uuid", "qr"), when one was.
    QJsonObject eReceipt;
    // Whether the documents above were read from the journals: a recorded sale keeps the kind
    // of document it was sold with, so one without an issued invoice prints none, whatever the
    // settings say now. Unread, the settings choose (a receipt not yet recorded).
    bool documentsRead = false;

    static ReceiptSale of(const CompletedSale& sale);
};

// The tax invoice issued for the sale, read from the registry's point of sale data source;
// empty when none was or it cannot be read.
QCoro::Task<QJsonObject> issuedTaxInvoiceOf(QString saleId);

// The e-receipt issued for the sale, read as issuedTaxInvoiceOf reads the invoice.
QCoro::Task<QJsonObject> eReceiptOf(QString saleId);

// Prints a stored sale's receipt with the registry's settings, its stored payment parts
// read first (the sale's own payment method is kept). Never throws.
QCoro::Task<ReceiptPrinter::Result> printStoredSaleReceipt(QWidget* parent, ReceiptSale sale);

// The receipt's content as the settings choose it: the logo, tax and cashier only when on;
// with tax invoices on, a simplified tax invoice whose QR code carries the printed totals,
// unless the sale's documents were read (then only the invoice it was issued).
ReceiptData receiptOf(const ReceiptSale& sale, const ReceiptSetup& setup);
// A credit note as the journal keeps it (PosDatasource::getCreditNote): its number, time,
// seller, the invoice it corrects, the lines and amounts given back, the reason and its code,
// with the store's name, logo and phone around it.
ReceiptData creditNoteOf(const QJsonObject& issued, const ReceiptSetup& setup);
// Prints that credit note of the sale with the registry's settings; cancelled when it cannot
// be read. Never throws.
QCoro::Task<ReceiptPrinter::Result> printCreditNote(QWidget* parent, QString saleId, QString number);

// "Cash", "Card", "Split payment", translated.
QString paymentLabel(PaymentMethod method);

}  // namespace pos
