#pragma once

#include "core/documents/spreadsheet_writer.h"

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

// Why an export did not write its file; the text is shown to the user and logged.
class ReportExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One sheet of a workbook: its name, header row, column kinds and rows of texts.
struct ExportSheet {
    QString name;
    QStringList headers;
    std::vector<ColumnKind> kinds;
    std::vector<QStringList> rows;
};

// Writes rows to a file the user places with a save dialog: CSV (UTF-8, no byte-order
// mark) or an XLSX workbook whose number columns hold numeric cells. Every file is
// written under a temporary name and renamed into place, so it appears whole or not at
// all; a written file is announced with where it went and "Open folder".
class ReportExportService {
public:
    using Rows = std::vector<QStringList>;

    // Each answers true once the file is written and false when the dialog was cancelled;
    // a failure throws ReportExportError.
    static QCoro::Task<bool> exportCsv(QWidget* parent, QString baseName, QStringList headers, Rows rows);
    static QCoro::Task<bool> exportExcel(QWidget* parent, QString baseName, QStringList headers, Rows rows,
                                         QString sheetName, std::vector<ColumnKind> kinds = {});
    static QCoro::Task<bool> exportWorkbook(QWidget* parent, QString baseName, std::vector<ExportSheet> sheets);
    // Asks where to save "<baseName>.<extension>", then runs write(part path) off the
    // user-interface thread and puts the file in place. write throws to fail.
    static QCoro::Task<bool> exportFile(QWidget* parent, QString baseName, QString extension,
                                        std::function<void(const QString& partPath)> write);

    // Asks where to save "<baseName>.<extension>" (only that extension offered) and writes
    // the bytes there through a temporary file renamed into place.
    static QCoro::Task<bool> saveBytes(QWidget* parent, QByteArray bytes, QString extension, QString baseName);
    // The save dialog alone: the chosen path, or nothing when cancelled.
    static QCoro::Task<std::optional<QString>> chooseLocation(QWidget* parent, QString baseName, QString extension);

    // Rows joined by CR LF with no break after the last; a field with a comma, a quote, a
    // line break or an outer blank is quoted, inner quotes doubled.
    static QByteArray encodeCsv(const QStringList& headers, const Rows& rows);
    static QString csvField(const QString& value);
    // The XLSX bytes of one sheet named sheetName holding the header row and the rows;
    // throws "Failed to encode Excel workbook." when nothing comes out.
    static QByteArray encodeExcel(const QStringList& headers, const Rows& rows, const QString& sheetName,
                                  const std::vector<ColumnKind>& kinds = {});
    static void writeWorkbook(const QString& path, const std::vector<ExportSheet>& sheets);

    // Value texts of the exported rows.
    static QString fixed(double value, int decimals);
    static QString formatDate(const QDateTime& time);
    static QString formatDate(const QDate& date);
    // "<base>_<from>_<to>" with the days as YYYY-MM-DD; one day once; no days, the base.
    static QString rangeName(const QString& base, const QDate& from, const QDate& to);
    // The name of one record's document, "<base>_<id>_<day>": the id's characters other than
    // ASCII letters, digits, "_" and "-" become "_", so any stored id makes a safe name.
    static QString recordName(const QString& base, const QString& id, const QDate& day);

    // The decimals of money in documents: the settings' decimal places, within 0 to 6.
    static int moneyDecimals();
    static QString money(double value) { return fixed(value, moneyDecimals()); }

    // Answers the chosen path, or nothing for a cancelled dialog. Replaces the save dialog
    // while set (tests); an empty function restores it.
    using LocationChooser =
        std::function<std::optional<QString>(const QString& suggestedFileName, const QString& extension)>;
    static void setLocationChooser(LocationChooser chooser);

    static constexpr const char* excelEncodeFailure = "Failed to encode Excel workbook.";
};
