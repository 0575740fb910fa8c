// Ctrl+S saves the settings from wherever the keyboard is on the long page, Return from a
// single-line field.
#include "settings_page_fixture.h"

#include "core/widgets/app_input_field.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "features/settings/presentation/screens/settings_body.h"
#include "features/settings/presentation/sections/general_section.h"
#include "features/settings/presentation/sections/receipt_section.h"
#include "features/settings/presentation/widgets/settings_text_field.h"

#include <QLineEdit>
#include <QTest>

namespace {

class SettingsSaveKeyTest : public SettingsPageFixture {};

}  // namespace

TEST_F(SettingsSaveKeyTest, CtrlSSavesAfterThePasswordAndOnlyWhenSomethingChanged) {
    settings::SettingsBody* body = openPage();
    auto* field = qobject_cast<QLineEdit*>(body->general()->storeName()->input()->editor());
    ASSERT_TRUE(field);
    field->setFocus();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return QApplication::focusWidget() == field; }));

    // Nothing changed: nothing to save, nothing asked.
    QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
    TestEnv::flushEvents();
    EXPECT_FALSE(adminPasswordDialogShown());

    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Corner Shop"));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return settingsCubit->state().hasUnsavedChanges; }));
    QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(answerAdminPassword(Answer::right));
    ASSERT_TRUE(TestEnv::waitUntil(
        [&] { return !settingsCubit->state().hasUnsavedChanges && !settingsCubit->state().isSaving; }));
    EXPECT_EQ(localRow().storeName, QStringLiteral("Corner Shop"));
}

// Return in a single-line field saves as the Save button does; in the receipt's header, a
// field of several lines, it starts a new line.
TEST_F(SettingsSaveKeyTest, ReturnSavesFromASingleLineFieldAndBreaksTheLineInTheHeader) {
    settings::SettingsBody* body = openPage();
    QWidget* header = body->receipt()->header()->input()->editor();
    header->setFocus();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return QApplication::focusWidget() == header; }));
    QTest::keyClick(header, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(header, QStringLiteral("Welcome"));
    QTest::keyClick(header, Qt::Key_Return);
    QTest::keyClicks(header, QStringLiteral("Again"));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return settingsCubit->state().hasUnsavedChanges; }));
    TestEnv::flushEvents();
    EXPECT_FALSE(adminPasswordDialogShown());

    auto* name = qobject_cast<QLineEdit*>(body->general()->storeName()->input()->editor());
    ASSERT_TRUE(name);
    name->setFocus();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return QApplication::focusWidget() == name; }));
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Corner Shop"));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(answerAdminPassword(Answer::right));
    ASSERT_TRUE(TestEnv::waitUntil(
        [&] { return !settingsCubit->state().hasUnsavedChanges && !settingsCubit->state().isSaving; }));
    EXPECT_EQ(localRow().storeName, QStringLiteral("Corner Shop"));
    EXPECT_EQ(localRow().receiptHeader, QStringLiteral("Welcome\nAgain"));
}
