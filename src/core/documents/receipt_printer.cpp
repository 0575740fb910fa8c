#include "core/documents/receipt_printer.h"

#include "core/documents/pdf_typed_text.h"
#include "core/logger/debug_logger.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <exception>
#include <memory>

namespace ReceiptPrinter {

namespace {

DialogOverride& dialogOverride() {
    static DialogOverride override;
    return override;
}

void preparePrinter(QPrinter& printer, const ReceiptData& receipt, ReceiptPaper paper, bool rtl) {
    printer.setDocName(receipt.invoiceNumber);
    printer.setFullPage(true);
    const QSizeF size = ReceiptDocument::pageSizeMm(receipt, paper, rtl);
    printer.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

Outcome failed(const char* where, const std::exception& e) {
    DebugLogger::log(QStringLiteral("ReceiptPrinter.%1 failed: %2").arg(QLatin1String(where), QString::fromUtf8(e.what())));
    return Outcome::failed;
}

}  // namespace

void setDialogOverride(DialogOverride override) { dialogOverride() = std::move(override); }

QCoro::Task<Outcome> print(QWidget* parent, ReceiptData receipt, ReceiptPaper paper) {
    const bool rtl = parent ? parent->layoutDirection() == Qt::RightToLeft : false;
    try {
        if (dialogOverride()) {
            const std::optional<QString> path = dialogOverride()();
            if (!path) co_return Outcome::cancelled;
            ReceiptDocument::writePdf(receipt, paper, *path, rtl);
            co_return Outcome::printed;
        }
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        preparePrinter(*printer, receipt, paper, rtl);
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            // Nothing to print on: the dialog opens on its PDF file.
            printer->setOutputFormat(QPrinter::PdfFormat);
            const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            printer->setOutputFileName(QDir(folder).filePath(QStringLiteral("receipt-%1.pdf").arg(receipt.invoiceNumber)));
        }
        QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), parent);
        dialog->setWindowTitle(receipt.invoiceNumber);
        dialog->open();
        const int code = co_await qCoro(dialog.data(), &QDialog::finished);
        if (dialog) dialog->deleteLater();
        if (code != QDialog::Accepted) co_return Outcome::cancelled;
        // The receipt keeps its own paper whatever the dialog chose.
        preparePrinter(*printer, receipt, paper, rtl);
        ReceiptDocument::render(*printer, receipt, paper, rtl);
        if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
            PdfTypedText::restore(printer->outputFileName());
        co_return Outcome::printed;
    } catch (const std::exception& e) {
        co_return failed("print", e);
    }
}

QCoro::Task<Outcome> printWithoutAsking(QWidget* parent, ReceiptData receipt, ReceiptPaper paper) {
    const bool rtl = parent ? parent->layoutDirection() == Qt::RightToLeft : false;
    if (dialogOverride() || QPrinterInfo::defaultPrinter().isNull()) {
        auto asking = print(parent, std::move(receipt), paper);
        co_return co_await asking;
    }
    try {
        QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        preparePrinter(printer, receipt, paper, rtl);
        ReceiptDocument::render(printer, receipt, paper, rtl);
        co_return Outcome::printed;
    } catch (const std::exception& e) {
        co_return failed("printWithoutAsking", e);
    }
}

}  // namespace ReceiptPrinter
