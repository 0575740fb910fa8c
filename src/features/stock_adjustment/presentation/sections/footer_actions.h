#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class AppButton;
class AppLabel;

namespace stock_adjustment {

class StockAdjustmentCubit;

// Draft status and discard on the start side, completion on the end side.
class FooterActions : public QWidget {
    Q_OBJECT
public:
    // onComplete runs when completion is asked for.
    FooterActions(std::shared_ptr<StockAdjustmentCubit> cubit, std::function<void()> onComplete,
                  QWidget* parent = nullptr);

    void render();
    AppLabel* draftStatus() const { return draftStatus_; }
    AppButton* discardButton() const { return discard_; }
    AppButton* completeButton() const { return complete_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<StockAdjustmentCubit> cubit_;
    std::function<void()> onComplete_;
    AppLabel* draftStatus_;
    AppButton* discard_;
    AppButton* complete_;
};

}  // namespace stock_adjustment
