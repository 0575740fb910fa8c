#pragma once

#include "features/pos/data/models/sales_insight.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace pos {

// Today's figures beside the product grid: units sold, sales and the best sellers.
class SalesInsightCard : public QWidget {
    Q_OBJECT
public:
    explicit SalesInsightCard(QWidget* parent = nullptr);

    void setInsight(const SalesInsight& insight);
    const SalesInsight& insight() const { return insight_; }
    QString unitsText() const;
    QString salesText() const;
    // Names of the shown best-seller rows, in order.
    QStringList topProductNames() const;
    // Filled share of each best-seller row's bar.
    static std::vector<double> barShares(const std::vector<TopSellingProduct>& products);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildTopProducts();

    SalesInsight insight_;
    QLabel* units_;
    QLabel* sales_;
    QVBoxLayout* topList_;
    QWidget* topHost_;
};

}  // namespace pos
