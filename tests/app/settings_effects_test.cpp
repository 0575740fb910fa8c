// Settings saved on the settings page change what the other pages show, while they are open.
#include "app/my_app.h"
#include "app/startup.h"
#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/navigation/home_cubit.h"
#include "core/networking/backend_session_store.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_animation.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "features/dashboard/presentation/screens/dashboard_screen.h"
#include "features/home/presentation/screens/home_screen.h"
#include "features/pos/presentation/screens/pos_screen.h"
#include "features/pos/presentation/widgets/product_grid.h"
#include "features/reports/presentation/screens/reports_screen.h"
#include "features/reports/presentation/screens/sales_report_screen.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "offline_start.h"
#include "support/test_env.h"

#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace {

// Every label text under a page, painted labels included.
QStringList textsOf(const QWidget* page) {
    QStringList texts;
    for (const QLabel* label : page->findChildren<QLabel*>()) texts << label->text();
    for (const AppLabel* label : page->findChildren<AppLabel*>()) texts << label->text();
    return texts;
}

bool shows(const QWidget* page, const QString& text) {
    for (const QString& shown : textsOf(page))
        if (shown.contains(text)) return true;
    return false;
}

class SettingsEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("LOCALAPPDATA", QFile::encodeName(base.path()));
        QFile::remove(BackendSessionStore::defaultPath());
        root = qobject_cast<MyApp*>(startOffline()->centralWidget());
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(TestEnv::waitUntil([&] { return root->findChild<HomeScreen*>() != nullptr; }));
        ASSERT_TRUE(TestEnv::waitUntil(
            [&] { return root->settingsCubit()->loadStatus() == SettingsCubit::LoadStatus::loaded; }));
    }
    void TearDown() override {
        Localization::instance().setLocale(QStringLiteral("en"));
        delete Startup::mainWindow();
    }

    QTemporaryDir base;
    MyApp* root = nullptr;
};

TEST_F(SettingsEffectsTest, AChosenCurrencyShowsAtOnceOnThePointOfSaleTheDashboardAndAReport) {
    auto* pos = new pos::PosScreen();
    auto* dashboard = new dashboard::DashboardScreen(std::make_shared<HomeCubit>());
    auto* reports = new reports::ReportsScreen();
    auto* salesReport = reports->findChild<reports::SalesReportScreen*>();
    ASSERT_NE(salesReport, nullptr);
    const std::unique_ptr<QWidget> pages[] = {std::unique_ptr<QWidget>(pos), std::unique_ptr<QWidget>(dashboard),
                                              std::unique_ptr<QWidget>(reports)};
    ASSERT_TRUE(TestEnv::waitUntil([&] { return shows(pos, QStringLiteral("E£ 0.00")); }));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return shows(dashboard, QStringLiteral("E£")); }));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return shows(salesReport, QStringLiteral("E£ 0.00")); }));

    SettingsCubit& settings = *root->settingsCubit();
    settings.updateCurrencyTax(settings.state().settings.currencyTax.copyWith(
        {.currency = QStringLiteral("SAR"), .currencySymbol = QStringLiteral("ر.س"), .decimalPrecision = 3}));
    TestEnv::wait(settings.save());

    // Before the number in English, kept there by a left-to-right mark. Replaced parts go
    // with the next turn of the event loop.
    const QString english = QStringLiteral("ر.س") + QChar(0x200E) + QStringLiteral(" 0.000");
    const QString arabic = QStringLiteral("0.000 ر.س");
    for (const auto& page : pages)
        EXPECT_TRUE(TestEnv::waitUntil([&] { return !shows(page.get(), QStringLiteral("E£")); }))
            << page->metaObject()->className()
            << textsOf(page.get()).filter(QStringLiteral("E£")).join(u'|').toStdString();
    EXPECT_TRUE(shows(pos, english)) << textsOf(pos).join(u'|').toStdString();
    EXPECT_TRUE(shows(dashboard, QStringLiteral("ر.س") + QChar(0x200E) + QStringLiteral(" 0")));
    EXPECT_TRUE(shows(salesReport, english)) << textsOf(salesReport).join(u'|').toStdString();

    // After the number in Arabic, in its digits.
    Localization::instance().setLocale(QStringLiteral("ar"));
    settings.updateCurrencyTax(settings.state().settings.currencyTax.copyWith({.decimalPrecision = 2}));
    TestEnv::wait(settings.save());
    settings.updateCurrencyTax(settings.state().settings.currencyTax.copyWith({.decimalPrecision = 3}));
    TestEnv::wait(settings.save());
    salesReport = reports->findChild<reports::SalesReportScreen*>();
    EXPECT_TRUE(TestEnv::waitUntil([&] { return shows(pos, arabic) && shows(salesReport, arabic); }))
        << textsOf(pos).join(u'|').toStdString() << textsOf(salesReport).join(u'|').toStdString();
    EXPECT_TRUE(shows(dashboard, QStringLiteral(" ر.س")));
}

}  // namespace

namespace {

TEST_F(SettingsEffectsTest, AChosenDateFormatShowsAtOnceOnTheDashboard) {
    const std::unique_ptr<QWidget> dashboard(new dashboard::DashboardScreen(std::make_shared<HomeCubit>()));
    const QDate today = QDate::currentDate();
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        return shows(dashboard.get(), today.toString(QStringLiteral("dd/MM/yyyy")));
    })) << textsOf(dashboard.get()).join(u'|').toStdString();

    SettingsCubit& settings = *root->settingsCubit();
    settings.updateGeneral(settings.state().settings.general.copyWith({.dateFormat = QStringLiteral("YYYY-MM-DD")}));
    TestEnv::wait(settings.save());
    EXPECT_TRUE(TestEnv::waitUntil([&] {
        return shows(dashboard.get(), today.toString(QStringLiteral("yyyy-MM-dd")));
    })) << textsOf(dashboard.get()).join(u'|').toStdString();
    EXPECT_FALSE(shows(dashboard.get(), today.toString(QStringLiteral("dd/MM/yyyy"))));

    settings.updateGeneral(settings.state().settings.general.copyWith({.dateFormat = QStringLiteral("DD/MM/YYYY")}));
    TestEnv::wait(settings.save());
}

}  // namespace

namespace {

TEST_F(SettingsEffectsTest, DensityTextSizeAndMotionApplyAtOnceToOpenWidgets) {
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* button = new AppButton(AppButton::Variant::primary, QStringLiteral("Save"));
    auto* field = new AppInputField([] { return AppDecorations::inputField(); });
    auto* label = new AppLabel(QStringLiteral("Total"), AppTextStyles::body());
    auto* plain = new QLabel(QStringLiteral("Title"));
    plain->setFont(AppFonts::ui(20));
    auto* loading = new AppAnimation(AppAnimation::Kind::loading);
    for (QWidget* w : std::initializer_list<QWidget*>{button, field, label, plain, loading}) column->addWidget(w);
    page.show();
    ASSERT_TRUE(loading->isRunning());
    const int buttonHeight = button->sizeHint().height();
    const int fieldHeight = field->sizeHint().height();
    ASSERT_EQ(label->textStyle().font.pixelSize(), 14);

    SettingsCubit& settings = *root->settingsCubit();
    const AppearanceSettings comfortable = settings.state().settings.appearance;
    settings.updateAppearance(comfortable.copyWith({.compactDensity = true}));
    EXPECT_LT(button->sizeHint().height(), buttonHeight);
    EXPECT_LT(field->sizeHint().height(), fieldHeight);
    EXPECT_EQ(label->textStyle().font.pixelSize(), 14);

    settings.updateAppearance(comfortable.copyWith({.compactDensity = true, .largeText = true}));
    EXPECT_EQ(label->textStyle().font.pixelSize(), 16);
    EXPECT_EQ(plain->font().pixelSize(), 23);
    EXPECT_EQ(AppFonts::ui(14).pixelSize(), 16);
    EXPECT_TRUE(loading->isRunning());
    // A theme switch sets a new style sheet, which must not bring back the old sizes.
    const bool dark = AppTheme::isDark();
    AppTheme::apply(!dark, false);
    AppTheme::apply(dark, false);
    EXPECT_EQ(plain->font().pixelSize(), 23);
    EXPECT_EQ(label->textStyle().font.pixelSize(), 16);

    settings.updateAppearance(
        comfortable.copyWith({.compactDensity = true, .animationsEnabled = false, .largeText = true}));
    EXPECT_FALSE(loading->isRunning());
    QVariantAnimation fade;
    fade.setStartValue(0.0);
    fade.setEndValue(1.0);
    fade.setDuration(60000);
    bool finished = false;
    QObject::connect(&fade, &QAbstractAnimation::finished, [&] { finished = true; });
    AppMotion::start(&fade);
    EXPECT_TRUE(finished);
    EXPECT_EQ(fade.state(), QAbstractAnimation::Stopped);
    EXPECT_DOUBLE_EQ(fade.currentValue().toDouble(), 1.0);

    settings.updateAppearance(comfortable);
    EXPECT_EQ(button->sizeHint().height(), buttonHeight);
    EXPECT_EQ(field->sizeHint().height(), fieldHeight);
    EXPECT_EQ(label->textStyle().font.pixelSize(), 14);
    EXPECT_EQ(plain->font().pixelSize(), 20);
    EXPECT_TRUE(loading->isRunning());
    finished = false;
    AppMotion::start(&fade);
    EXPECT_EQ(fade.state(), QAbstractAnimation::Running);
    EXPECT_FALSE(finished);
}

}  // namespace

namespace {

// The counter's tiles paint their own text: a larger text size makes them taller at once.
TEST_F(SettingsEffectsTest, LargeTextReachesTheCountersTilesAtOnce) {
    pos::PosProductListModel model;
    pos::ProductTileView tiles(&model);
    tiles.resize(900, 600);
    tiles.show();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return tiles.gridSize().height() > 0; }));
    const int height = tiles.gridSize().height();

    SettingsCubit& settings = *root->settingsCubit();
    const AppearanceSettings normal = settings.state().settings.appearance;
    settings.updateAppearance(normal.copyWith({.largeText = true}));
    EXPECT_TRUE(TestEnv::waitUntil([&] { return tiles.gridSize().height() > height; })) << tiles.gridSize().height();
    EXPECT_GT(pos::ProductCard::tileHeight(tiles.font()), height - 10);

    settings.updateAppearance(normal);
    EXPECT_TRUE(TestEnv::waitUntil([&] { return tiles.gridSize().height() == height; })) << tiles.gridSize().height();
}

}  // namespace
