#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QVariant>

#include <memory>
#include <vector>

class QWidget;

// The root navigator: a stack of full-window pages over a QStackedWidget in the main
// window. A pushed page is awaited until it is popped with its result.
class RootNavigator : public QObject {
    Q_OBJECT
public:
    explicit RootNavigator(QObject* parent = nullptr);
    ~RootNavigator() override;

    void attach(QStackedWidget* stack);
    QStackedWidget* stack() const { return stack_; }

    // Shows page on top and completes with the value it is popped with; with an invalid
    // value when it leaves the stack any other way (a pop without a value, replaceAll).
    QCoro::Task<QVariant> push(QWidget* page);
    // Removes the top page, handing result to its push; false when only the root is left.
    bool pop(const QVariant& result = {});
    bool canPop() const { return routes_.size() > 1; }
    // Replaces every page with this one, closing (rejecting) the dialogs open over the
    // navigator's window first.
    void replaceAll(QWidget* page);
    // Replaces the top page with this one; the replaced page's push completes without a value.
    void replaceTop(QWidget* page);

    QWidget* currentPage() const;
    int depth() const { return static_cast<int>(routes_.size()); }

    struct RouteState;

Q_SIGNALS:
    void currentChanged(QWidget* page);

private:
    struct Route {
        QPointer<QWidget> page;
        std::shared_ptr<RouteState> state;
    };
    void addPage(QWidget* page, const std::shared_ptr<RouteState>& state);
    void closeDialogs();
    void removeRoute(Route& route, const QVariant& result);

    QPointer<QStackedWidget> stack_;
    std::vector<Route> routes_;
};

// The process-wide root navigator (the deep-link handling replaces its stack).
RootNavigator& rootNavigatorKey();
