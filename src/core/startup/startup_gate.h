#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedLayout;

// The first screen: a splash screen while the backend's host name is looked up, then
// the signed-in road when it resolves and the offline road into the home shell when it
// does not. The roads are built by the application, which knows their screens.
class StartupGate : public QWidget {
    Q_OBJECT
public:
    enum class Answer { pending, yes, no };

    struct Roads {
        // Host reachable: sign-in and the rest, given whether this is a first run.
        std::function<QWidget*(bool isFirstRun)> online;
        // Host unreachable: the home shell, without sign-in or first-run page.
        std::function<QWidget*()> offline;
        // The look-up; by default the backend's host name, with a 5 s time-out.
        std::function<QCoro::Task<bool>()> hasConnectivity;
    };

    StartupGate(bool isFirstRun, Roads roads, QWidget* parent = nullptr);
    ~StartupGate() override;

    bool isFirstRun() const { return isFirstRun_; }
    Answer answer() const { return answer_; }
    // The splash screen or the road's screen.
    QWidget* currentView() const { return view_; }

    // The backend's host name resolves within the 5 s time-out.
    static QCoro::Task<bool> _hasConnectivity();

Q_SIGNALS:
    void answered(StartupGate::Answer answer);

private:
    QCoro::Task<> _probe();
    void show(QWidget* view);

    bool isFirstRun_;
    Roads roads_;
    Answer answer_ = Answer::pending;
    QStackedLayout* stack_;
    QPointer<QWidget> view_;
};
