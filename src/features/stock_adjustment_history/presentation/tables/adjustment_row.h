#pragma once

#include "features/stock_adjustment_history/data/models/adjustment_model.h"

#include <QWidget>

#include <functional>

class AppLabel;

namespace stock_adjustment_history {

class ReasonTag;
class StatusChip;

// One adjustment in the history table; a click selects it. Rows are reused as the list
// scrolls, so the adjustment can be replaced.
class AdjustmentRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 52;

    explicit AdjustmentRow(QWidget* parent = nullptr);

    void setAdjustment(const AdjustmentModel& adjustment, bool selected);
    void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }
    const QString& adjustmentId() const { return id_; }
    bool isSelected() const { return selected_; }
    // The cell texts in column order (the reason and status as their labels).
    QStringList cellTexts() const;
    AppLabel* quantityLabel() const { return quantity_; }
    AppLabel* valueLabel() const { return value_; }
    AppLabel* idLabel() const { return idLabel_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString id_;
    bool selected_ = false;
    bool hovered_ = false;
    std::function<void()> onTap_;
    AppLabel* idLabel_;
    AppLabel* time_;
    ReasonTag* reason_;
    AppLabel* products_;
    AppLabel* quantity_;
    AppLabel* value_;
    AppLabel* createdBy_;
    StatusChip* status_;
};

}  // namespace stock_adjustment_history
