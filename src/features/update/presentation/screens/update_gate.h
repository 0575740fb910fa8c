#pragma once

#include "features/update/presentation/cubit/update_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QStackedLayout;
class UpdateCubit;

// Stands in front of the rest of the application: the splash screen while the update
// check runs, the required-update screen when the installed version may no longer run,
// else the child (built only then), with the optional-update dialog over it at most once.
class UpdateGate : public QWidget {
    Q_OBJECT
public:
    using ChildFactory = std::function<QWidget*()>;

    // The gate owns its state holder and closes it when it goes; without one it takes a
    // new one from the service registry (and lets a missing registration throw).
    explicit UpdateGate(ChildFactory child, std::shared_ptr<UpdateCubit> cubit = {}, QWidget* parent = nullptr);
    ~UpdateGate() override;

    UpdateCubit* cubit() const { return cubit_.get(); }
    // The splash screen, the required-update screen or the child.
    QWidget* currentView() const { return view_; }
    // The child once built; null before.
    QWidget* child() const { return child_; }
    bool optionalDialogShown() const { return optionalShown_; }

private:
    enum class Showing { nothing, splash, required, child };

    void onState();
    void build();
    void listen(const UpdateState& state);
    void present(QWidget* view, Showing kind);

    ChildFactory childFactory_;
    std::shared_ptr<UpdateCubit> cubit_;
    QStackedLayout* stack_;
    QPointer<QWidget> view_;
    QPointer<QWidget> child_;
    Showing showing_ = Showing::nothing;
    bool optionalShown_ = false;
};
