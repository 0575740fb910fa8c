#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>

class AppButton;
class AppLabel;
class PageHeader;
class QSpinBox;
class QTableWidget;

namespace purchasing {

class PurchaseOrderDatasource;
class ReorderCubit;
class ReorderDatasource;

// What to order: the products at or below their minimum, grouped by the supplier of their
// latest receipt, with the sales per day over the chosen period, the days of stock left and
// the quantity that brings them to the chosen days of stock; and from them a draft purchase
// order per supplier.
class ReorderScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReorderScreen(QWidget* parent = nullptr);
    ReorderScreen(std::shared_ptr<ReorderDatasource> datasource, std::shared_ptr<PurchaseOrderDatasource> orders,
                  QWidget* parent = nullptr);
    ~ReorderScreen() override;

    ReorderCubit* cubit() const { return cubit_; }
    QTableWidget* table() const { return table_; }
    QSpinBox* periodBox() const { return period_; }
    QSpinBox* targetBox() const { return target_; }
    AppButton* draftsButton() const { return drafts_; }

    // One draft order per supplier of the suggestions shown; answers how many were made.
    QCoro::Task<int> createDrafts();

private:
    void retranslate();
    void render();
    void reload();

    std::shared_ptr<PurchaseOrderDatasource> orders_;
    ReorderCubit* cubit_ = nullptr;
    AppButton* drafts_ = nullptr;
    bool creating_ = false;
    PageHeader* header_ = nullptr;
    AppLabel* periodLabel_ = nullptr;
    AppLabel* targetLabel_ = nullptr;
    QSpinBox* period_ = nullptr;
    QSpinBox* target_ = nullptr;
    AppLabel* empty_ = nullptr;
    QTableWidget* table_ = nullptr;
};

}  // namespace purchasing
