// The store logo: chosen on the settings page, copied under a new name, stored on save,
// and printed at the top of report PDFs with the store's details.

#include "settings_page_fixture.h"

#include "core/database/database_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/documents/report_print_service.h"
#include "core/localization/localization.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/state/effective_settings.h"
#include "core/storage/app_paths_service.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/thumbnail_view.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "features/settings/presentation/screens/settings_body.h"
#include "features/settings/presentation/sections/store_information_section.h"
#include "features/settings/presentation/widgets/logo_upload_card.h"
#include "features/settings/presentation/widgets/save_button.h"
#include "support/screenshots.h"
#include "support/tool_output.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollArea>

namespace {

class StoreLogoTest : public SettingsPageFixture {
protected:
    void SetUp() override {
        SettingsPageFixture::SetUp();
        auto paths = std::make_shared<AppPathsService>();
        paths->init();
        serviceLocator().registerInstance<AppPathsService>(paths);
        imagesDir = paths->imagesDir();
        before = pictures();
    }

    // The pictures in the images folder that this test made.
    QStringList pictures() const {
        QStringList names = QDir(imagesDir).entryList(QDir::Files);
        for (const QString& old : before) names.removeAll(old);
        return names;
    }
    QString picture(const char* name, const char* format, QColor colour = QColor(0x1e, 0x88, 0xe5)) const {
        QImage image(160, 60, QImage::Format_RGB32);
        image.fill(colour);
        QPainter(&image).fillRect(20, 15, 40, 30, Qt::white);
        const QString path = files.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    settings::LogoUploadCard* tile() const { return page->storeInfo()->logo(); }
    bool take(const QString& path) { return TestEnv::wait(tile()->takeLogo(path)); }
    std::optional<QString> logo() const { return settingsCubit->state().settings.storeInfo.logoPath; }
    Json storedStoreInfo() const {
        return Json::parse(
            store.getString(QStringLiteral("settings_store_info")).value_or(QStringLiteral("{}")).toStdString());
    }
    // Locked first: each save here is one the password dialog stands before.
    void saveAsAdministrator() {
        serviceLocator().get<AdminSessionUnlockNotifier>()->lock();
        page->footerSaveButton()->button()->click();
        ASSERT_TRUE(answerAdminPassword(Answer::right));
        ASSERT_TRUE(TestEnv::waitUntil(
            [this] { return !settingsCubit->state().hasUnsavedChanges && !settingsCubit->state().isSaving; }));
    }

    QTemporaryDir files;
    QString imagesDir;
    QStringList before;
};

TEST_F(StoreLogoTest, APickedLogoIsCopiedUnderANewNameShownAndStoredOnSave) {
    openPage();
    EXPECT_EQ(tile()->actionLabel()->text(), trKey("settings.storeInfo.uploadLogo"));
    EXPECT_FALSE(tile()->removeButton()->isVisible());
    const QString source = picture("shop logo.png", "PNG");

    ASSERT_TRUE(take(source));
    ASSERT_EQ(pictures().size(), 1);
    const QString copy = QDir(imagesDir).filePath(pictures().first());
    EXPECT_NE(QFileInfo(copy).fileName(), QFileInfo(source).fileName());
    EXPECT_TRUE(QFileInfo(copy).fileName().endsWith(QLatin1String(".png")));
    EXPECT_TRUE(QFile::exists(source)) << "the user's own file stays where it was";
    EXPECT_EQ(logo(), copy);
    EXPECT_TRUE(settingsCubit->state().hasUnsavedChanges);
    EXPECT_EQ(tile()->actionLabel()->text(), trKey("settings.storeInfo.replaceLogo"));
    EXPECT_TRUE(tile()->removeButton()->isVisible());
    EXPECT_TRUE(tile()->preview()->isVisible());
    ASSERT_TRUE(TestEnv::waitUntil([this] { return tile()->preview()->isSettled(); }));
    EXPECT_TRUE(tile()->preview()->hasPicture());
    EXPECT_TRUE(storedStoreInfo()["logoPath"].is_null()) << "nothing is stored before the save";

    saveAsAdministrator();
    EXPECT_EQ(storedStoreInfo()["logoPath"], copy.toStdString());
    EXPECT_EQ(EffectiveSettings::current().logoPath, copy);
    // An edit of the card's texts from a section without the logo keeps it.
    StoreInfoSettings stale;
    stale.phone = QStringLiteral("1");
    settingsCubit->updateStoreInfo(stale);
    EXPECT_EQ(logo(), copy);
}

TEST_F(StoreLogoTest, AReplacedLogosFileGoesOnlyOnceTheNewOneIsSaved) {
    openPage();
    ASSERT_TRUE(take(picture("first.png", "PNG")));
    saveAsAdministrator();
    const QString first = *logo();

    ASSERT_TRUE(take(picture("second.jpg", "JPEG", Qt::darkGreen)));
    const QString second = *logo();
    EXPECT_NE(second, first);
    EXPECT_TRUE(QFile::exists(first)) << "still the stored logo until the save";
    // Picking again before saving: the unsaved copy in between was never stored and goes.
    ASSERT_TRUE(take(picture("third.png", "PNG", Qt::darkRed)));
    const QString third = *logo();
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_TRUE(QFile::exists(first));

    saveAsAdministrator();
    EXPECT_EQ(storedStoreInfo()["logoPath"], third.toStdString());
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(third));
    EXPECT_EQ(pictures(), QStringList{QFileInfo(third).fileName()});
}

TEST_F(StoreLogoTest, RemovingTheLogoClearsItAndItsFileOnSave) {
    openPage();
    ASSERT_TRUE(take(picture("logo.png", "PNG")));
    saveAsAdministrator();
    const QString copy = *logo();

    tile()->removeButton()->click();
    EXPECT_EQ(logo(), std::nullopt);
    EXPECT_EQ(tile()->actionLabel()->text(), trKey("settings.storeInfo.uploadLogo"));
    EXPECT_FALSE(tile()->removeButton()->isVisible());
    EXPECT_TRUE(QFile::exists(copy));

    saveAsAdministrator();
    EXPECT_TRUE(storedStoreInfo()["logoPath"].is_null());
    EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(StoreLogoTest, AFileThatIsNoPictureIsRefusedWithAClearErrorAndNothingCopied) {
    openPage();
    const QString fake = files.filePath(QStringLiteral("logo.png"));
    QFile file(fake);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a picture");
    file.close();
    const QString truncated = files.filePath(QStringLiteral("cut.png"));
    QFile whole(picture("whole.png", "PNG"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(truncated);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(40));  // a PNG header without its picture
    cut.close();

    for (const QString& path : {fake, truncated, files.filePath(QStringLiteral("missing.png"))}) {
        EXPECT_FALSE(take(path)) << path.toStdString();
        EXPECT_TRUE(pictures().isEmpty()) << path.toStdString();
        EXPECT_EQ(logo(), std::nullopt);
        EXPECT_EQ(TestEnv::lastMessage(window.get()), trKey("settings.storeInfo.logoNotPicture"));
    }
    EXPECT_FALSE(settingsCubit->state().hasUnsavedChanges);
}

TEST_F(StoreLogoTest, AReportPdfIsHeadedByTheLogoAndTheStoresFilledDetails) {
    serviceLocator().registerInstance<DatabaseService>(database.shared());
    openPage();
    ASSERT_TRUE(take(picture("logo.png", "PNG")));
    settingsCubit->updateStoreInfo(
        settingsCubit->state().settings.storeInfo.copyWith({.phone = QStringLiteral("0100 222 3333"),
                                                            .address = QStringLiteral("12 Nile Street, Cairo"),
                                                            .taxNumber = QStringLiteral("TX-556")}));
    GeneralSettings general = settingsCubit->state().settings.general;
    general.storeName = QStringLiteral("Corner Shop");
    settingsCubit->updateGeneral(general);
    saveAsAdministrator();

    PrintableReport report;
    report.title = QStringLiteral("Sales report");
    auto table = std::make_shared<PrintableTable>();
    table->headers = {QStringLiteral("Product"), QStringLiteral("Total")};
    table->rows = {{QStringLiteral("Tea"), QStringLiteral("12.00")}};
    report.sections.push_back(table);
    const QString pdf = files.filePath(QStringLiteral("report.pdf"));
    ReportPrintService::setDialogOverride([pdf] { return std::optional<QString>(pdf); });
    const bool printed = TestEnv::wait(ReportPrintService::printReport(window.get(), report));
    ReportPrintService::setDialogOverride({});
    ASSERT_TRUE(printed);

    const QString text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const QString& expected : {QStringLiteral("Corner Shop"), QStringLiteral("12 Nile Street, Cairo"),
                                    QStringLiteral("0100 222 3333"), QStringLiteral("TX-556"), QStringLiteral("Tea")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    const QStringList images = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                   .mid(2);  // two heading lines
    ASSERT_FALSE(images.isEmpty());
    EXPECT_TRUE(images.first().simplified().startsWith(QLatin1String("1 ")));

    // Without a logo and details, the header has the name alone and no picture.
    tile()->removeButton()->click();
    settingsCubit->updateStoreInfo(settingsCubit->state().settings.storeInfo.copyWith(
        {.phone = QString(), .address = QString(), .taxNumber = QString()}));
    saveAsAdministrator();
    ReportPrintService::setDialogOverride([pdf] { return std::optional<QString>(pdf); });
    ASSERT_TRUE(TestEnv::wait(ReportPrintService::printReport(window.get(), report)));
    ReportPrintService::setDialogOverride({});
    const QString plain = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(plain.contains(QStringLiteral("Corner Shop")));
    EXPECT_FALSE(plain.contains(QStringLiteral("TX-556")));
    EXPECT_TRUE(runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                    .mid(2)
                    .isEmpty());
}

}  // namespace

namespace {

// The store card with a logo, the receipt card, and a printed receipt with the logo, in both
// themes and languages, into AMBREL_SCREENSHOT_DIR.
TEST_F(StoreLogoTest, Screenshots) {
    const QString out = Screenshots::directory();
    if (out.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    openPage(QSize(1280, 900));
    ASSERT_TRUE(take(picture("logo.png", "PNG")));
    settingsCubit->updateStoreInfo(
        settingsCubit->state().settings.storeInfo.copyWith({.phone = QStringLiteral("0100 222 3333"),
                                                            .address = QStringLiteral("12 Nile Street, Cairo"),
                                                            .taxNumber = QStringLiteral("TX-556")}));
    saveAsAdministrator();
    closePage();

    for (const bool dark : {false, true}) {
        AppTheme::apply(dark, false);
        for (const char* locale : {"en", "ar"}) {
            Localization::instance().setLocale(QString::fromLatin1(locale));
            openPage(QSize(1280, 900));
            ASSERT_TRUE(TestEnv::waitUntil([this] { return tile()->preview()->isSettled(); }));
            page->scrollArea()->ensureWidgetVisible(page->storeInfo(), 0, 0);
            TestEnv::waitForAnimations(window.get());
            EXPECT_TRUE(Screenshots::save(window.get(), out, QStringLiteral("settings_logo"), dark,
                                          QString::fromLatin1(locale)));
            if (!dark) {
                // The report's first page as printed, its header with the logo and details.
                PrintableReport report;
                report.title = trKey("documents.store");
                const QString pdf = files.filePath(QStringLiteral("report.pdf"));
                ReportPrintService::setDialogOverride([pdf] { return std::optional<QString>(pdf); });
                EXPECT_TRUE(TestEnv::wait(ReportPrintService::printReport(window.get(), report)));
                ReportPrintService::setDialogOverride({});
                const QString kept =
                    QDir(out).filePath(QStringLiteral("report_logo_%1.pdf").arg(QLatin1String(locale)));
                QFile::remove(kept);
                QFile::copy(pdf, kept);
                runTool(QStringLiteral("pdftoppm"),
                        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"),
                         QStringLiteral("-singlefile"), QStringLiteral("-H"), QStringLiteral("260"), pdf,
                         QDir(out).filePath(QStringLiteral("report_logo_%1").arg(QLatin1String(locale)))});
            }
            closePage();
        }
    }
    Screenshots::restoreDefaults();
}

}  // namespace
