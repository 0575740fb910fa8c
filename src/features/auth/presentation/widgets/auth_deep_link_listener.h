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
class AuthDeepLinkListener : public QObject {
    Q_OBJECT
public:
    // The start-up gate to show after a sign-in, given whether this is a first run.
    using StartupGateFactory = std::function<QWidget*(bool isFirstRun)>;

    AuthDeepLinkListener(std::shared_ptr<AuthCubit> cubit, DeepLinkService* deepLinkService,
                         std::optional<QUrl> startupUri, StartupGateFactory startupGate, QObject* parent = nullptr);
    ~AuthDeepLinkListener() override;

    static bool isAccountLink(const QUrl& url);

private:
    void handle(const QUrl& url);
    void react(const AuthState& state);

    std::shared_ptr<AuthCubit> cubit_;
    QPointer<DeepLinkService> deepLinks_;
    StartupGateFactory startupGate_;
};

}  // namespace auth
