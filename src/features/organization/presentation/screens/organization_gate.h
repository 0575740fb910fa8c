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
// then).
class OrganizationGate : public QWidget {
    Q_OBJECT
public:
    using ChildFactory = std::function<QWidget*()>;

    // The gate owns its state holder and closes it when it goes; without one it takes a
    // new one from the service registry.
    OrganizationGate(auth::AuthUserModel user, ChildFactory child, std::shared_ptr<OrganizationCubit> cubit = {},
                     QWidget* parent = nullptr);
    ~OrganizationGate() override;

    OrganizationCubit* cubit() const { return cubit_.get(); }
    const auth::AuthUserModel& user() const { return user_; }
    // The splash screen, the error screen or the child.
    QWidget* currentView() const { return view_; }
    QWidget* child() const { return child_; }

private:
    enum class Showing { nothing, splash, error, child };

    void build();
    void present(QWidget* view, Showing kind);

    auth::AuthUserModel user_;
    ChildFactory childFactory_;
    std::shared_ptr<OrganizationCubit> cubit_;
    QStackedLayout* stack_;
    QPointer<QWidget> view_;
    QPointer<QWidget> child_;
    Showing showing_ = Showing::nothing;
};
