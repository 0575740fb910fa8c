#pragma once

#include "features/stock_adjustment_history/data/models/adjustment_model.h"

#include <QList>
#include <QWidget>

#include <functional>

struct DetailContent;

namespace stock_adjustment_history {

// What the details dialog and the side panel both show of one adjustment.
namespace AdjustmentDetailsContent {

QList<QWidget*> headerChips(const AdjustmentModel& adjustment);
QList<QWidget*> sections(const AdjustmentModel& adjustment);
// Print and PDF, then continue editing for a draft.
QList<QWidget*> footerActions(const AdjustmentModel& adjustment, std::function<void()> onContinueEditing,
                              std::function<void()> onExportPdf, std::function<void()> onPrint);

// Opens the stock adjustment editor with the draft of that id.
using ContinueEditing = std::function<void(const QString& adjustmentId)>;

// The whole content, its documents and messages shown from `context`.
DetailContent build(const AdjustmentModel& adjustment, QWidget* context, ContinueEditing onContinueEditing = {});
// A one-line message at the bottom of the window.
void snack(QWidget* context, const QString& message);

}  // namespace AdjustmentDetailsContent

}  // namespace stock_adjustment_history
