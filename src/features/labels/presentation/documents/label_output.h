#pragma once

#include "features/labels/domain/entities/label_layout.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace labels::LabelOutput {

enum class Outcome { done, cancelled, failed };

// Through the print dialog, on paper of the layout's page size. Without a printer the dialog
// proposes a PDF file in the documents (else the home) folder. Never throws; a failure is
// logged.
QCoro::Task<Outcome> print(QWidget* parent, LabelLayout layout, std::vector<LabelItem> labels);
// Asks where to save the labels as a PDF file and writes it there (announced with "Open folder"). Never
// throws; a failure is logged.
QCoro::Task<Outcome> savePdf(QWidget* parent, LabelLayout layout, std::vector<LabelItem> labels);

// Tests answer the print dialog: the PDF path to write, or none for a cancel.
using DialogOverride = std::function<std::optional<QString>()>;
void setDialogOverride(DialogOverride override);

}  // namespace labels::LabelOutput
