#pragma once

#include <QWidget>

#include <memory>

class AppLabel;
class PageHeader;
class QSpinBox;
class QTableWidget;

namespace purchasing {

class ReorderCubit;
class ReorderDatasource;

// What to order: the products at or below their minimum, grouped by the supplier of their
// latest receipt, with the sales per day over the chosen period, the days of stock left and
// the quantity that brings them to the chosen days of stock.
class ReorderScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReorderScreen(QWidget* parent = nullptr);
    ReorderScreen(std::shared_ptr<ReorderDatasource> datasource, QWidget* parent = nullptr);
    ~ReorderScreen() override;

    ReorderCubit* cubit() const { return cubit_; }
    QTableWidget* table() const { return table_; }
    QSpinBox* periodBox() const { return period_; }
    QSpinBox* targetBox() const { return target_; }

private:
    void retranslate();
    void render();
    void reload();

    ReorderCubit* cubit_ = nullptr;
    PageHeader* header_ = nullptr;
    AppLabel* periodLabel_ = nullptr;
    AppLabel* targetLabel_ = nullptr;
    QSpinBox* period_ = nullptr;
    QSpinBox* target_ = nullptr;
    AppLabel* empty_ = nullptr;
    QTableWidget* table_ = nullptr;
};

}  // namespace purchasing
