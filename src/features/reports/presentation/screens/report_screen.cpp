#include "features/reports/presentation/screens/report_screen.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/documents/report_export_service.h"
#include "core/documents/spreadsheet_writer.h"
#include "core/format/currency_formatter.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "features/reports/presentation/widgets/report_screen_support.h"
#include "features/reports/presentation/widgets/report_workspace.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace reports {

ReportScreen::ReportScreen(QString name, QString refreshKey, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), refreshKey_(std::move(refreshKey)) {
    refresh_ = new SecondaryButton(trKey(refreshKey_), {}, QStringLiteral("refresh"));
    export_ = new SecondaryButton(trKey("reports.workspace.exportCsv"), {}, QStringLiteral("download"));
    exportMenu_ = Documents::tableMenu(export_, [this](Documents::TableFormat format) {
        if (onExport_) onExport_(format);
    });
    export_->setOnPressed([this] { Documents::popUnder(exportMenu_, export_); });
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] {
        refresh_->setLabel(trKey(refreshKey_));
        if (breadcrumb_) breadcrumb_->setLabel(trKey(breadcrumbKey_));
        render();
    });
    AppTheme::onChange(this, [this] { render(); });
    CurrencyFormatter::onChange(this, [this] { render(); });
    DateTimeFormat::onChange(this, [this] { render(); });
}

void ReportScreen::updateActions(bool loading, bool hasData, std::function<void()> onRefresh,
                                 std::function<void(Documents::TableFormat)> onExport) {
    refresh_->setOnPressed(loading ? std::function<void()>() : std::move(onRefresh));
    export_->setLabel(trKey(exporting_ ? "reports.workspace.exporting" : "reports.workspace.exportCsv"));
    const bool canExport = hasData && !exporting_;
    onExport_ = canExport ? std::move(onExport) : std::function<void(Documents::TableFormat)>();
    export_->setEnabled(canExport);
}

QCoro::Task<> ReportScreen::authorizeAndExport(Documents::TableFormat format, std::function<ExportTexts()> prepare) {
    QPointer<ReportScreen> self(this);
    if (exporting_) co_return;
    auto asking = showAdminPasswordDialog(this);
    const bool granted = co_await asking;
    if (!granted || !self) co_return;
    auto exporting = exportTexts(format, prepare());
    co_await exporting;
}

QCoro::Task<> ReportScreen::exportTexts(Documents::TableFormat format, ExportTexts texts) {
    QPointer<ReportScreen> self(this);
    setExporting(true);
    QString failure;
    try {
        const bool excel = format == Documents::TableFormat::excel;
        ExportSheet sheet{trKey(texts.sheetKey), {}, texts.kinds, {}};
        for (const QString& key : texts.headerKeys) sheet.headers.append(trKey(key));
        // The rows go from the database straight into the file: a report of any length is
        // never held at once.
        auto work = [sheet = std::move(sheet), rows = std::move(texts.rows), excel](const QString& part) {
            std::unique_ptr<CsvStreamWriter> csv;
            std::unique_ptr<XlsxStreamWriter> workbook;
            if (excel) {
                workbook = std::make_unique<XlsxStreamWriter>(part);
                workbook->addSheet(sheet.name, sheet.headers, sheet.kinds);
            } else {
                csv = std::make_unique<CsvStreamWriter>(part);
                csv->appendRow(sheet.headers);
            }
            QFuture<void> reading = rows([&](const QStringList& row) {
                if (workbook)
                    workbook->appendRow(row);
                else
                    csv->appendRow(row);
            });
            reading.waitForFinished();  // rethrows what the reading threw
            if (workbook) workbook->close();
            if (csv) csv->close();
        };
        auto writing = ReportExportService::exportFile(
            this, texts.baseName, excel ? QStringLiteral("xlsx") : QStringLiteral("csv"), std::move(work));
        co_await writing;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    if (!failure.isEmpty()) DebugLogger::log(name_ + QStringLiteral("._export failed: ") + failure);
    if (!self) co_return;
    setExporting(false);
    showReportExportFailure(this, failure);
}

ReportWorkspace* ReportScreen::mountWorkspace(ReportWorkspace::Options options) {
    options.actions = {refresh_, export_};
    auto* workspace = new ReportWorkspace(std::move(options));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(workspace);
    return workspace;
}

ReportBreadcrumb* ReportScreen::makeBreadcrumb(QString labelKey) {
    breadcrumbKey_ = std::move(labelKey);
    breadcrumb_ = new ReportBreadcrumb(trKey(breadcrumbKey_));
    return breadcrumb_;
}

QCoro::Task<> ReportScreen::loadOptions(QFuture<ReportOptions> fetching, QString operation) {
    QPointer<ReportScreen> self(this);
    const QString name = name_;
    try {
        ReportOptions options = co_await fetching;
        if (!self) co_return;
        options_ = std::move(options);
        render();
    } catch (const std::exception& e) {
        if (self)
            DebugLogger::log(name + QLatin1Char('.') + operation + QStringLiteral(" failed: ") +
                             QString::fromUtf8(e.what()));
    }
}

void ReportScreen::setExporting(bool exporting) {
    if (exporting_ == exporting) return;
    exporting_ = exporting;
    render();
}

}  // namespace reports
