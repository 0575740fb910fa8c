#pragma once

#include "features/shifts/presentation/cubit/shift_cubit.h"

#include <QWidget>

#include <memory>

class AppButton;
class AppLabel;

namespace shifts {

// The counter's line about the shift: when a sale needs an open shift and none is open, it
// says so and offers to open one; the panel itself opens from it or from the counter.
class ShiftStrip : public QWidget {
    Q_OBJECT
public:
    explicit ShiftStrip(std::shared_ptr<ShiftDatasource> datasource, QWidget* parent = nullptr);
    ~ShiftStrip() override;

    // Reads the open shift again (after a sale, a refusal, the panel closing).
    void refresh();
    // Opens the shift panel over the window; the strip follows what it changed.
    QCoro::Task<> openPanel();

    AppLabel* message() const { return message_; }
    AppButton* openButton() const { return open_; }
    const ShiftCubit& cubit() const { return *cubit_; }

private:
    void render();

    std::shared_ptr<ShiftDatasource> datasource_;
    std::shared_ptr<ShiftCubit> cubit_;
    AppLabel* message_ = nullptr;
    AppButton* open_ = nullptr;
};

}  // namespace shifts
