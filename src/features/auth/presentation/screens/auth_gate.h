#pragma once

#include "features/auth/data/models/auth_user_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QStackedLayout;

namespace auth {

class AuthCubit;

// Shows the screen of the account state: the sign-in screen, the verification screen, the
// splash screen while nothing is decided, and once signed in the road that the application
// builds (the first-run page or the home shell). Starts the session check when nothing is
// known yet.
class AuthGate : public QWidget {
    Q_OBJECT
public:
    using SignedInRoad = std::function<QWidget*(const AuthUserModel& user, bool isFirstRun)>;
    using OfflineRoad = std::function<QWidget*()>;
    enum class View { none, splash, login, verification, signedIn, offline };

    AuthGate(std::shared_ptr<AuthCubit> cubit, bool isFirstRun, SignedInRoad signedInRoad, QWidget* parent = nullptr);
    ~AuthGate() override;

    bool isFirstRun() const { return isFirstRun_; }
    View view() const { return view_; }
    QWidget* currentView() const { return current_; }

    // The shop without an account, for a shop already used that way: the sign-in screen
    // offers it ("Skip for now"), and once taken it stays until someone signs in.
    void setOfflineRoad(OfflineRoad road);

private:
    void build();
    void show(View view, QWidget* widget);
    void offerOfflineRoad();

    std::shared_ptr<AuthCubit> cubit_;
    bool isFirstRun_;
    SignedInRoad signedInRoad_;
    OfflineRoad offlineRoad_;
    QStackedLayout* stack_;
    View view_ = View::none;
    QPointer<QWidget> current_;
};

}  // namespace auth
