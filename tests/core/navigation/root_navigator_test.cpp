#include "core/navigation/app_navigator.h"
#include "core/widgets/kit_test_helpers.h"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>

#include <gtest/gtest.h>

TEST(RootNavigator, PushedPagesAreAwaitedUntilPoppedWithTheirResult) {
    QStackedWidget stack;
    RootNavigator navigator;
    navigator.attach(&stack);
    navigator.replaceAll(new QLabel(QStringLiteral("home")));
    EXPECT_FALSE(navigator.canPop());
    EXPECT_FALSE(navigator.pop());

    auto* page = new QLabel(QStringLiteral("details"));
    QPointer<QLabel> guard(page);
    auto task = navigator.push(page);
    EXPECT_EQ(stack.currentWidget(), page);
    EXPECT_EQ(navigator.depth(), 2);
    EXPECT_TRUE(navigator.pop(QStringLiteral("saved")));
    EXPECT_EQ(TestEnv::wait(std::move(task)).toString(), QStringLiteral("saved"));
    EXPECT_EQ(navigator.depth(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(qobject_cast<QLabel*>(stack.currentWidget())->text(), QStringLiteral("home"));
}

TEST(RootNavigator, ReplacingTheStackEndsEveryWaitingPush) {
    QStackedWidget stack;
    RootNavigator navigator;
    navigator.attach(&stack);
    navigator.replaceAll(new QLabel(QStringLiteral("gate")));
    auto first = navigator.push(new QLabel(QStringLiteral("a")));
    auto second = navigator.push(new QLabel(QStringLiteral("b")));
    auto* fresh = new QLabel(QStringLiteral("signed in"));
    navigator.replaceAll(fresh);
    EXPECT_FALSE(TestEnv::wait(std::move(first)).isValid());
    EXPECT_FALSE(TestEnv::wait(std::move(second)).isValid());
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(navigator.currentPage(), fresh);
    EXPECT_EQ(stack.count(), 1);
}
