#pragma once

#include "features/stock_adjustment/data/models/stock_adjustment_item_model.h"

#include <QColor>
#include <QWidget>

#include <functional>

class AppLabel;
class AppIconButton;
class QHBoxLayout;
class QVariantAnimation;

namespace stock_adjustment {

class AdjustmentQuantityField;
class WarningBadge;

// The column widths shared by the header and the rows: 8 gap, 24 "#", flex 2, 1, 1, 1, 1,
// then 48 for the actions.
void addTableCells(QHBoxLayout* layout, const QList<QWidget*>& cells, const QList<Qt::Alignment>& alignments);

// The product's icon, name and SKU/barcode line.
class ProductInformation : public QWidget {
    Q_OBJECT
public:
    explicit ProductInformation(QWidget* parent = nullptr);
    void setItem(const StockAdjustmentItemModel& item);
    QString detailText() const;

private:
    AppLabel* name_;
    AppLabel* detail_;
};

// "12.0 pcs", or the number alone without a unit.
QString currentStockText(double stock, const QString& unitName);
// "+" and the amount in the primary colour, "-" in the error colour, no sign when 0.
QString inventoryValueText(double valueChange);

class NewStockWidget : public QWidget {
    Q_OBJECT
public:
    explicit NewStockWidget(QWidget* parent = nullptr);
    void setItem(const StockAdjustmentItemModel& item);
    AppLabel* label() const { return value_; }
    WarningBadge* badge() const { return badge_; }

private:
    AppLabel* value_;
    WarningBadge* badge_;
};

// One line: tapping where no control takes the tap selects it; a line below zero is tinted.
class AdjustmentRow : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onTap;
        std::function<void(qint64)> onQuantityChanged;
        std::function<void()> onRemove;
        std::function<void()> onQuantityEntered;
    };

    AdjustmentRow(int index, const StockAdjustmentItemModel& item, bool isSelected, Callbacks callbacks,
                  QWidget* parent = nullptr);

    // The row at this position now shows this line.
    void setData(int index, const StockAdjustmentItemModel& item, bool isSelected);
    void detach();

    const StockAdjustmentItemModel& item() const { return item_; }
    bool isSelected() const { return selected_; }
    AdjustmentQuantityField* quantityField() const { return quantity_; }
    AppIconButton* removeButton() const { return remove_; }
    NewStockWidget* newStock() const { return newStock_; }
    AppLabel* currentStockLabel() const { return current_; }
    AppLabel* valueLabel() const { return value_; }
    ProductInformation* information() const { return information_; }
    QColor background() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refresh(bool animate);
    QColor targetBackground() const;

    int index_;
    StockAdjustmentItemModel item_;
    bool selected_;
    Callbacks callbacks_;
    AppLabel* number_;
    ProductInformation* information_;
    AppLabel* current_;
    AdjustmentQuantityField* quantity_;
    NewStockWidget* newStock_;
    AppLabel* value_;
    AppIconButton* remove_;
    QVariantAnimation* animation_;
    QColor fromBackground_;
    qreal progress_ = 1.0;
    bool fromSelected_ = false;
};

}  // namespace stock_adjustment
