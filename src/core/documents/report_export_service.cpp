#include "core/documents/report_export_service.h"

#include "core/documents/document_files.h"
#include "core/state/effective_settings.h"
#include "core/utils/number_text.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

ReportExportService::LocationChooser& chooser() {
    static ReportExportService::LocationChooser instance;
    return instance;
}

}  // namespace

void ReportExportService::setLocationChooser(LocationChooser c) { chooser() = std::move(c); }

int ReportExportService::moneyDecimals() { return std::clamp(EffectiveSettings::moneyDecimals(), 0, 6); }

QCoro::Task<std::optional<QString>> ReportExportService::chooseLocation(QWidget* parent, QString baseName,
                                                                        QString extension) {
    const QString fileName = baseName + QLatin1Char('.') + extension;
    if (chooser()) co_return chooser()(fileName, extension);
    QPointer<QFileDialog> dialog = new QFileDialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowTitle(QString());
    dialog->setNameFilter(QStringLiteral("*.%1").arg(extension));
    dialog->setDefaultSuffix(extension);
    dialog->selectFile(fileName);
    dialog->open();
    const int code = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog) co_return std::nullopt;
    std::optional<QString> path;
    if (code == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) path = dialog->selectedFiles().first();
    dialog->deleteLater();
    if (path && path->isEmpty()) path.reset();
    co_return path;
}

QString ReportExportService::csvField(const QString& value) {
    const bool quote = value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('\n')) ||
                       value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('"')) ||
                       value.startsWith(QLatin1Char(' ')) || value.endsWith(QLatin1Char(' '));
    if (!quote) return value;
    QString inner = value;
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
        text += QLatin1String("\r\n");
        line(row);
    }
    return text.toUtf8();
}

void ReportExportService::writeWorkbook(const QString& path, const std::vector<ExportSheet>& sheets) {
    XlsxStreamWriter writer(path);
    for (const ExportSheet& sheet : sheets) {
        writer.addSheet(sheet.name, sheet.headers, sheet.kinds);
        for (const QStringList& row : sheet.rows) writer.appendRow(row);
    }
    writer.close();
}

QByteArray ReportExportService::encodeExcel(const QStringList& headers, const Rows& rows, const QString& sheetName,
                                            const std::vector<ColumnKind>& kinds) {
    QTemporaryDir dir;
    if (!dir.isValid()) throw ReportExportError(excelEncodeFailure);
    const QString path = dir.filePath(QStringLiteral("report.xlsx"));
    writeWorkbook(path, {ExportSheet{sheetName, headers, kinds, rows}});
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw ReportExportError(excelEncodeFailure);
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) throw ReportExportError(excelEncodeFailure);
    return bytes;
}

QCoro::Task<bool> ReportExportService::exportFile(QWidget* parent, QString baseName, QString extension,
                                                  std::function<void(const QString& partPath)> write) {
    QPointer<QWidget> context(parent);
    auto asking = chooseLocation(parent, std::move(baseName), std::move(extension));
    const std::optional<QString> path = co_await std::move(asking);
    if (!path) co_return false;
    // The outcome of the work off the user-interface thread; errors travel as text.
    auto writing = QtConcurrent::run([target = *path, write = std::move(write)]() -> QString {
        try {
            AtomicDocumentFile file(target);
            write(file.partPath());
            file.commit();
            return {};
        } catch (const std::exception& e) {
            const QString reason = QString::fromUtf8(e.what());
            return reason.isEmpty() ? QStringLiteral("Unknown error") : reason;
        }
    });
    const QString error = co_await writing;
    if (!error.isEmpty()) throw ReportExportError(error.toStdString());
    if (context) Documents::showSaved(context, *path);
    co_return true;
}

QCoro::Task<bool> ReportExportService::exportCsv(QWidget* parent, QString baseName, QStringList headers, Rows rows) {
    auto work = [headers = std::move(headers), rows = std::move(rows)](const QString& part) {
        CsvStreamWriter writer(part);
        writer.appendRow(headers);
        for (const QStringList& row : rows) writer.appendRow(row);
        writer.close();
    };
    auto exporting = exportFile(parent, std::move(baseName), QStringLiteral("csv"), std::move(work));
    co_return co_await std::move(exporting);
}

QCoro::Task<bool> ReportExportService::exportExcel(QWidget* parent, QString baseName, QStringList headers, Rows rows,
                                                   QString sheetName, std::vector<ColumnKind> kinds) {
    std::vector<ExportSheet> sheets;
    sheets.push_back(ExportSheet{std::move(sheetName), std::move(headers), std::move(kinds), std::move(rows)});
    auto exporting = exportWorkbook(parent, std::move(baseName), std::move(sheets));
    co_return co_await std::move(exporting);
}

QCoro::Task<bool> ReportExportService::exportWorkbook(QWidget* parent, QString baseName,
                                                      std::vector<ExportSheet> sheets) {
    auto work = [sheets = std::move(sheets)](const QString& part) { writeWorkbook(part, sheets); };
    auto exporting = exportFile(parent, std::move(baseName), QStringLiteral("xlsx"), std::move(work));
    co_return co_await std::move(exporting);
}

QCoro::Task<bool> ReportExportService::saveBytes(QWidget* parent, QByteArray bytes, QString extension,
                                                 QString baseName) {
    auto work = [bytes = std::move(bytes)](const QString& part) {
        QFile file(part);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
            !file.flush()) {
            throw ReportExportError(file.errorString().toStdString());
        }
    };
    auto exporting = exportFile(parent, std::move(baseName), std::move(extension), std::move(work));
    co_return co_await std::move(exporting);
}

QString ReportExportService::rangeName(const QString& base, const QDate& from, const QDate& to) {
    if (!from.isValid() && !to.isValid()) return base;
    if (!to.isValid() || from == to) return base + QLatin1Char('_') + formatDate(from);
    if (!from.isValid()) return base + QLatin1Char('_') + formatDate(to);
    return base + QLatin1Char('_') + formatDate(from) + QLatin1Char('_') + formatDate(to);
}

QString ReportExportService::recordName(const QString& base, const QString& id, const QDate& day) {
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    return rangeName(base + QLatin1Char('_') + QString(id).replace(unsafe, QStringLiteral("_")), day, day);
}

namespace {

// Rounds the exact decimal expansion of a non-negative double, halves upwards.
// printf alone rounds a tie to even (2.5 -> "2").
std::string roundedDigits(double magnitude, int decimals) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals + 40, magnitude);
    std::string text = buffer;
    const std::size_t point = text.find('.');
    std::string kept = text.substr(0, point + (decimals > 0 ? decimals + 1 : 0));
    const char next = text[point + decimals + 1];
    if (next >= '5') {
        // carry into the kept digits, right to left
        int i = static_cast<int>(kept.size()) - 1;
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
    if (std::fabs(value) >= 1e21) return standardNumberText(value);
    const std::string digits = roundedDigits(std::fabs(value), decimals);
    // Only a value below zero carries the sign, as "-0" for -0.4 at no decimals.
    return QString::fromStdString((value < 0 ? "-" : "") + digits);
}

QString ReportExportService::formatDate(const QDateTime& time) { return formatDate(time.date()); }

QString ReportExportService::formatDate(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}
