// The receiving note of a receipt, written as a PDF and read back.

#include "features/stock_receipts/presentation/sections/receiving_note.h"

#include "core/localization/localization.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

StockEntryModel receipt() {
    StockEntryModel entry;
    entry.id = QStringLiteral("SE-2026/0042");
    entry.number = QStringLiteral("T1-000042");  // printed, not the id
    entry.supplier.companyName = QStringLiteral("Nile Traders");
    entry.receiptDate = QDateTime(QDate(2026, 12, 3), QTime(14, 5));
    entry.status = StockEntryStatus::pending;
    StockEntryLineModel tea;
    tea.product.productName = QStringLiteral("Green tea");
    tea.product.sku = QStringLiteral("TEA-1");
    tea.unitName = QStringLiteral("Box");
    tea.quantity = 12;
    tea.costPrice = 2.5;
    StockEntryLineModel sugar;
    sugar.product.productName = QStringLiteral("Sugar");
    sugar.quantity = 3;
    sugar.costPrice = 10;
    entry.lines = {tea, sugar};
    return entry;
}

}  // namespace

TEST(ReceivingNote, HoldsTheReceiptItsLinesTotalAndSignatures) {
    const StockEntryModel entry = receipt();
    EXPECT_EQ(StockReceiptDocuments::fileName(entry), "receiving_note_SE-2026_0042_2026-12-03");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("note.pdf");
    ReportPrintService::writePdf(StockReceiptDocuments::receivingNote(entry), pdf,
                                 QDateTime(QDate(2026, 12, 4), QTime(9, 0)));
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(60000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& expected :
         {trKey("documents.receivingNote.title"), QStringLiteral("T1-000042"), QStringLiteral("Nile Traders"),
          QStringLiteral("03/12/2026 14:05"), trKey("documents.values.pending"), QStringLiteral("Green tea"),
          QStringLiteral("TEA-1"), QStringLiteral("30.00"), QStringLiteral("Sugar"),
          trKey("documents.receivingNote.receivedBy"), trKey("documents.receivingNote.grandTotal").toUpper()}) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
    // the grand total: 12 x 2.5 + 3 x 10
    EXPECT_TRUE(text.contains("60")) << text.toStdString();
}
