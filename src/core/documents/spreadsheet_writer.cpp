#include "core/documents/spreadsheet_writer.h"

#include "core/documents/document_texts.h"
#include "core/documents/report_export_service.h"
#include "core/localization/localization.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <dlfcn.h>

#include <algorithm>

namespace {

// The texts of a number column that become numbers: an optional sign, digits, an optional
// fraction, an optional "%".
const QRegularExpression& numberPattern() {
    static const QRegularExpression pattern(QStringLiteral("^([+-]?\\d+)(\\.(\\d+))?(%?)$"));
    return pattern;
}

// A date column's texts that become dates: a day, optionally with the time of day.
const QRegularExpression& datePattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"));
    return pattern;
}

void failEncoding() { throw ReportExportError(ReportExportService::excelEncodeFailure); }

// The workbook writer is loaded with the first export, not with the program: it brings
// libcrypto and minizip, whose loading every start paid for (about 1.6 MiB).
// clang-format off
#define AMBREL_XLSX_FUNCTIONS(X) \
    X(format_set_bold)           \
    X(format_set_num_format)     \
    X(lxw_workbook_free)         \
    X(workbook_add_format)       \
    X(workbook_add_worksheet)    \
    X(workbook_close)            \
    X(workbook_new_opt)          \
    X(worksheet_freeze_panes)    \
    X(worksheet_right_to_left)   \
    X(worksheet_set_column)      \
    X(worksheet_write_datetime)  \
    X(worksheet_write_number)    \
    X(worksheet_write_string)
// clang-format on

struct LibXlsx {
#define AMBREL_XLSX_MEMBER(name) decltype(&::name) name = nullptr;
    AMBREL_XLSX_FUNCTIONS(AMBREL_XLSX_MEMBER)
#undef AMBREL_XLSX_MEMBER
};

// Throws as a failed encoding when the library or one of its functions is missing; the next
// export tries again.
const LibXlsx& xlsx() {
    static const LibXlsx loaded = [] {
        LibXlsx api;
        void* library = dlopen("libxlsxwriter.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) failEncoding();
#define AMBREL_XLSX_LOAD(name)                                              \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(library, #name)); \
    if (!api.name) failEncoding();
        AMBREL_XLSX_FUNCTIONS(AMBREL_XLSX_LOAD)
#undef AMBREL_XLSX_LOAD
        return api;
    }();
    return loaded;
}

#undef AMBREL_XLSX_FUNCTIONS

}  // namespace

XlsxStreamWriter::XlsxStreamWriter(const QString& path, long long sheetRowLimit)
    : limit_(std::max<long long>(2, sheetRowLimit)), rightToLeft_(Localization::instance().isRightToLeft()) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray file = QFile::encodeName(path);
    workbook_ = xlsx().workbook_new_opt(file.constData(), &options);
    if (!workbook_) failEncoding();
    headerFormat_ = xlsx().workbook_add_format(workbook_);
    xlsx().format_set_bold(headerFormat_);
}

XlsxStreamWriter::~XlsxStreamWriter() {
    // An unfinished workbook (a failure or a cancel) is dropped without assembling its file.
    if (workbook_) xlsx().lxw_workbook_free(workbook_);
}

QString XlsxStreamWriter::sheetName(const QString& name) {
    QString clean = name;
    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\]"));
    clean.replace(forbidden, QStringLiteral(" "));
    clean = clean.trimmed();
    if (clean.startsWith(QLatin1Char('\''))) clean.remove(0, 1);
    if (clean.isEmpty()) clean = QStringLiteral("Sheet");
    return clean.left(31);
}

int XlsxStreamWriter::addSheet(const QString& name, const QStringList& headers, std::vector<ColumnKind> kinds) {
    sheets_.push_back(Sheet{name, headers, std::move(kinds)});
    startSheet(sheets_.back(), sheetName(name));
    return static_cast<int>(sheets_.size()) - 1;
}

void XlsxStreamWriter::startSheet(Sheet& sheet, const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    sheet.current = xlsx().workbook_add_worksheet(workbook_, utf8.constData());
    if (!sheet.current) failEncoding();
    if (rightToLeft_) xlsx().worksheet_right_to_left(sheet.current);
    ++sheetCount_;
    sheet.row = 0;
    for (int c = 0; c < sheet.headers.size(); ++c) {
        const ColumnKind kind = c < static_cast<int>(sheet.kinds.size()) ? sheet.kinds[c] : ColumnKind::text;
        const double least = kind == ColumnKind::date ? 17.0 : kind == ColumnKind::number ? 11.0 : 14.0;
        const double width = std::clamp(sheet.headers[c].size() + 4.0, least, 50.0);
        xlsx().worksheet_set_column(sheet.current, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width,
                                    nullptr);
        const QByteArray header = sheet.headers[c].toUtf8();
        xlsx().worksheet_write_string(sheet.current, 0, static_cast<lxw_col_t>(c), header.constData(), headerFormat_);
    }
    if (!sheet.headers.isEmpty()) {
        xlsx().worksheet_freeze_panes(sheet.current, 1, 0);
        sheet.row = 1;
    }
}

lxw_format* XlsxStreamWriter::numberFormat(int decimals, bool percent) {
    const auto key = std::make_pair(decimals, percent);
    if (const auto found = formats_.find(key); found != formats_.end()) return found->second;
    QString pattern = QStringLiteral("0");
    if (decimals > 0) pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    if (percent) pattern += QStringLiteral("\"%\"");
    lxw_format* format = xlsx().workbook_add_format(workbook_);
    const QByteArray utf8 = pattern.toUtf8();
    xlsx().format_set_num_format(format, utf8.constData());
    formats_.emplace(key, format);
    return format;
}

lxw_format* XlsxStreamWriter::dateFormat(bool withTime, bool withSeconds) {
    const int key = (withTime ? 1 : 0) + (withSeconds ? 1 : 0);
    if (const auto found = dateFormats_.find(key); found != dateFormats_.end()) return found->second;
    const char* pattern = withSeconds ? "yyyy-mm-dd hh:mm:ss" : withTime ? "yyyy-mm-dd hh:mm" : "yyyy-mm-dd";
    lxw_format* format = xlsx().workbook_add_format(workbook_);
    xlsx().format_set_num_format(format, pattern);
    dateFormats_.emplace(key, format);
    return format;
}

bool XlsxStreamWriter::writeDate(lxw_worksheet* sheet, unsigned row, unsigned short col, const QString& text) {
    const QRegularExpressionMatch m = datePattern().match(text);
    if (!m.hasMatch()) return false;
    lxw_datetime when{};
    when.year = m.captured(1).toInt();
    when.month = m.captured(2).toInt();
    when.day = m.captured(3).toInt();
    const bool withTime = m.hasCaptured(4);
    const bool withSeconds = m.hasCaptured(6);
    when.hour = withTime ? m.captured(4).toInt() : 0;
    when.min = withTime ? m.captured(5).toInt() : 0;
    when.sec = withSeconds ? m.captured(6).toInt() : 0;
    // Excel's calendar starts in 1900; anything it cannot hold stays text.
    if (!QDate(when.year, when.month, when.day).isValid() || when.year < 1900 || when.hour > 23 || when.min > 59 ||
        when.sec > 59) {
        return false;
    }
    return xlsx().worksheet_write_datetime(sheet, row, col, &when, dateFormat(withTime, withSeconds)) == LXW_NO_ERROR;
}

void XlsxStreamWriter::appendRow(int index, const QStringList& cells) {
    if (sheets_.empty()) addSheet(QStringLiteral("Sheet1"), {});
    Sheet& sheet = sheets_.at(std::clamp(index, 0, static_cast<int>(sheets_.size()) - 1));
    if (sheet.row >= limit_) {
        ++sheet.part;
        startSheet(sheet, sheetName(sheet.name.left(24)) + QStringLiteral(" (%1)").arg(sheet.part));
    }
    lxw_worksheet* target = sheet.current;
    const std::vector<ColumnKind>& kinds = sheet.kinds;
    const auto r = static_cast<lxw_row_t>(sheet.row);
    for (int c = 0; c < cells.size(); ++c) {
        const QString& text = cells[c];
        const auto col = static_cast<lxw_col_t>(c);
        if (text.isEmpty()) continue;
        const ColumnKind kind = c < static_cast<int>(kinds.size()) ? kinds[c] : ColumnKind::text;
        if (kind == ColumnKind::date && writeDate(target, r, col, text)) continue;
        if (kind == ColumnKind::value) {
            const QByteArray utf8 = Documents::valueText(text).toUtf8();
            xlsx().worksheet_write_string(target, r, col, utf8.constData(), nullptr);
            continue;
        }
        if (kind == ColumnKind::number) {
            const QRegularExpressionMatch m = numberPattern().match(text);
            bool ok = false;
            const double value = m.hasMatch() ? QString(m.captured(1) + m.captured(2)).toDouble(&ok) : 0.0;
            if (ok) {
                xlsx().worksheet_write_number(
                    target, r, col, value,
                    numberFormat(static_cast<int>(m.captured(3).size()), !m.captured(4).isEmpty()));
                continue;
            }
        }
        const QByteArray utf8 = text.toUtf8();
        xlsx().worksheet_write_string(target, r, col, utf8.constData(), nullptr);
    }
    ++sheet.row;
}

void XlsxStreamWriter::close() {
    if (!workbook_) return;
    if (sheetCount_ == 0) addSheet(QStringLiteral("Sheet1"), {});
    lxw_workbook* workbook = workbook_;
    workbook_ = nullptr;
    if (xlsx().workbook_close(workbook) != LXW_NO_ERROR) failEncoding();
}

struct CsvStreamWriter::File {
    QFile file;
    QByteArray buffer;
};

CsvStreamWriter::CsvStreamWriter(const QString& path) : file_(std::make_unique<File>()) {
    file_->file.setFileName(path);
    if (!file_->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw ReportExportError(file_->file.errorString().toStdString());
    }
}

CsvStreamWriter::~CsvStreamWriter() = default;

void CsvStreamWriter::appendRow(const QStringList& fields) {
    QString line;
    if (!first_) line += QLatin1String("\r\n");
    first_ = false;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0) line += QLatin1Char(',');
        line += ReportExportService::csvField(fields[i]);
    }
    file_->buffer += line.toUtf8();
    if (file_->buffer.size() >= (1 << 20)) {
        if (file_->file.write(file_->buffer) != file_->buffer.size()) {
            throw ReportExportError(file_->file.errorString().toStdString());
        }
        file_->buffer.clear();
    }
}

void CsvStreamWriter::close() {
    if (!file_->buffer.isEmpty() && file_->file.write(file_->buffer) != file_->buffer.size()) {
        throw ReportExportError(file_->file.errorString().toStdString());
    }
    file_->buffer.clear();
    if (!file_->file.flush()) throw ReportExportError(file_->file.errorString().toStdString());
    file_->file.close();
}
