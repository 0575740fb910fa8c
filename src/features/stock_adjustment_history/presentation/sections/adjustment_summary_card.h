#pragma once

#include "features/stock_adjustment_history/data/models/adjustment_summary_model.h"

#include <QWidget>

class DesktopDetailFieldRow;

namespace stock_adjustment_history {

// The figures of one adjustment as label and value rows.
class AdjustmentSummaryCard : public QWidget {
    Q_OBJECT
public:
    explicit AdjustmentSummaryCard(const AdjustmentSummaryModel& summary, QWidget* parent = nullptr);

    // Items adjusted, total increase, total decrease, value change.
    QList<DesktopDetailFieldRow*> rows() const { return rows_; }
    QStringList values() const;

private:
    QList<DesktopDetailFieldRow*> rows_;
};

}  // namespace stock_adjustment_history
