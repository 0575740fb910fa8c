#pragma once

#include "core/documents/spreadsheet_writer.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPagedPaintDevice;
class QWidget;

// A block of a printable document; the kinds below are the ones the service lays out.
struct PrintableSection {
    virtual ~PrintableSection() = default;
};

struct PrintableSummaryCards : PrintableSection {
    std::vector<std::pair<QString, QString>> cards;  // label, value
};

struct PrintableTable : PrintableSection {
    QString title;
    QStringList headers;
    std::vector<QStringList> rows;
    // Per column; missing columns are text.
    std::vector<ColumnKind> kinds;
};

// Labelled values in two columns (a receipt's supplier, date and status).
struct PrintableDetails : PrintableSection {
    std::vector<std::pair<QString, QString>> fields;  // label, value
};

// Lines to sign on, each with its label beneath.
struct PrintableSignatures : PrintableSection {
    QStringList labels;
};

struct PrintableReport {
    QString title;
    QString subtitle;
    // The header's store name; empty: the one in the database, else the translated "Store".
    QString storeName;
    // The store's details under its name and its logo beside it; empty ones are left out.
    // Printing and exporting fill the empty ones from the settings.
    QString storeAddress;
    QString storePhone;
    QString storeTaxNumber;
    QImage logo;
    // The period the document covers, as shown under its title; may be empty.
    QString period;
    std::vector<std::shared_ptr<const PrintableSection>> sections;

    // The title and the period: the PDF's title and the print job's name.
    QString documentName() const;
};

class PrintingNotAvailableException : public std::exception {
public:
    explicit PrintingNotAvailableException(QString message);
    const QString& message() const { return message_; }
    QString text() const { return QStringLiteral("PrintingNotAvailableException: ") + message_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString message_;
    std::string what_;
};

// Lays a printable document out on A4 pages (32 pt side and 28 pt top and bottom margins):
// a header with the store's logo, name and details, the print time, the title and the period on every page,
// the body flowing over as many pages as it needs with table headers repeated, and the
// translated "Page n of m". Table columns take the width their headers' words and their
// texts need: numbers stay on one line at the right of their cell (in a right-to-left page
// too, so their decimal points line up), ids are shortened with an ellipsis, text wraps.
// Right-to-left documents mirror the page, and each text runs in its own direction.
class ReportPrintService {
public:
    // Shows the print dialog (job named after the document, A4 suggested) and prints on the
    // printer it set up. Answers false when the dialog was cancelled; throws
    // PrintingNotAvailableException when printing fails.
    static QCoro::Task<bool> printReport(QWidget* parent, PrintableReport report);
    // Asks where to save "<baseName>.pdf" and writes the document there; false when the
    // dialog was cancelled. Throws ReportExportError when the file cannot be written.
    static QCoro::Task<bool> exportPdf(QWidget* parent, QString baseName, PrintableReport report);

    // The same layout written as a PDF file, without a dialog; answers the page count.
    // Arabic text in it reads back as typed. Throws PrintingNotAvailableException when the
    // file cannot be written.
    static int writePdf(const PrintableReport& report, const QString& path, const QDateTime& generatedAt,
                        bool rightToLeft = false);
    // Paints the document on a device set up for A4 by the caller; answers the page count.
    static int render(QPagedPaintDevice& device, const PrintableReport& report, const QDateTime& generatedAt,
                      bool rightToLeft);

    // The report with its empty store details filled from the published settings, as
    // printing and exporting fill them.
    static QCoro::Task<PrintableReport> withStoreDetails(PrintableReport report);

    // "YYYY-MM-DD HH:MM", 24-hour clock.
    static QString formatDateTime(const QDateTime& time);
    // "YYYY-MM-DD – YYYY-MM-DD", or the one day.
    static QString formatPeriod(const QDate& from, const QDate& to);

    // While set, printReport writes the PDF to the answered path instead of showing the
    // dialog (nothing: as if cancelled). Tests only.
    using DialogOverride = std::function<std::optional<QString>()>;
    static void setDialogOverride(DialogOverride override);
};
