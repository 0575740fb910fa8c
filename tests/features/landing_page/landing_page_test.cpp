#include "features/landing_page/presentation/screens/landing_page.h"
#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/storage/app_paths_service.h"
#include "core/storage/box_store.h"
#include "core/storage/storage_service.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/kit_test_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace KitTest;

namespace {

// A data root, box store and StorageService of their own, registered for the page.
class LandingPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        serviceLocator().reset();
        qputenv("LOCALAPPDATA", QFile::encodeName(root_.path()));
        paths_.init();
        storage_ = std::make_shared<StorageService>(store_);
        TestEnv::wait(storage_->init(paths_));
        serviceLocator().registerInstance<StorageService>(storage_);
    }
    void TearDown() override {
        page_.reset();
        serviceLocator().reset();
        qputenv("LOCALAPPDATA", QFile::encodeName(TestEnv::root() + "/localappdata"));
    }

    QString picture(const QString& name) {
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(QColor(0x2E, 0x7D, 0x32));
        QPainter painter(&image);
        painter.fillRect(QRect(40, 30, 80, 60), QColor(0xFF, 0xC1, 0x07));
        painter.end();
        const QString path = QDir(pictures_.path()).filePath(name);
        image.save(path, "PNG");
        return path;
    }

    // The page, with a picker that answers `picked` (nothing: cancelled).
    LandingPage* makePage(QSize size = QSize(1280, 720)) {
        page_ = std::make_unique<LandingPage>();
        page_->setImagePicker([this](QWidget*) -> QCoro::Task<std::optional<QString>> {
            const std::optional<QString> answer = picked_;
            co_return answer;
        });
        page_->resize(size);
        ScreenScale::instance().setWindowSize(size);
        page_->show();
        TestEnv::flushEvents();
        return page_.get();
    }

    void pick(const std::optional<QString>& path) {
        picked_ = path;
        page_->imageButton()->click();
        TestEnv::flushEvents();
    }

    void save() {
        page_->saveButton()->click();
        TestEnv::waitUntil([&] { return !page_->isSaving(); });
        TestEnv::flushEvents();
    }

    QTemporaryDir root_;
    QTemporaryDir pictures_;
    AppPathsService paths_;
    BoxStore store_;
    std::shared_ptr<StorageService> storage_;
    std::unique_ptr<LandingPage> page_;
    std::optional<QString> picked_;
};

}  // namespace

TEST_F(LandingPageTest, AsksForANameAndAPictureThenSavesTheProfile) {
    LandingPage* page = makePage();
    QSignalSpy saved(page, &LandingPage::profileSaved);
    EXPECT_EQ(page->imageButton()->text(), trKey("profile.chooseImage"));

    page->nameField()->setText("   ");
    save();
    EXPECT_EQ(page->nameField()->errorText(), trKey("profile.nameRequired"));
    EXPECT_FALSE(page->errorLabel()->isVisible());

    page->nameField()->setText("  Mona  ");
    save();
    EXPECT_EQ(page->errorLabel()->text(), trKey("profile.imageRequired"));
    EXPECT_TRUE(page->errorLabel()->isVisible());

    pick(std::nullopt);  // cancelled: nothing changes
    EXPECT_TRUE(page->picturePath().isEmpty());
    EXPECT_TRUE(page->errorLabel()->isVisible());

    const QString source = picture("me.png");
    pick(source);
    EXPECT_EQ(page->picturePath(), source);
    EXPECT_EQ(page->imageButton()->text(), trKey("profile.changeImage"));
    EXPECT_FALSE(page->errorLabel()->isVisible());
    EXPECT_TRUE(page->pictureButton()->hasPicture());

    save();
    ASSERT_EQ(saved.count(), 1);
    const std::vector<User> users = storage_->getAllUsers();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].name, QStringLiteral("Mona"));
    EXPECT_EQ(QFileInfo(users[0].imagePath).absolutePath(), QFileInfo(paths_.profilesDir()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(users[0].imagePath));
    EXPECT_TRUE(QFileInfo::exists(source));
}

TEST_F(LandingPageTest, RefusesATakenNameAndShowsAFailedSave) {
    TestEnv::wait(storage_->saveUser(picture("first.png"), "Mona"));
    LandingPage* page = makePage();
    QSignalSpy saved(page, &LandingPage::profileSaved);

    pick(picture("second.png"));
    page->nameField()->setText(" mONA ");
    save();
    EXPECT_EQ(page->errorLabel()->text(), trKey("profile.duplicateNameError", {{"name", "mONA"}}));

    // the picture vanished after it was picked: the copy fails
    const QString gone = picture("gone.png");
    pick(gone);
    QFile::remove(gone);
    page->nameField()->setText("Karim");
    save();
    EXPECT_TRUE(page->errorLabel()->text().startsWith(trKey("profile.saveError", {{"error", ""}})));
    EXPECT_FALSE(page->isSaving());
    EXPECT_TRUE(page->saveButton()->isEnabled());
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(storage_->getAllUsers().size(), 1u);
}

TEST_F(LandingPageTest, Screenshots) {
    const QString dir = qEnvironmentVariable("AMBREL_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    QDir().mkpath(dir);
    const QString source = picture("me.png");
    for (const bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            ThemeScope theme(dark);
            LocaleScope language(locale);
            for (const QSize size : {QSize(1280, 720), QSize(1600, 900)}) {
                const QString suffix = QStringLiteral("%1_%2_%3x%4")
                                           .arg(dark ? "dark" : "light", locale)
                                           .arg(size.width())
                                           .arg(size.height());
                LandingPage* page = makePage(size);
                ASSERT_TRUE(page->grab().save(QDir(dir).filePath("landing_page_empty_" + suffix + ".png")));
                page->saveButton()->click();
                TestEnv::flushEvents();
                pick(source);
                page->nameField()->setText(locale == "ar" ? QString::fromUtf8("منى") : QStringLiteral("Mona"));
                page->nameField()->validate();
                page->errorLabel()->setText(trKey("profile.duplicateNameError", {{"name", page->nameField()->text()}}));
                page->errorLabel()->show();
                TestEnv::waitForAnimations();
                ASSERT_TRUE(page->grab().save(QDir(dir).filePath("landing_page_filled_" + suffix + ".png")));
            }
        }
    }
}
