#include "core/dialogs/app_dialog.h"
#include "core/widgets/kit_test_helpers.h"
#include "core/widgets/window_blending.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace KitTest;

namespace {

// A card with a read-only line and two fields; `focusSecond` puts the focus on the second
// itself, as a dialog that knows better does.
class TwoFieldDialog : public AppDialog {
public:
    TwoFieldDialog(bool focusSecond, QWidget* parent) : AppDialog(parent), focusSecond_(focusSecond) {
        auto* column = new QVBoxLayout(card());
        readOnly = new QLineEdit(card());
        readOnly->setReadOnly(true);
        first = new QLineEdit(card());
        second = new QLineEdit(card());
        column->addWidget(readOnly);
        column->addWidget(first);
        column->addWidget(second);
    }
    QLineEdit* readOnly;
    QLineEdit* first;
    QLineEdit* second;

protected:
    void showEvent(QShowEvent* event) override {
        AppDialog::showEvent(event);
        if (focusSecond_) QTimer::singleShot(0, second, [edit = second] { edit->setFocus(); });
    }

private:
    bool focusSecond_;
};

}  // namespace

TEST(AppDialogFocus, TypingStartsInTheFirstFieldUnlessTheDialogChoosesAnother) {
    Window window;
    QApplication::setActiveWindow(window.get());
    for (const bool focusSecond : {false, true}) {
        auto* dialog = new TwoFieldDialog(focusSecond, window.get());
        dialog->open();
        QLineEdit* expected = focusSecond ? dialog->second : dialog->first;
        EXPECT_TRUE(TestEnv::waitUntil([&] { return dialog->focusWidget() == expected; })) << focusSecond;
        TestEnv::flushEvents();
        EXPECT_EQ(dialog->focusWidget(), expected) << focusSecond;
        dialog->reject();
        delete dialog;
    }
}

// A dialog of its own window is translucent where the window system blends; where it does
// not, it is opaque and draws the dimmed window behind its card itself.
TEST(AppDialogWindow, IsOpaqueWhereWindowsDoNotBlend) {
    Window window;
    for (const bool blends : {true, false}) {
        SCOPED_TRACE(blends ? "blending" : "not blending");
        WindowBlending::setAnswerForTests(blends);
        auto* dialog = new TwoFieldDialog(false, window.get());
        dialog->open();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return dialog->isVisible(); }));
        ASSERT_TRUE(dialog->isWindow());
        EXPECT_EQ(dialog->testAttribute(Qt::WA_TranslucentBackground), blends);
        EXPECT_EQ(qAlpha(dialog->grab().toImage().pixel(0, 0)), blends ? AppDialog::scrimColor().alpha() : 255);
        dialog->reject();
        delete dialog;
    }
    WindowBlending::setAnswerForTests(std::nullopt);
}
