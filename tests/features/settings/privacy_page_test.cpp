// The about card's privacy line opens a page that says what is kept where and what is sent.
#include "core/localization/localization.h"
#include "core/widgets/app_label.h"
#include "features/settings/presentation/dialogs/privacy_dialog.h"
#include "features/settings/presentation/sections/about_section.h"
#include "support/test_env.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

settings::PrivacyDialog* openPrivacyPage() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<settings::PrivacyDialog*>(widget); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

TEST(PrivacyPageTest, TheLinkOpensThePageInEitherLanguageAndCloseClosesIt) {
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        Localization::instance().setLocale(QString::fromLatin1(locale));
        QWidget window;
        auto* about = new settings::AboutSection(AboutInfo{}, &window);
        window.resize(900, 600);
        about->resize(900, 300);
        window.show();
        ASSERT_NE(about->privacyLink(), nullptr);
        QTest::mouseClick(about->privacyLink(), Qt::LeftButton);
        ASSERT_TRUE(TestEnv::waitUntil([] { return openPrivacyPage() != nullptr; }));
        settings::PrivacyDialog* page = openPrivacyPage();
        const QList<AppLabel*> texts = page->texts();
        ASSERT_EQ(texts.size(), 8);
        EXPECT_EQ(texts[0]->text(), trKey("settings.about.privacy.title"));
        for (const AppLabel* text : texts) EXPECT_FALSE(text->text().startsWith(QStringLiteral("settings.")));
        EXPECT_TRUE(
            texts[7]->text().contains(QString::fromUtf8(std::string_view(locale) == "en" ? "never sent" : "لا تُرسل")));
        page->closeButton()->click();
        EXPECT_TRUE(TestEnv::waitUntil([] { return openPrivacyPage() == nullptr; }));
    }
    Localization::instance().setLocale(QStringLiteral("en"));
}

}  // namespace
