#pragma once

#include "features/stock_adjustment_history/data/models/adjustment_status.h"

#include <QWidget>

namespace stock_adjustment_history {

// A fully rounded pill with the status label in capitals, in fixed colours; the compact
// form is smaller for table rows. (Core has a StatusChip of its own for stock kinds.)
class StatusChip : public QWidget {
    Q_OBJECT
public:
    explicit StatusChip(AdjustmentStatus status, bool compact = false, QWidget* parent = nullptr);
    void setStatus(AdjustmentStatus status);
    AdjustmentStatus status() const { return status_; }
    QString text() const;
    bool isCompact() const { return compact_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont chipFont() const;
    int padding() const { return compact_ ? 2 : 4; }

    AdjustmentStatus status_;
    bool compact_;
};

}  // namespace stock_adjustment_history
