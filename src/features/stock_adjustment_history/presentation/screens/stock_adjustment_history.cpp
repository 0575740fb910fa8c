#include "features/stock_adjustment_history/presentation/screens/stock_adjustment_history.h"

#include "core/dependency_injection/service_locator.h"
#include "core/navigation/home_cubit.h"
#include "features/stock_adjustment_history/presentation/cubit/stock_adjustment_history_cubit.h"
#include "features/stock_adjustment_history/presentation/screens/stock_adjustment_history_view.h"

#include <QVBoxLayout>

namespace stock_adjustment_history {

StockAdjustmentHistory::StockAdjustmentHistory(std::shared_ptr<HomeCubit> home, QWidget* parent)
    : QWidget(parent), home_(std::move(home)) {
    cubit_ = std::make_shared<StockAdjustmentHistoryCubit>(serviceLocator().get<StockAdjustmentHistoryDatasource>());
    cubit_->loadAdjustments();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    std::weak_ptr<HomeCubit> weakHome = home_;
    view_ = new StockAdjustmentHistoryView(
        cubit_,
        [weakHome] {
            if (auto home = weakHome.lock()) home->navigate(HomeDestination::stockAdjustment);
        },
        this,
        [weakHome](const QString& id) {
            if (auto home = weakHome.lock()) home->continueAdjustment(id);
        });
    column->addWidget(view_);
}

StockAdjustmentHistory::~StockAdjustmentHistory() { cubit_->close(); }

}  // namespace stock_adjustment_history
