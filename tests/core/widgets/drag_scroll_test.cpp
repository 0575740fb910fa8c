#include "core/widgets/app_scroll_behavior.h"
#include "core/widgets/kit_test_helpers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace KitTest;

namespace {

// A scroll area 300 high over content 2000 high (and 1200 wide) with a button and a
// text field near the top.
class DragScroll : public ::testing::Test {
protected:
    DragScroll() {
        AppScrollBehavior::install();
        area = new QScrollArea(window.get());
        window.get()->setLayoutDirection(Qt::LeftToRight);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(area);
        auto* content = new QWidget;
        content->setFixedSize(1200, 2000);
        button = new QPushButton(QStringLiteral("Press"), content);
        button->setGeometry(20, 20, 160, 40);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        field = new QLineEdit(QStringLiteral("some text to select"), content);
        field->setGeometry(20, 100, 200, 30);
        area->setWidget(content);
        window.resize(QSize(400, 300));
    }

    // Presses at from (in w), moves the pointer in steps by the given distance on the
    // screen and releases there; w keeps the events, as the widget pressed does.
    void drag(QWidget* w, QPoint from, QPoint by) {
        const QPoint start = w->mapToGlobal(from);
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step) QTest::mouseMove(w, w->mapFromGlobal(start + by * step / 4));
        QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(start + by));
        TestEnv::flushEvents();
    }

    Window window{QSize(400, 300)};
    QScrollArea* area = nullptr;
    QPushButton* button = nullptr;
    QLineEdit* field = nullptr;
    int clicks = 0;
};

TEST_F(DragScroll, DraggingTheContentScrollsItWithThePointer) {
    drag(area->viewport(), QPoint(300, 200), QPoint(-40, -120));
    EXPECT_EQ(area->verticalScrollBar()->value(), 120);
    EXPECT_EQ(area->horizontalScrollBar()->value(), 40);
    drag(area->viewport(), QPoint(300, 200), QPoint(0, 50));  // and back down
    EXPECT_EQ(area->verticalScrollBar()->value(), 70);
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(DragScroll, AClickStaysAClickAndADragStartedOnAButtonDoesNotPressIt) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    drag(button, QPoint(10, 10), QPoint(0, -100));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(area->verticalScrollBar()->value(), 100);
}

TEST_F(DragScroll, ADragInATextFieldSelectsTextInstead) {
    drag(field, QPoint(5, 10), QPoint(150, 0));
    EXPECT_TRUE(field->hasSelectedText());
    EXPECT_EQ(area->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
}

TEST_F(DragScroll, RightToLeftContentFollowsThePointerToo) {
    window.get()->setLayoutDirection(Qt::RightToLeft);
    TestEnv::flushEvents();
    QScrollBar* bar = area->horizontalScrollBar();
    const int start = bar->value();
    drag(area->viewport(), QPoint(100, 200), QPoint(60, 0));  // pull the content right
    EXPECT_EQ(bar->value(), start + 60);
}

}  // namespace
