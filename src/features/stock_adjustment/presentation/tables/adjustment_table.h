#pragma once

#include "features/stock_adjustment/presentation/cubit/stock_adjustment_state.h"

#include "core/widgets/decorated_box.h"

#include <memory>
#include <vector>

class AppLabel;
class QScrollArea;
class QVBoxLayout;

namespace stock_adjustment {

class AdjustmentQuantityField;
class AdjustmentRow;
class EmptyState;
class StockAdjustmentCubit;

// The column titles, 36 high.
class AdjustmentTableHeader : public QWidget {
    Q_OBJECT
public:
    explicit AdjustmentTableHeader(QWidget* parent = nullptr);
    void retranslate();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<AppLabel*> labels_;
};

// The lines, one row each in the order added. Rows are kept by position: a row's field
// keeps its typed text while the line at its position stays the same quantity.
class AdjustmentTable : public DecoratedBox {
    Q_OBJECT
public:
    static constexpr int kMinContentWidth = 760;

    explicit AdjustmentTable(std::shared_ptr<StockAdjustmentCubit> cubit, QWidget* parent = nullptr);

    void render();
    const std::vector<AdjustmentRow*>& rows() const { return rows_; }
    // Hands every quantity typed but not yet taken to its line; the first field whose text
    // is refused, or none.
    AdjustmentQuantityField* commitTypedQuantities();
    EmptyState* emptyState() const { return empty_; }
    QScrollArea* scrollArea() const { return scroll_; }

Q_SIGNALS:
    // Enter gave a line its quantity.
    void quantityEntered();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    std::shared_ptr<StockAdjustmentCubit> cubit_;
    QScrollArea* scroll_;
    QWidget* content_;
    QVBoxLayout* rowsLayout_;
    AdjustmentTableHeader* header_;
    EmptyState* empty_;
    std::vector<AdjustmentRow*> rows_;
};

}  // namespace stock_adjustment
