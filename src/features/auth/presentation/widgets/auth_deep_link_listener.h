#pragma once

#include "features/auth/presentation/cubit/auth_state.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class DeepLinkService;
class QWidget;

namespace auth {

class AuthCubit;

// Hands account links to AuthCubit and, whenever the session changes who is signed in,
// replaces the whole root navigator stack (dialogs included) with the matching screen.
// Only "corvanedesk://auth" links reach the exchange; others are logged and dropped.
// A sign-in whose road the account gate on screen already leads leaves the stack alone, so
// that the road (and its update check) is built once.
class AuthDeepLinkListener : public QObject {
    Q_OBJECT
public:
    // The start-up gate to show after a sign-in, given whether this is a first run.
    using StartupGateFactory = std::function<QWidget*(bool isFirstRun)>;

    AuthDeepLinkListener(std::shared_ptr<AuthCubit> cubit, DeepLinkService* deepLinkService,
                         std::optional<QUrl> startupUri, StartupGateFactory startupGate, QObject* parent = nullptr);
    ~AuthDeepLinkListener() override;

    static bool isAccountLink(const QUrl& url);

    // Where a sign-out leads instead of the sign-in screen, when this answers a page (the
    // offline shop, for a sign-out made there).
    void setSignedOutPage(std::function<QWidget*()> page) { signedOutPage_ = std::move(page); }

private:
    void handle(const QUrl& url);
    void react(const AuthState& state);

    std::shared_ptr<AuthCubit> cubit_;
    QPointer<DeepLinkService> deepLinks_;
    StartupGateFactory startupGate_;
    std::function<QWidget*()> signedOutPage_;
};

}  // namespace auth
