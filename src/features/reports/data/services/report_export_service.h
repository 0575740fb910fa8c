#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

class QWidget;

namespace reports {

// Why an export did not write its file; the text is shown to the user and logged.
class ReportExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes report rows to a file the user places with a save dialog: CSV (UTF-8, no byte-order
// mark) or a one-sheet XLSX workbook of text cells. The file appears whole or not at all.
class ReportExportService {
public:
    using Rows = std::vector<QStringList>;

    // Both answer true once the file is written and false when the dialog was cancelled;
    // a failure throws ReportExportError.
    static QCoro::Task<bool> exportCsv(QWidget* parent, QString baseName, QStringList headers, Rows rows);
    static QCoro::Task<bool> exportExcel(QWidget* parent, QString baseName, QStringList headers, Rows rows,
                                         QString sheetName);

    // Asks where to save "<baseName>.<extension>" (only that extension offered) and writes
    // the bytes there through a temporary file renamed into place.
    static QCoro::Task<bool> saveBytes(QWidget* parent, QByteArray bytes, QString extension, QString baseName);

    // Rows joined by CR LF with no break after the last; a field with a comma, a quote, a
    // line break or an outer blank is quoted, inner quotes doubled.
    static QByteArray encodeCsv(const QStringList& headers, const Rows& rows);
    static QString csvField(const QString& value);
    // The XLSX bytes of one sheet named sheetName holding the header row and the rows as
    // text cells; throws "Failed to encode Excel workbook." when nothing comes out.
    static QByteArray encodeExcel(const QStringList& headers, const Rows& rows, const QString& sheetName);

    // Value texts of the exported rows.
    static QString fixed(double value, int decimals);
    static QString formatDate(const QDateTime& time);
    static QString formatDate(const QDate& date);

    // Answers the chosen path, or nothing for a cancelled dialog. Replaces the save dialog
    // while set (tests); an empty function restores it.
    using LocationChooser = std::function<std::optional<QString>(const QString& suggestedFileName,
                                                                 const QString& extension)>;
    static void setLocationChooser(LocationChooser chooser);

    static constexpr const char* excelEncodeFailure = "Failed to encode Excel workbook.";
};

}  // namespace reports
