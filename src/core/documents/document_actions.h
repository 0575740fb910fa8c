#pragma once

#include "core/documents/report_export_service.h"
#include "core/documents/report_print_service.h"

#include <QCoro/QCoroTask>

#include <functional>

class QMenu;
class QWidget;

namespace Documents {

enum class PaperChoice { print, pdf };
enum class TableFormat { csv, excel };

// Prints the document through the print dialog, or saves it as "<baseName>.pdf" where the
// user places it. A failure is logged under `what` and shown; answers true once done.
QCoro::Task<bool> deliver(QWidget* context, PrintableReport report, QString baseName, PaperChoice choice, QString what);
// Writes the sheet as CSV or as a one-sheet workbook; failures as deliver's.
QCoro::Task<bool> exportTable(QWidget* context, ExportSheet sheet, QString baseName, TableFormat format, QString what);

// A menu of "Print…" and "Save as PDF" under anchor, each calling onChoice.
QMenu* paperMenu(QWidget* anchor, std::function<void(PaperChoice)> onChoice);
// A menu of "CSV" and "Excel" under anchor, each calling onChoice.
QMenu* tableMenu(QWidget* anchor, std::function<void(TableFormat)> onChoice);
// Pops a menu up below the widget it belongs to.
void popUnder(QMenu* menu, QWidget* anchor);

}  // namespace Documents
