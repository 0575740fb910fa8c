/*
 * Shows a splash screen, awaits one connectivity answer and replaces the splash with the screen
 * built for that answer. The constructor starts the probe, and show() keeps a single view in the
 * stack.
 */
#include "core/startup/startup_gate.h"

#include "core/networking/backend_client.h"
#include "core/networking/connectivity_probe.h"
#include "core/widgets/splash_screen.h"

#include <QStackedLayout>

StartupGate::StartupGate(bool isFirstRun, Roads roads, QWidget* parent)
    : QWidget(parent), isFirstRun_(isFirstRun), roads_(std::move(roads)), stack_(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("StartupGate"));
    if (!roads_.hasConnectivity) roads_.hasConnectivity = &StartupGate::_hasConnectivity;
    // The splash goes in before the probe starts, so that an early answer replaces it and is not
    // covered by it.
    show(new SplashScreen);
    _probe();
}

StartupGate::~StartupGate() = default;

QCoro::Task<bool> StartupGate::_hasConnectivity() {
    QString host;
    if (BackendClient::isInitialized()) host = BackendClient::instance()->config().url.host();
    // Without an initialized backend client or a host there is nothing to look up: the answer is
    // offline.
    if (host.isEmpty()) co_return false;
    const bool resolved = co_await ConnectivityProbe::hasConnectivity(host, 5000);
    co_return resolved;
}

QCoro::Task<> StartupGate::_probe() {
    QPointer<StartupGate> self(this);
    // The copy keeps the callable alive if the gate is deleted during the wait.
    auto probe = roads_.hasConnectivity;
    const bool reachable = co_await probe();
    // A gate removed meanwhile drops the answer.
    if (!self) co_return;
    answer_ = reachable ? Answer::yes : Answer::no;
    QWidget* road = reachable ? (roads_.online ? roads_.online(isFirstRun_) : nullptr)
                              : (roads_.offline ? roads_.offline() : nullptr);
    // When no road gives a screen, the splash stays, but the answer is still announced.
    if (road) show(road);
    Q_EMIT answered(answer_);
}

void StartupGate::show(QWidget* view) {
    QPointer<QWidget> previous = view_;
    view_ = view;
    stack_->addWidget(view);
    stack_->setCurrentWidget(view);
    // The old view is deleted at once, after the new one is in place.
    if (previous) {
        stack_->removeWidget(previous);
        delete previous.data();
    }
}
