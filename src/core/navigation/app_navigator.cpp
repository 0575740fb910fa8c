#include "core/navigation/app_navigator.h"

#include <QApplication>
#include <QDialog>
#include <QStackedWidget>

#include <coroutine>

struct RootNavigator::RouteState {
    bool done = false;
    QVariant result;
    std::coroutine_handle<> waiter;

    void complete(const QVariant& value) {
        if (done) return;
        done = true;
        result = value;
        if (waiter) {
            auto handle = waiter;
            waiter = {};
            // resume on a later turn, never inside the caller of pop()
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        }
    }
};

namespace {

class RouteAwaiter {
public:
    explicit RouteAwaiter(std::shared_ptr<RootNavigator::RouteState> state) : state_(std::move(state)) {}
    bool await_ready() const noexcept { return state_->done; }
    void await_suspend(std::coroutine_handle<> handle) { state_->waiter = handle; }
    QVariant await_resume() const { return state_->result; }

private:
    std::shared_ptr<RootNavigator::RouteState> state_;
};

}  // namespace

RootNavigator::RootNavigator(QObject* parent) : QObject(parent) {}

RootNavigator::~RootNavigator() = default;

void RootNavigator::attach(QStackedWidget* stack) {
    stack_ = stack;
    for (Route& route : routes_) {
        if (route.page && stack_->indexOf(route.page) < 0) stack_->addWidget(route.page);
    }
    if (QWidget* page = currentPage()) stack_->setCurrentWidget(page);
}

QWidget* RootNavigator::currentPage() const { return routes_.empty() ? nullptr : routes_.back().page.data(); }

void RootNavigator::addPage(QWidget* page, const std::shared_ptr<RouteState>& state) {
    routes_.push_back(Route{page, state});
    if (stack_) {
        stack_->addWidget(page);
        stack_->setCurrentWidget(page);
    }
    Q_EMIT currentChanged(page);
}

void RootNavigator::removeRoute(Route& route, const QVariant& result) {
    if (route.page) {
        if (stack_) stack_->removeWidget(route.page);
        route.page->hide();
        route.page->deleteLater();
    }
    if (route.state) route.state->complete(result);
}

QCoro::Task<QVariant> RootNavigator::push(QWidget* page) {
    auto state = std::make_shared<RouteState>();
    addPage(page, state);
    co_return co_await RouteAwaiter(state);
}

bool RootNavigator::pop(const QVariant& result) {
    if (!canPop()) return false;
    Route route = routes_.back();
    routes_.pop_back();
    if (stack_ && currentPage()) stack_->setCurrentWidget(currentPage());
    removeRoute(route, result);
    Q_EMIT currentChanged(currentPage());
    return true;
}

void RootNavigator::replaceAll(QWidget* page) {
    closeDialogs();
    std::vector<Route> old;
    old.swap(routes_);
    addPage(page, nullptr);
    for (auto it = old.rbegin(); it != old.rend(); ++it) removeRoute(*it, QVariant());
}

void RootNavigator::replaceTop(QWidget* page) {
    if (routes_.empty()) return replaceAll(page);
    Route route = routes_.back();
    routes_.pop_back();
    addPage(page, nullptr);
    removeRoute(route, QVariant());
}

void RootNavigator::closeDialogs() {
    QWidget* window = stack_ ? stack_->window() : nullptr;
    auto belongs = [window](QWidget* dialog) {
        if (!window) return true;
        for (QWidget* w = dialog->parentWidget(); w; w = w->parentWidget())
            if (w == window) return true;
        return false;
    };
    // Newest first, so a dialog opened over another closes before it.
    const QWidgetList windows = QApplication::topLevelWidgets();
    std::vector<QPointer<QDialog>> open;
    for (QWidget* widget : windows)
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible() && belongs(dialog))
            open.emplace_back(dialog);
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (*it && (*it)->isVisible()) (*it)->reject();
}

RootNavigator& rootNavigatorKey() {
    static RootNavigator* navigator = new RootNavigator;
    return *navigator;
}
