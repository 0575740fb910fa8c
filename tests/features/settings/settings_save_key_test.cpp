// Ctrl+S saves the settings from wherever the keyboard is on the long page.
#include "settings_page_fixture.h"

#include "core/widgets/app_input_field.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "features/settings/presentation/fields/settings_text_field.h"
#include "features/settings/presentation/screens/settings_body.h"
#include "features/settings/presentation/sections/general_section.h"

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
