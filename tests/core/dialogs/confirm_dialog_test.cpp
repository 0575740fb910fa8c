#include "core/dialogs/app_confirm_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/widgets/app_label.h"
#include "core/widgets/kit_test_helpers.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace KitTest;

namespace {

AppConfirmDialog* findConfirm(QWidget* window) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<AppConfirmDialog*>(w); d && d->isVisible() && d->coveredWindow() == window) return d;
    }
    return nullptr;
}

}  // namespace

TEST(ShowDeleteConfirmation, ShowsTheDeleteQuestionWithTranslatedButtons) {
    Window window;
    bool confirmed = false;
    auto task = showDeleteConfirmation(
        window.get(), QStringLiteral("Desk lamp"), [&] { confirmed = true; }, QStringLiteral("Delete product"));
    TestEnv::flushEvents();
    AppConfirmDialog* dialog = findConfirm(window.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("Delete product"));
    EXPECT_EQ(dialog->messageLabel()->text(),
              trKey("common.deleteConfirmMessage", {{QStringLiteral("name"), QStringLiteral("Desk lamp")}}));
    EXPECT_TRUE(dialog->messageLabel()->text().contains(QStringLiteral("Desk lamp")));
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Delete"));
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
    // at most 400 wide, 120 from the top and bottom at most
    EXPECT_LE(dialog->cardGeometry().width(), 400);
    EXPECT_GE(dialog->cardGeometry().top(), 120);
    dialog->cancelButton()->click();
    TestEnv::wait(std::move(task));
    EXPECT_FALSE(confirmed);
}

TEST(ShowDeleteConfirmation, ConfirmRunsTheActionAfterTheDialogClosed) {
    Window window;
    bool confirmed = false;
    bool visibleWhenConfirmed = true;
    AppConfirmDialog* dialog = nullptr;
    auto task = showDeleteConfirmation(
        window.get(), QStringLiteral("Desk lamp"),
        [&] {
            confirmed = true;
            visibleWhenConfirmed = dialog->isVisible();
        },
        QStringLiteral("Delete product"));
    TestEnv::flushEvents();
    dialog = findConfirm(window.get());
    ASSERT_NE(dialog, nullptr);
    dialog->confirmButton()->click();
    TestEnv::wait(std::move(task));
    EXPECT_TRUE(confirmed);
    EXPECT_FALSE(visibleWhenConfirmed);
}

TEST(ShowDeleteConfirmation, EscAndAClickOutsideRunNothingAndStillComplete) {
    Window window;
    for (int way = 0; way < 2; ++way) {
        bool confirmed = false;
        auto task = showDeleteConfirmation(
            window.get(), QStringLiteral("x"), [&] { confirmed = true; }, QStringLiteral("t"));
        TestEnv::flushEvents();
        AppConfirmDialog* dialog = findConfirm(window.get());
        ASSERT_NE(dialog, nullptr);
        if (way == 0) key(dialog, Qt::Key_Escape);
        if (way == 1) click(dialog, QPoint(5, 5));
        TestEnv::wait(std::move(task));
        EXPECT_FALSE(confirmed);
    }
}

TEST(AwaitDialog, CompletesWhenTheDialogIsDestroyedWhileOpen) {
    Window window;
    auto* dialog = new AppDialog(window.get());
    auto task = awaitDialog(dialog);
    TestEnv::flushEvents();
    delete dialog;
    EXPECT_EQ(TestEnv::wait(std::move(task)), QDialog::Rejected);
}

TEST(AppConfirmDialog, StaysWhiteInTheDarkTheme) {
    ThemeScope dark(true);
    AppConfirmDialog::Options options;
    options.title = QStringLiteral("Discard changes?");
    AppConfirmDialog dialog(options);
    EXPECT_EQ(dialog.card()->decoration().fill, QColor(Qt::white));
    EXPECT_EQ(dialog.titleLabel()->effectiveColor().rgba(), 0xFF131B2Eu);
}
