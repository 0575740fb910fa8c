#pragma once

#include <QWidget>

#include <memory>

class HomeCubit;

namespace stock_adjustment_history {

class StockAdjustmentHistoryCubit;
class StockAdjustmentHistoryView;

// The adjustment history page. It builds its own state holder over the registry's data
// source, starts the load at once and closes the holder when it goes.
class StockAdjustmentHistory : public QWidget {
    Q_OBJECT
public:
    explicit StockAdjustmentHistory(std::shared_ptr<HomeCubit> home, QWidget* parent = nullptr);
    ~StockAdjustmentHistory() override;

    std::shared_ptr<StockAdjustmentHistoryCubit> cubit() const { return cubit_; }
    StockAdjustmentHistoryView* view() const { return view_; }

private:
    std::shared_ptr<HomeCubit> home_;
    std::shared_ptr<StockAdjustmentHistoryCubit> cubit_;
    StockAdjustmentHistoryView* view_;
};

}  // namespace stock_adjustment_history
