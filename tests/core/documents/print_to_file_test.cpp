// Printing a receipt or a report to a file through the real print dialog: the file it
// proposes can be written, and the user is told where it went.

#include "core/documents/document_files.h"
#include "core/documents/receipt_printer.h"
#include "core/documents/report_print_service.h"
#include "core/localization/localization.h"
#include "support/test_env.h"
#include "support/tool_output.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Prints a receipt and a sales report through their real dialogs and checks the proposed file, the
// text of the written PDF and the message naming its path. Each print is a coroutine started
// without being awaited; openPrintDialog then looks through the top-level widgets until a visible
// dialog has the wanted object name, and gives null if none turns up. The test accepts that dialog
// and waits for a flag the coroutine sets last, so results are read only once the print is over.
// Two tests without the fixture check the saved message and the cleaning of file names directly.
QPrintDialog* openPrintDialog(const QString& name) {
    QPrintDialog* found = nullptr;
    TestEnv::waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QPrintDialog*>(widget);
            if (dialog && dialog->objectName() == name && dialog->isVisible()) found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

// The invoice number has two uses: it is part of the proposed file name, and it is the text looked
// for in the PDF.
ReceiptData receipt() {
    ReceiptData r;
    r.storeName = QStringLiteral("Corner Shop");
    r.invoiceNumber = QStringLiteral("C3FA13B0");
    r.time = QDateTime(QDate(2026, 12, 10), QTime(10, 15));
    r.lines = {{QStringLiteral("Green tea"), 1, 12, 12}};
    r.subtotal = 12;
    r.total = 12;
    r.paymentMethod = QStringLiteral("Cash");
    return r;
}

// Title and period together give the document name, and the slashes of the period come out as
// dashes there.
PrintableReport salesReport() {
    PrintableReport report;
    report.title = QStringLiteral("Sales Report");
    report.period = QStringLiteral("10/12/2026 – 16/12/2026");
    auto table = std::make_shared<PrintableTable>();
    table->headers = {QStringLiteral("Invoice"), QStringLiteral("Total")};
    table->rows = {{QStringLiteral("C3FA13B0"), QStringLiteral("12.00")}};
    report.sections = {table};
    return report;
}

class PrintToFile : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, and the test body does not run.
        if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed";
        window.resize(800, 600);
        window.show();
        documents = QDir(QDir::homePath()).filePath(QStringLiteral("Documents"));
        // The folder goes with all it holds, so these tests need a home directory of their own.
        QDir(documents).removeRecursively();
    }
    void TearDown() override { QDir(documents).removeRecursively(); }

    QWidget window;
    QString documents;
};

TEST_F(PrintToFile, ADialogWithoutPrintersProposesAReceiptFileInAFolderThatExists) {
    struct Case {
        bool documentsFolder;
        const char* name;
    };
    // The order matters: the first case needs the folder SetUp removed, and the second creates it.
    for (const Case c : {Case{false, "no documents folder"}, Case{true, "a documents folder"}}) {
        SCOPED_TRACE(c.name);
        if (c.documentsFolder) {
            ASSERT_TRUE(QDir().mkpath(documents));
        }
        const QString folder = c.documentsFolder ? documents : QDir::homePath();
        const QString expected = QDir(folder).filePath(QStringLiteral("receipt-C3FA13B0.pdf"));
        // A file left by an earlier run could pass the text check below without anything being
        // printed.
        QFile::remove(expected);

        // A window of its own: the message of the case before may still be showing.
        QWidget shop;
        shop.show();
        bool done = false;
        ReceiptPrinter::Result result;
        // The closure has a name because a coroutine reaches its captures through the closure
        // object, which must still exist when the coroutine resumes after the dialog.
        auto printing = [&]() -> QCoro::Task<> {
            result = co_await ReceiptPrinter::print(&shop, receipt(), ReceiptPaper::roll80);
            done = true;
        };
        // Runs up to the first suspension and comes back, which leaves the test free to work the
        // dialog.
        printing();
        QPointer<QPrintDialog> dialog = openPrintDialog(QStringLiteral("ReceiptPrintDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->printer()->outputFileName(), expected);
        dialog->accept();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return done; }));
        EXPECT_EQ(result.outcome, ReceiptPrinter::Outcome::printed);
        EXPECT_EQ(result.file, expected);
        EXPECT_TRUE(runTool(QStringLiteral("pdftotext"), {expected, QStringLiteral("-")}).contains("C3FA13B0"));
        // Printing a receipt and announcing it are separate calls; the report test below gets its
        // message from printReport alone.
        ReceiptPrinter::announce(&shop, result);
        EXPECT_EQ(TestEnv::lastMessage(&shop), Documents::savedText(expected));
        QFile::remove(expected);
    }
}

TEST_F(PrintToFile, AReportOverAPeriodProposesOneFileNameAndSaysWhereItWent) {
    const QString expected =
        QDir(QDir::homePath()).filePath(QStringLiteral("Sales Report 10-12-2026 – 16-12-2026.pdf"));
    QFile::remove(expected);
    bool done = false;
    bool printed = false;
    auto printing = [&]() -> QCoro::Task<> {
        printed = co_await ReportPrintService::printReport(&window, salesReport());
        done = true;
    };
    printing();
    QPointer<QPrintDialog> dialog = openPrintDialog(QStringLiteral("ReportPrintDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->printer()->docName(), QStringLiteral("Sales Report 10-12-2026 – 16-12-2026"));
    EXPECT_EQ(dialog->printer()->outputFileName(), expected);
    dialog->accept();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return done; }));
    EXPECT_TRUE(printed);
    EXPECT_TRUE(runTool(QStringLiteral("pdftotext"), {expected, QStringLiteral("-")}).contains("C3FA13B0"));
    EXPECT_EQ(TestEnv::lastMessage(&window), Documents::savedText(expected));
    QFile::remove(expected);
}

TEST(DocumentFileNames, TheSavedMessageKeepsThePathLeftToRightInBothLanguages) {
    const QString path = QStringLiteral("/home/shop/Sales Report.pdf");
    // U+2066 and U+2069 isolate the path as left-to-right text, so an Arabic sentence around it
    // cannot reorder its parts.
    const QString kept = QChar(0x2066) + QDir::toNativeSeparators(path) + QChar(0x2069);
    Localization::instance().setLocale(QStringLiteral("en"));
    EXPECT_EQ(Documents::savedText(path), QStringLiteral("Saved to ") + kept);
    Localization::instance().setLocale(QStringLiteral("ar"));
    EXPECT_EQ(Documents::savedText(path), QString::fromUtf8("حُفظ في ") + kept);
    // The locale belongs to a shared instance and would carry over into later tests.
    Localization::instance().setLocale(QStringLiteral("en"));
}

TEST(DocumentFileNames, UnsafeCharactersAndDotsBecomeDashes) {
    EXPECT_EQ(Documents::safeFileName(QStringLiteral("Sales Report 10/12/2026 – 16/12/2026")),
              QStringLiteral("Sales Report 10-12-2026 – 16-12-2026"));
    // Nine characters, nine dashes. The dot is one of them, so an extension has to be added after
    // the cleaning.
    EXPECT_EQ(Documents::safeFileName(QStringLiteral("a\\b:c*d?e\"f<g>h|i.j")), QStringLiteral("a-b-c-d-e-f-g-h-i-j"));
    // A name of blanks alone falls back to a fixed word, never to an empty file name.
    EXPECT_EQ(Documents::safeFileName(QStringLiteral("  ")), QStringLiteral("document"));
}

}  // namespace
