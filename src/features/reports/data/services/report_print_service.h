#pragma once

#include <QDateTime>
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

namespace reports {

// A block of a printable report; the kinds below are the ones the service lays out.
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
};

struct PrintableReport {
    QString title;
    QString subtitle;
    std::vector<std::shared_ptr<const PrintableSection>> sections;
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

// Lays a printable report out on A4 pages (32 pt side and 28 pt top and bottom margins):
// a header with "Store", the generation time and the title on every page, the body
// flowing over as many pages as it needs with table headers repeated, and "Page n of m".
class ReportPrintService {
public:
    // Shows the print dialog (job "Document", A4 suggested) and prints on the printer it set
    // up. Answers false when the dialog was cancelled; throws PrintingNotAvailableException
    // when printing fails.
    static QCoro::Task<bool> printReport(QWidget* parent, PrintableReport report);

    // The same layout written as a PDF file, without a dialog; answers the page count.
    // Throws PrintingNotAvailableException when the file cannot be written.
    static int writePdf(const PrintableReport& report, const QString& path, const QDateTime& generatedAt,
                        bool rightToLeft = false);
    // Paints the report on a device set up for A4 by the caller; answers the page count.
    static int render(QPagedPaintDevice& device, const PrintableReport& report, const QDateTime& generatedAt,
                      bool rightToLeft);

    // "YYYY-MM-DD HH:MM", 24-hour clock.
    static QString formatDateTime(const QDateTime& time);

    // While set, printReport writes the PDF to the answered path instead of showing the
    // dialog (nothing: as if cancelled). Tests only.
    using DialogOverride = std::function<std::optional<QString>()>;
    static void setDialogOverride(DialogOverride override);
};

}  // namespace reports
