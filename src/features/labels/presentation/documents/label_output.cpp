#include "features/labels/presentation/documents/label_output.h"

#include "core/documents/document_files.h"
#include "core/documents/pdf_typed_text.h"
#include "core/documents/report_export_service.h"
#include "core/logger/debug_logger.h"
#include "features/labels/presentation/documents/label_document.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <exception>
#include <memory>

namespace labels::LabelOutput {

namespace {

DialogOverride& dialogOverride() {
    static DialogOverride instance;
    return instance;
}

void preparePrinter(QPrinter& printer, const LabelLayout& layout) {
    printer.setDocName(QStringLiteral("labels"));
    printer.setFullPage(true);
    printer.setPageLayout(
        QPageLayout(QPageSize(layout.pageSize(), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

Outcome failed(const char* where, const std::exception& e) {
    DebugLogger::log(
        QStringLiteral("LabelOutput.%1 failed: %2").arg(QLatin1String(where), QString::fromUtf8(e.what())));
    return Outcome::failed;
}

}  // namespace

void setDialogOverride(DialogOverride override) { dialogOverride() = std::move(override); }

QCoro::Task<Outcome> print(QWidget* parent, LabelLayout layout, std::vector<LabelItem> labels) {
    QPointer<QWidget> context(parent);
    try {
        if (dialogOverride()) {
            const std::optional<QString> path = dialogOverride()();
            if (!path) co_return Outcome::cancelled;
            LabelDocument::writePdf(*path, layout, labels);
            if (context) Documents::showSaved(context, *path);
            co_return Outcome::done;
        }
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        preparePrinter(*printer, layout);
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(
                QDir(Documents::defaultFolder()).filePath(printer->docName() + QStringLiteral(".pdf")));
        }
        QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), parent);
        dialog->setObjectName(QStringLiteral("LabelPrintDialog"));
        dialog->open();
        const int code = co_await qCoro(dialog.data(), &QDialog::finished);
        if (dialog) dialog->deleteLater();
        if (code != QDialog::Accepted) co_return Outcome::cancelled;
        // The labels keep their own paper whatever the dialog chose.
        preparePrinter(*printer, layout);
        LabelDocument::render(
            *printer, layout, labels,
            printer->outputFormat() == QPrinter::PdfFormat ? LabelLayout::kDotsPerInch : printer->resolution());
        if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
            PdfTypedText::restore(printer->outputFileName());
            if (context) Documents::showSaved(context, printer->outputFileName());
        }
        co_return Outcome::done;
    } catch (const std::exception& e) {
        co_return failed("print", e);
    }
}

QCoro::Task<Outcome> savePdf(QWidget* parent, LabelLayout layout, std::vector<LabelItem> labels) {
    try {
        auto write = [layout, labels = LabelDocument::withPriceTexts(std::move(labels))](const QString& part) {
            try {
                LabelDocument::writePdf(part, layout, labels);
            } catch (const std::exception& e) {
                throw ReportExportError(e.what());
            }
        };
        auto saving =
            ReportExportService::exportFile(parent, QStringLiteral("labels"), QStringLiteral("pdf"), std::move(write));
        const bool saved = co_await std::move(saving);
        co_return saved ? Outcome::done : Outcome::cancelled;
    } catch (const std::exception& e) {
        co_return failed("savePdf", e);
    }
}

}  // namespace labels::LabelOutput
