#pragma once

#include "core/documents/receipt_document.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

// Prints receipts through the system's print dialog, which offers "Save as PDF" (print to
// a PDF file) also when no printer is installed.
namespace ReceiptPrinter {

enum class Outcome { printed, cancelled, failed };

// Tests answer the dialog: the PDF path to write, or none for a cancel.
using DialogOverride = std::function<std::optional<QString>()>;
void setDialogOverride(DialogOverride override);

// Asks through the print dialog, then prints on the receipt's paper. Never throws.
QCoro::Task<Outcome> print(QWidget* parent, ReceiptData receipt, ReceiptPaper paper);
// Straight to the default printer, without a dialog; without a printer it asks as print
// does. Never throws.
QCoro::Task<Outcome> printWithoutAsking(QWidget* parent, ReceiptData receipt, ReceiptPaper paper);

}  // namespace ReceiptPrinter
