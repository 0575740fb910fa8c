#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <utility>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// How a column's texts are kept in a workbook and laid out on paper: text wraps, a number
// is a numeric cell right-aligned, an id stays on one line and is shortened when long, a
// date ("YYYY-MM-DD", optionally " HH:MM" or " HH:MM:SS") is a date cell and one line, and
// a value is a stored name ("cash", "refunded") that a workbook and paper show in the
// reader's language. CSV keeps every text as given.
enum class ColumnKind { text, number, id, date, value };

// Writes an XLSX workbook row by row in constant memory: each row goes to disk as it is
// written, so a million rows cost no more memory than ten. A sheet that reaches the
// format's row limit continues on a further sheet, "<name> (2)", under the same headers.
// Numbers of a number column become numeric cells with as many decimals as their text
// shows ("12.30" -> 12.3 shown as 0.00; "12.3%" -> 12.3 shown as 0.0"%"); dates of a date
// column become date cells; a text that is neither stays text. A workbook written while
// the interface reads right to left has right-to-left sheets.
class XlsxStreamWriter {
public:
    static constexpr long long kSheetRowLimit = 1048576;

    // Throws ReportExportError("Failed to encode Excel workbook.") when the file cannot be made.
    explicit XlsxStreamWriter(const QString& path, long long sheetRowLimit = kSheetRowLimit);
    ~XlsxStreamWriter();
    XlsxStreamWriter(const XlsxStreamWriter&) = delete;
    XlsxStreamWriter& operator=(const XlsxStreamWriter&) = delete;

    // Starts a sheet and answers its number for appendRow; kinds shorter than headers leave
    // the other columns text. Sheets may be written in turns, each one's rows in order.
    int addSheet(const QString& name, const QStringList& headers, std::vector<ColumnKind> kinds = {});
    void appendRow(int sheet, const QStringList& cells);
    // To the sheet added last.
    void appendRow(const QStringList& cells) { appendRow(static_cast<int>(sheets_.size()) - 1, cells); }
    // Finishes the file; throws ReportExportError on failure.
    void close();

    int sheetCount() const { return sheetCount_; }

    // A sheet name Excel accepts: no []:*?/\, at most 31 characters, never empty.
    static QString sheetName(const QString& name);

private:
    struct Sheet {
        QString name;
        QStringList headers;
        std::vector<ColumnKind> kinds;
        lxw_worksheet* current = nullptr;
        long long row = 0;
        int part = 1;
    };
    void startSheet(Sheet& sheet, const QString& name);
    lxw_format* numberFormat(int decimals, bool percent);
    lxw_format* dateFormat(bool withTime, bool withSeconds);
    // Writes a date column's text as a date cell; false when it is no date.
    bool writeDate(lxw_worksheet* sheet, unsigned row, unsigned short col, const QString& text);

    lxw_workbook* workbook_ = nullptr;
    long long limit_;
    bool rightToLeft_ = false;
    int sheetCount_ = 0;
    std::vector<Sheet> sheets_;
    lxw_format* headerFormat_ = nullptr;
    std::map<std::pair<int, bool>, lxw_format*> formats_;
    std::map<int, lxw_format*> dateFormats_;
};

// Writes CSV row by row (UTF-8 without a byte-order mark, CR LF between rows, none after
// the last), by the quoting rule of ReportExportService::csvField.
class CsvStreamWriter {
public:
    // Throws ReportExportError when the file cannot be opened.
    explicit CsvStreamWriter(const QString& path);
    ~CsvStreamWriter();
    void appendRow(const QStringList& fields);
    // Throws ReportExportError on failure.
    void close();

private:
    struct File;
    std::unique_ptr<File> file_;
    bool first_ = true;
};
