#pragma once

#include "features/auth/data/models/auth_user_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class OrganizationCubit;
class QStackedLayout;

// The first step after sign-in: the splash screen while the account's backend rows are
// made sure of, the error screen with a retry when that fails, then the child (built only
// then). From the error screen the shop stays reachable: the offline road in place of the
// child, or signing out (when the application gives these ways).
class OrganizationGate : public QWidget {
    Q_OBJECT
public:
    using ChildFactory = std::function<QWidget*()>;

    // The gate owns its state holder and closes it when it goes; without one it takes a
    // new one from the service registry.
    OrganizationGate(auth::AuthUserModel user, ChildFactory child, std::shared_ptr<OrganizationCubit> cubit = {},
                     QWidget* parent = nullptr);
    ~OrganizationGate() override;

    // The ways out of the error screen; either may be left empty.
    void setWaysOut(ChildFactory offline, std::function<void()> signOut);

    OrganizationCubit* cubit() const { return cubit_.get(); }
    const auth::AuthUserModel& user() const { return user_; }
    // The splash screen, the error screen, the child or the offline road.
    QWidget* currentView() const { return view_; }
    QWidget* child() const { return child_; }

private:
    enum class Showing { nothing, splash, error, child, offline };

    void build();
    void present(QWidget* view, Showing kind);

    auth::AuthUserModel user_;
    ChildFactory childFactory_;
    ChildFactory offlineFactory_;
    std::function<void()> signOut_;
    std::shared_ptr<OrganizationCubit> cubit_;
    QStackedLayout* stack_;
    QPointer<QWidget> view_;
    QPointer<QWidget> child_;
    Showing showing_ = Showing::nothing;
};
