#include "core/documents/document_actions.h"

#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/widgets/app_snack_bar.h"

#include <QMenu>
#include <QPointer>

namespace Documents {

namespace {
constexpr int kFailureMs = 4000;
}

QCoro::Task<bool> deliver(QWidget* context, PrintableReport report, QString baseName, PaperChoice choice,
                          QString what) {
    QPointer<QWidget> self(context);
    QString failure;
    bool done = false;
    try {
        if (choice == PaperChoice::pdf) {
            auto saving = ReportPrintService::exportPdf(context, std::move(baseName), std::move(report));
            done = co_await std::move(saving);
        } else {
            auto printing = ReportPrintService::printReport(context, std::move(report));
            done = co_await std::move(printing);
        }
    } catch (const PrintingNotAvailableException& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        DebugLogger::log(what + QStringLiteral(" failed: ") + failure);
        const char* key = choice == PaperChoice::pdf ? "documents.exportFailed" : "documents.printFailed";
        if (self) AppSnackBar::showError(self, trKey(key, {{QStringLiteral("error"), failure}}), kFailureMs);
    }
    co_return done;
}

QCoro::Task<bool> exportTable(QWidget* context, ExportSheet sheet, QString baseName, TableFormat format, QString what) {
    QPointer<QWidget> self(context);
    QString failure;
    bool done = false;
    try {
        if (format == TableFormat::excel) {
            std::vector<ExportSheet> sheets;
            sheets.push_back(std::move(sheet));
            auto writing = ReportExportService::exportWorkbook(context, std::move(baseName), std::move(sheets));
            done = co_await std::move(writing);
        } else {
            auto writing = ReportExportService::exportCsv(context, std::move(baseName), std::move(sheet.headers),
                                                          std::move(sheet.rows));
            done = co_await std::move(writing);
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        DebugLogger::log(what + QStringLiteral(" failed: ") + failure);
        if (self) {
            AppSnackBar::showError(self, trKey("documents.exportFailed", {{QStringLiteral("error"), failure}}),
                                   kFailureMs);
        }
    }
    co_return done;
}

QMenu* paperMenu(QWidget* anchor, std::function<void(PaperChoice)> onChoice) {
    auto* menu = new QMenu(anchor);
    menu->setObjectName(QStringLiteral("DocumentPaperMenu"));
    QObject::connect(menu->addAction(trKey("documents.print")), &QAction::triggered, menu,
                     [onChoice] { onChoice(PaperChoice::print); });
    QObject::connect(menu->addAction(trKey("documents.savePdf")), &QAction::triggered, menu,
                     [onChoice] { onChoice(PaperChoice::pdf); });
    return menu;
}

QMenu* tableMenu(QWidget* anchor, std::function<void(TableFormat)> onChoice) {
    auto* menu = new QMenu(anchor);
    menu->setObjectName(QStringLiteral("DocumentTableMenu"));
    QObject::connect(menu->addAction(trKey("documents.asCsv")), &QAction::triggered, menu,
                     [onChoice] { onChoice(TableFormat::csv); });
    QObject::connect(menu->addAction(trKey("documents.asExcel")), &QAction::triggered, menu,
                     [onChoice] { onChoice(TableFormat::excel); });
    return menu;
}

void popUnder(QMenu* menu, QWidget* anchor) { menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height() + 4))); }

}  // namespace Documents
