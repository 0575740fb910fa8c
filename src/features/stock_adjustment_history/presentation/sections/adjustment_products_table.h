#pragma once

#include "core/widgets/decorated_box.h"
#include "features/stock_adjustment_history/data/models/product_adjustment_model.h"

#include <QAbstractButton>

#include <vector>

class AppLabel;
class QVBoxLayout;

namespace stock_adjustment_history {

class AdjustmentProductRow;

// The lines of one adjustment; beyond the first few it shows a bar to see the rest.
class AdjustmentProductsTable : public DecoratedBox {
    Q_OBJECT
public:
    AdjustmentProductsTable(std::vector<ProductAdjustmentModel> products, int collapsedCount = 4,
                            QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void toggle();
    int shownRowCount() const;
    QList<AdjustmentProductRow*> shownRows() const;
    // Null when every line fits.
    QAbstractButton* toggleBar() const { return toggle_; }
    QString toggleText() const;
    AppLabel* caption() const { return caption_; }

private:
    void rebuildRows();

    std::vector<ProductAdjustmentModel> products_;
    int collapsedCount_;
    bool expanded_ = false;
    AppLabel* caption_;
    QWidget* rows_;
    QVBoxLayout* rowsLayout_;
    QAbstractButton* toggle_ = nullptr;
    AppLabel* toggleLabel_ = nullptr;
};

}  // namespace stock_adjustment_history
