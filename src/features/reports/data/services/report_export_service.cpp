/*
 * Encodes report rows as CSV or XLSX and saves them where the user chooses. An export encodes on a
 * worker thread, resumes its coroutine to ask for a location, then writes the bytes on a worker
 * again, so a failed encoding shows up before any dialog. Excel encoding and file-writing failures
 * come back from the worker as text and are thrown as ReportExportError in the coroutine. The
 * location chooser is shared by the whole process. The number and date helpers stand apart from
 * that path.
 */
#include "features/reports/data/services/report_export_service.h"

#include "core/utils/number_text.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace reports {

namespace {

// Built on first use and kept for the process; an empty function means the real dialog is shown.
// Access takes no lock.
ReportExportService::LocationChooser& chooser() {
    static ReportExportService::LocationChooser instance;
    return instance;
}

// The outcome of work done off the user-interface thread; errors travel as text.
struct WorkResult {
    QByteArray bytes;
    // Empty stands for success; exportExcel tests this before it uses bytes.
    QString error;
};

// Returns an empty string on success, otherwise the reason. QSaveFile writes to a temporary file,
// so an existing file at path stays untouched until commit() replaces it.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        // Copied before cancelWriting(), so the text describes the failed write.
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) return file.errorString();
    return {};
}

QCoro::Task<std::optional<QString>> askLocation(QWidget* parent, QString fileName, QString extension) {
    // A set chooser replaces the dialog entirely, and parent goes unused.
    if (chooser()) co_return chooser()(fileName, extension);
    QPointer<QFileDialog> dialog = new QFileDialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowTitle(QString());
    dialog->setNameFilter(QStringLiteral("*.%1").arg(extension));
    dialog->setDefaultSuffix(extension);
    dialog->selectFile(fileName);
    // open() returns at once, so the waiting is done by co_await and not by a nested event loop.
    dialog->open();
    const int code = co_await qCoro(dialog.data(), &QDialog::finished);
    // The QPointer turns null if the dialog is deleted meanwhile, for instance with its parent;
    // that counts as a cancel.
    if (!dialog) co_return std::nullopt;
    std::optional<QString> path;
    if (code == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) path = dialog->selectedFiles().first();
    // Deleted later because the coroutine may still be running inside the dialog's own finished
    // signal; selectedFiles() has to be read before this.
    dialog->deleteLater();
    co_return path;
}

}  // namespace

void ReportExportService::setLocationChooser(LocationChooser c) { chooser() = std::move(c); }

QString ReportExportService::csvField(const QString& value) {
    const bool quote = value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('\n')) ||
                       value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('"')) ||
                       value.startsWith(QLatin1Char(' ')) || value.endsWith(QLatin1Char(' '));
    if (!quote) return value;
    QString inner = value;
    // Inner quotes are doubled before the outer pair is added, as the outer ones must stay single:
    // a"b becomes "a""b".
    inner.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QByteArray ReportExportService::encodeCsv(const QStringList& headers, const Rows& rows) {
    QString text;
    const auto line = [&text](const QStringList& fields) {
        for (int i = 0; i < fields.size(); ++i) {
            if (i > 0) text += QLatin1Char(',');
            text += csvField(fields[i]);
        }
    };
    line(headers);
    for (const QStringList& row : rows) {
        // The break goes in front of each row: headers A and B with one row 1 and x,y give A,B
        // then CR LF then 1,"x,y".
        text += QLatin1String("\r\n");
        line(row);
    }
    return text.toUtf8();
}

QByteArray ReportExportService::encodeExcel(const QStringList& headers, const Rows& rows, const QString& sheetName) {
    // The library writes to a path, so the workbook goes through a temporary directory, which is
    // removed when dir leaves scope, on a throw too.
    QTemporaryDir dir;
    if (!dir.isValid()) throw ReportExportError(excelEncodeFailure);
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("report.xlsx")));
    lxw_workbook* workbook = workbook_new(path.constData());
    if (!workbook) throw ReportExportError(excelEncodeFailure);
    // Only the named sheet is created, so there is no default "Sheet1" to remove.
    const QByteArray name = sheetName.toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, name.constData());
    // libxlsxwriter refuses sheet names over 31 characters or with characters such as / and ?. The
    // workbook is still closed here because that call frees it.
    if (!sheet) {
        workbook_close(workbook);
        throw ReportExportError(excelEncodeFailure);
    }
    lxw_row_t r = 0;
    const auto writeRow = [&](const QStringList& fields) {
        for (int c = 0; c < fields.size(); ++c) {
            const QByteArray text = fields[c].toUtf8();
            worksheet_write_string(sheet, r, static_cast<lxw_col_t>(c), text.constData(), nullptr);
        }
        ++r;
    };
    writeRow(headers);
    for (const QStringList& row : rows) writeRow(row);
    // Closing is what writes the file and frees the workbook, so reading it back has to come
    // after.
    if (workbook_close(workbook) != LXW_NO_ERROR) throw ReportExportError(excelEncodeFailure);
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) throw ReportExportError(excelEncodeFailure);
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) throw ReportExportError(excelEncodeFailure);
    return bytes;
}

QCoro::Task<bool> ReportExportService::exportCsv(QWidget* parent, QString baseName, QStringList headers, Rows rows) {
    // Headers and rows move into the worker's closure; baseName stays behind for the save step.
    auto encoding = QtConcurrent::run([headers = std::move(headers), rows = std::move(rows)] {
        return encodeCsv(headers, rows);
    });
    QByteArray bytes = co_await encoding;
    co_return co_await saveBytes(parent, std::move(bytes), QStringLiteral("csv"), std::move(baseName));
}

QCoro::Task<bool> ReportExportService::exportExcel(QWidget* parent, QString baseName, QStringList headers, Rows rows,
                                                   QString sheetName) {
    auto encoding = QtConcurrent::run([headers = std::move(headers), rows = std::move(rows), sheetName] {
        WorkResult result;
        try {
            result.bytes = encodeExcel(headers, rows, sheetName);
        } catch (const std::exception& e) {
            result.error = QString::fromUtf8(e.what());
        }
        return result;
    });
    WorkResult encoded = co_await encoding;
    if (!encoded.error.isEmpty()) throw ReportExportError(encoded.error.toStdString());
    co_return co_await saveBytes(parent, std::move(encoded.bytes), QStringLiteral("xlsx"), std::move(baseName));
}

QCoro::Task<bool> ReportExportService::saveBytes(QWidget* parent, QByteArray bytes, QString extension,
                                                 QString baseName) {
    auto asking = askLocation(parent, baseName + QLatin1Char('.') + extension, extension);
    const std::optional<QString> path = co_await std::move(asking);
    // A cancel and an empty path both end here, before anything is written.
    if (!path || path->isEmpty()) co_return false;
    auto writing = QtConcurrent::run([target = *path, bytes = std::move(bytes)] { return writeFile(target, bytes); });
    const QString error = co_await writing;
    if (!error.isEmpty()) throw ReportExportError(error.toStdString());
    co_return true;
}

namespace {

// Rounds the exact decimal expansion of a non-negative double, halves upwards.
// printf alone rounds a tie to even (2.5 -> "2").
std::string roundedDigits(double magnitude, int decimals) {
    // fixed() passes magnitudes below 1e21, so about 21 digits stand before the point and the 40
    // extra decimals leave ample room for ordinary values of decimals.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals + 40, magnitude);
    std::string text = buffer;
    const std::size_t point = text.find('.');
    std::string kept = text.substr(0, point + (decimals > 0 ? decimals + 1 : 0));
    // The first dropped digit decides: 2.5 at 0 decimals sees 5 and gives "3", while 1.005 at 2
    // decimals is stored as 1.00499..., sees 4 and gives "1.00".
    const char next = text[point + decimals + 1];
    if (next >= '5') {
        // carry into the kept digits, right to left
        int i = static_cast<int>(kept.size()) - 1;
        // 9.96 at 1 decimal keeps "9.9" and sees 6: both nines turn to 0, the point is skipped, i
        // ends at -1 and the inserted 1 makes "10.0".
        for (; i >= 0; --i) {
            if (kept[i] == '.') continue;
            if (kept[i] == '9') {
                kept[i] = '0';
                continue;
            }
            ++kept[i];
            break;
        }
        if (i < 0) kept.insert(kept.begin(), '1');
    }
    return kept;
}

}  // namespace

QString ReportExportService::fixed(double value, int decimals) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    // Infinities and huge values leave here and never reach the fixed-size buffer. NaN fails this
    // comparison, hence its own test above.
    if (std::fabs(value) >= 1e21) return standardNumberText(value);
    const std::string digits = roundedDigits(std::fabs(value), decimals);
    // Only a value below zero carries the sign, as "-0" for -0.4 at no decimals.
    return QString::fromStdString((value < 0 ? "-" : "") + digits);
}

// Takes the date as stored, with no conversion to local time.
QString ReportExportService::formatDate(const QDateTime& time) { return formatDate(time.date()); }

// 5 March 2024 gives 2024-03-05. The year is not padded, and an invalid date, whose parts read as
// zero, gives 0-00-00.
QString ReportExportService::formatDate(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

}  // namespace reports
