/*
 * Checks the theme layer from colour sets up to painted pixels. Colour roles feed the theme data,
 * which AppTheme installs in the application's palette and style sheet, and text styles,
 * decorations and cards take their colours from there. The active theme is shared by the whole
 * process, so a test that switches it uses a ThemeScope or applies the light theme again, and
 * later tests count on finding light. Painting is checked by drawing into images and reading
 * pixels back, while icons and assets are checked against the font and the image files themselves.
 */
#include "core/theme/app_theme.h"
#include "core/theme/app_assets.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/box_shadow.h"
#include "core/theme/material_icon_codepoints.h"
#include "core/theme/material_icons.h"
#include "core/widgets/app_card.h"
#include "core/widgets/kit_test_helpers.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontInfo>
#include <QPainter>
#include <QRawFont>

#include <cmath>

#include <gtest/gtest.h>

using namespace KitTest;

// The number of roles is pinned, so adding or removing one means changing the count here too. The
// sidebar background is a dark tone even in the light set.
TEST(AppThemeColors, SetsHoldTheirValuesAndTheSidebarStaysDark) {
    const AppThemeColors& light = AppThemeColors::light();
    const AppThemeColors& dark = AppThemeColors::dark();
    EXPECT_EQ(AppThemeColors::roles().size(), 57u);
    // rgba() packs a colour as 0xAARRGGBB, so the leading FF also asserts that the colour is fully
    // opaque.
    EXPECT_EQ(light.primary.rgba(), 0xFF0041C8u);
    EXPECT_EQ(dark.primary.rgba(), 0xFF6E9FFFu);
    EXPECT_EQ(light.sidebarBackground.rgba(), 0xFF283044u);
    EXPECT_EQ(dark.divider.rgba(), 0xFF1B2130u);
    // roles that share a value stay separate roles
    EXPECT_EQ(light.cardBorder, light.panelBorder);
    // Comparing addresses shows that the two roles are distinct fields, so one can get a new value
    // without moving the other.
    EXPECT_NE(&light.cardBorder, &light.panelBorder);
}

// At 0 and 1 the result must equal the end sets exactly, because operator== compares whole sets
// and a rounding slip at either end would show.
TEST(AppThemeColors, LerpMovesEveryRoleChannelByChannel) {
    const AppThemeColors& light = AppThemeColors::light();
    const AppThemeColors& dark = AppThemeColors::dark();
    EXPECT_EQ(light.lerp(dark, 0.0), light);
    EXPECT_EQ(light.lerp(dark, 1.0), dark);
    const AppThemeColors half = light.lerp(dark, 0.5);
    for (const auto& [name, role] : AppThemeColors::roles()) {
        // Each role is a pointer to a member, so the same entry picks the matching field out of
        // all three sets.
        const QColor a = light.*role, b = dark.*role, m = half.*role;
        // The int cast cuts the fraction off, so a channel halfway between 0 and 255 is expected
        // as 127, not 128.
        EXPECT_EQ(m.red(), int(a.red() + (b.red() - a.red()) * 0.5)) << name;
        EXPECT_EQ(m.blue(), int(a.blue() + (b.blue() - a.blue()) * 0.5)) << name;
    }
    // Alpha is interpolated like the colour channels: 127.5 is cut to 127 in all four.
    EXPECT_EQ(lerpColor(QColor(0, 0, 0, 0), QColor(255, 255, 255, 255), 0.5), QColor(127, 127, 127, 127));
}

TEST(AppTheme, ApplySwitchesRolesPaletteAndStyleSheet) {
    {
        // The braces bound the dark theme's life; the checks after them rely on the scope's end
        // having put the light theme back.
        ThemeScope dark(true);
        EXPECT_TRUE(AppTheme::isDark());
        EXPECT_EQ(AppTheme::colors(), AppThemeColors::dark());
        EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFF0B0E16u);
        EXPECT_TRUE(AppTheme::paletteIsDark(QApplication::palette()));
        // The sheet is compared with the one in the dark theme data, so palette, roles and style
        // sheet must all switch in one apply.
        EXPECT_EQ(qApp->styleSheet(), AppTheme::dark().styleSheet);
    }
    EXPECT_FALSE(AppTheme::isDark());
    EXPECT_EQ(AppTheme::colors(), AppThemeColors::light());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFFFAF8FFu);
    EXPECT_FALSE(AppTheme::paletteIsDark(QApplication::palette()));
    EXPECT_EQ(QApplication::font().families(), AppFonts::uiFamilies());
}

// Pins single values of the light and dark theme data without applying either, so the active theme
// plays no part.
TEST(AppTheme, ThemeSettingsFollowTheTable) {
    const AppThemeData& l = AppTheme::light();
    const AppThemeData& d = AppTheme::dark();
    EXPECT_EQ(l.card.fill.rgba(), 0xFFEAEDFFu);
    EXPECT_EQ(d.card.fill.rgba(), 0xFF171C29u);
    EXPECT_EQ(l.dialog.radius, 16);
    EXPECT_EQ(d.dialog.fill.rgba(), 0xFF1F2531u);
    EXPECT_EQ(d.popupMenu.radius, 10);
    EXPECT_EQ(l.popupMenu.radius, 12);
    // This is the light primary 0041C8 with alpha 0x66, which is 102 of 255 or 40 % opacity.
    EXPECT_EQ(l.focusHighlight.rgba(), 0x660041C8u);
    EXPECT_EQ(d.inputs.fill.rgba(), 0xFF131826u);
    EXPECT_EQ(l.inputs.focused.rgba(), 0xFF0041C8u);
    EXPECT_DOUBLE_EQ(l.inputs.focusedWidth, 1.5);
    EXPECT_EQ(d.scrollBars.thumb.rgba(), 0xFF2E3448u);
    EXPECT_EQ(d.buttons.filledText.rgba(), 0xFF05122Bu);
    EXPECT_EQ(l.buttons.minHeight, 44);
}

// The palettes are local and never installed, so the answer has to come from the argument and not
// from the application's current palette. Window colours near 0x20 and 0xF0 lie far to either side
// of the middle.
TEST(AppTheme, SystemModeIsReadFromThePaletteLightness) {
    QPalette darkPalette;
    darkPalette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
    QPalette lightPalette;
    lightPalette.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    EXPECT_TRUE(AppTheme::paletteIsDark(darkPalette));
    EXPECT_FALSE(AppTheme::paletteIsDark(lightPalette));
}

TEST(AppTheme, AnimatedSwitchCrossFadesVisibleWindowsFor200Ms) {
    Window window(QSize(400, 300));
    // the first theme of a run is installed without a transition
    AppTheme::apply(false, true);
    // This second call is the one that has to start a transition, from the light theme installed
    // just above.
    AppTheme::apply(true, true);
    // Finds the transition's overlay by its traits, as there is no handle to it: a direct child
    // that lets mouse events through and covers the whole window. children() also returns objects
    // that are not widgets, hence the null check after the cast.
    auto fade = [&] {
        for (QObject* child : window->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w && w->testAttribute(Qt::WA_TransparentForMouseEvents) && w->geometry() == window->rect()) return w;
        }
        return static_cast<QWidget*>(nullptr);
    };
    EXPECT_NE(fade(), nullptr);
    // The roles are already dark while the overlay is still there, so only the picture fades and
    // code reading colours never sees a mixture.
    EXPECT_EQ(AppTheme::colors(), AppThemeColors::dark());
    // The overlay has to disappear by itself; one left behind would keep covering the window.
    EXPECT_TRUE(TestEnv::waitUntil([&] { return fade() == nullptr; }));
    // No ThemeScope is used here, so the light theme is put back by hand, without a fade.
    AppTheme::apply(false, false);
}

TEST(AppTheme, ThemeChangeNotifiesOnceAndTextColoursFollowIt) {
    // The callback holds this counter by reference. It is declared before the context object and
    // so outlives it.
    int notified = 0;
    QObject context;
    AppTheme::onChange(&context, [&] { ++notified; });
    {
        ThemeScope dark(true);
        // The style carries a colour, which themedTextColor ties to a text role; resolve() then
        // gives that role's value in the theme active now, here the dark one.
        EXPECT_EQ(themedTextColor(AppTextStyles::body().color).resolve().rgba(), 0xFFD8DCE8u);
        EXPECT_EQ(themedTextColor(AppTextStyles::caption().color).resolve().rgba(), 0xFF9AA1B5u);
        // colours that are no text role stay fixed
        EXPECT_EQ(themedTextColor(AppTextStyles::button().color).resolve().rgba(), 0xFFFFFFFFu);
        // Half of 255 is 127.5, which becomes 128 here, unlike the interpolation of colour sets,
        // which cuts it to 127.
        EXPECT_EQ(ThemeColor(&AppThemeColors::primary, 0.5).resolve().alpha(), 128);
    }
    // One notification for entering the dark scope and one for leaving it; a theme change that
    // notified twice would give 4.
    EXPECT_EQ(notified, 2);
}

TEST(AppTextStyles, TypeScaleUsesInterWithAnArabicFallback) {
    struct Case {
        AppTextStyle style;
        int size;
        QFont::Weight weight;
        qreal lineHeight;
    };
    const Case cases[] = {
        {AppTextStyles::caption(), 11, QFont::Bold, 1.45},     {AppTextStyles::bodySmall(), 13, QFont::Normal, 1.38},
        {AppTextStyles::body(), 14, QFont::Normal, 1.43},      {AppTextStyles::title(), 16, QFont::DemiBold, 1.5},
        {AppTextStyles::headline(), 20, QFont::DemiBold, 1.4}, {AppTextStyles::largeTitle(), 22, QFont::DemiBold, 0},
        {AppTextStyles::button(), 14, QFont::DemiBold, 0},     {AppTextStyles::mono(), 13, QFont::Normal, 1.54}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.style.font.pixelSize(), c.size);
        EXPECT_EQ(c.style.font.weight(), c.weight);
        EXPECT_DOUBLE_EQ(c.style.lineHeight, c.lineHeight);
        EXPECT_TRUE(c.style.font.families().contains(QStringLiteral("Noto Sans Arabic")));
    }
    EXPECT_EQ(AppTextStyles::mono().font.families().first(), QStringLiteral("JetBrains Mono"));
    // families() only lists what was asked for, while QFontInfo reports the font really matched.
    // These two checks therefore fail when Inter or JetBrains Mono is not available to the
    // application, even if the styles name them correctly.
    EXPECT_EQ(QFontInfo(AppTextStyles::body().font).family(), QStringLiteral("Inter"));
    EXPECT_EQ(QFontInfo(AppTextStyles::mono().font).family(), QStringLiteral("JetBrains Mono"));
    // fonts keep letter spacing in 1/64 px
    EXPECT_NEAR(AppTextStyles::headline().font.letterSpacing(), -0.2, 1.0 / 64);
    // 0.55 px is 35.2 sixty-fourths; stored as 35/64 it reads back as 0.546875, which is within
    // the tolerance.
    EXPECT_NEAR(AppTextStyles::caption().font.letterSpacing(), 0.55, 1.0 / 64);
}

// A decoration built without a context widget keeps the light colours even though the dark theme
// is active for the whole test. Passing a context is what makes it follow the theme.
TEST(AppDecorations, StylesWithoutContextKeepTheLightValues) {
    ThemeScope dark(true);
    const BoxDecoration plain = AppDecorations::card();
    EXPECT_EQ(plain.fill.rgba(), 0xFFF2F3FFu);
    EXPECT_EQ(plain.border.rgba(), 0xFFC3C5D9u);
    EXPECT_EQ(plain.radius(), 12);
    EXPECT_TRUE(plain.shadows.isEmpty());

    QWidget context;
    AppDecorations::CardOptions options;
    options.context = &context;
    const BoxDecoration themed = AppDecorations::card(options);
    EXPECT_EQ(themed.fill.rgba(), 0xFF12151Fu);
    EXPECT_EQ(themed.border.rgba(), 0xFF1B2130u);

    const BoxDecoration elevated = AppDecorations::elevatedCard();
    EXPECT_EQ(elevated.fill.rgba(), 0xFFF2F3FFu);
    // An assertion that stops the test, because the next lines index the list and an empty one has
    // no first element.
    ASSERT_EQ(elevated.shadows.size(), 1);
    EXPECT_EQ(elevated.shadows[0].offset, QPointF(0, 2));
    EXPECT_EQ(elevated.shadows[0].blur, 6);

    EXPECT_EQ(AppDecorations::tagPill(Qt::red).fill.alpha(), 26);
    EXPECT_EQ(AppDecorations::tagPill(Qt::red).radius(), 9999);
    EXPECT_EQ(AppDecorations::iconBadge(Qt::red).radius(), 8);
    EXPECT_EQ(AppDecorations::glassPanel(&context).fill.alpha(), 140);
    EXPECT_EQ(AppDecorations::readOnlyValueBox(&context).radius(), 8);
}

TEST(AppDecorations, InputStylesDifferInDensityPaddingAndRadius) {
    const InputDecoration input = AppDecorations::inputField(nullptr, QStringLiteral("Name"));
    EXPECT_TRUE(input.dense);
    EXPECT_EQ(input.contentPadding, QMargins(12, 10, 12, 10));
    EXPECT_EQ(input.enabledBorder.radius, 6);
    EXPECT_EQ(input.enabledBorder.color.rgba(), 0xFF737688u);
    EXPECT_DOUBLE_EQ(input.focusedBorder.width, 1.5);
    const InputDecoration search = AppDecorations::searchField(QStringLiteral("Search"));
    EXPECT_FALSE(search.dense);
    // QMargins takes left, top, right and bottom, so the two styles differ only in their side
    // padding, 16 against 12.
    EXPECT_EQ(search.contentPadding, QMargins(16, 10, 16, 10));
    EXPECT_EQ(search.enabledBorder.radius, 12);
    EXPECT_EQ(search.enabledBorder.color.rgba(), 0xFFC3C5D9u);
    EXPECT_EQ(search.hint, QStringLiteral("Search"));
}

TEST(AppDecorations, ShadowsArePaintedAroundTheBox) {
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    BoxDecoration d;
    // White on a white image: a darker pixel can only come from the shadow.
    d.fill = Qt::white;
    d.radii = CornerRadii::all(8);
    d.shadows = {BoxShadow{QColor(0, 0, 0, 200), QPointF(0, 6), 8}};
    // The box covers y 20 to 70 and its shadow, moved down by 6, reaches y 76 before blurring.
    // Pixel (50, 74) thus lies below the box but within the shadow, (50, 40) is covered by the
    // fill, and (2, 2) is beyond the blur's reach.
    paintBoxDecoration(painter, QRectF(20, 20, 60, 50), d);
    painter.end();
    EXPECT_LT(qGray(image.pixel(50, 74)), 250);  // under the box
    EXPECT_EQ(image.pixel(50, 40), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255));
}

// A card as large as a window: its shadow is drawn pixel for pixel as the whole shadow's
// image would draw it, while what is kept of it is a small part of that image.
TEST(AppDecorations, ALargeBoxsShadowIsTheWholeShadowKeptSmall) {
    struct Case {
        QRectF box;
        CornerRadii radii;
        BoxShadow shadow;
    };
    // The cases cover equal corners, four different corners with one of them square, and a
    // fractional width whose radius of 32 is half the height, leaving no straight part on the left
    // and right sides.
    const Case cases[] = {
        {QRectF(40, 40, 900, 600), CornerRadii::all(16), BoxShadow{QColor(0, 0, 0, 90), QPointF(0, 4), 16}},
        {QRectF(30, 50, 700, 90), CornerRadii{4, 12, 0, 20}, BoxShadow{QColor(20, 40, 200, 200), QPointF(3, -2), 9}},
        {QRectF(30, 30, 500.5, 64), CornerRadii::all(32), BoxShadow{QColor(0, 0, 0, 255), QPointF(0, 0), 4}},
    };
    for (const Case& c : cases) {
        // The cache outlives a single painting and may hold earlier shadows, so only its growth is
        // measured.
        const qsizetype before = boxShadowCacheBytes();
        QImage painted(1000, 720, QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // pixels are read.
            QPainter painter(&painted);
            paintBoxShadow(painter, c.box, c.radii, c.shadow);
        }
        qsizetype shadowBytes = 0;
        QImage whole(painted.size(), painted.format());
        whole.fill(Qt::transparent);
        {
            QPainter painter(&whole);
            const QImage shadow = renderBoxShadow(c.box.size(), c.radii, c.shadow, 1.0);
            shadowBytes = shadow.sizeInBytes();
            // The whole shadow's image is larger than the box by the same margin on each side. The
            // width is rounded up first because an image has whole pixels: a box of 500.5 counts
            // as 501.
            const qreal margin = (shadow.width() - std::ceil(c.box.width())) / 2.0;
            painter.drawImage(c.box.topLeft() + c.shadow.offset - QPointF(margin, margin), shadow);
        }
        int differing = 0;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x)
                if (painted.pixel(x, y) != whole.pixel(x, y)) ++differing;
        // No tolerance is allowed: a seam or a shift of a single pixel in the shadow put together
        // from its kept part would count.
        EXPECT_EQ(differing, 0) << c.box.width() << "x" << c.box.height();
        EXPECT_LT(boxShadowCacheBytes() - before, shadowBytes / 3) << c.box.width() << "x" << c.box.height();
    }
}

TEST(AppCard, OutlinesItselfInPrimaryWhileHovered) {
    AppCard card(new QWidget);
    EXPECT_EQ(card.decoration().border, AppTheme::colors().cardBorder);
    EXPECT_EQ(card.decoration().fill, AppTheme::colors().surface);
    EXPECT_EQ(card.decoration().radius(), 8);
    // The events are sent by hand, so no real pointer is needed, and sendEvent returns only after
    // the card has handled them, which lets the next line check the result.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&card, &enter);
    EXPECT_TRUE(card.isHovered());
    EXPECT_EQ(card.decoration().border, AppTheme::colors().primary);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&card, &leave);
    EXPECT_EQ(card.decoration().border, AppTheme::colors().cardBorder);
}

// Style suffixes resolve to a glyph of the one font: close_rounded gives plain close, and the
// outlined names share a codepoint with the name beside them. An unknown name gives 0 and an empty
// glyph instead of failing.
TEST(MaterialIcons, NamesMapToGlyphsTheFontHas) {
    EXPECT_EQ(MaterialIcons::codepoint(QStringLiteral("close")), 0xe5cdu);
    EXPECT_EQ(MaterialIcons::codepoint(QStringLiteral("delete_outlined")),
              MaterialIcons::codepoint(QStringLiteral("delete_outline")));
    EXPECT_EQ(MaterialIcons::codepoint(QStringLiteral("inventory_2_outlined")),
              MaterialIcons::codepoint(QStringLiteral("inventory_2")));
    EXPECT_EQ(MaterialIcons::codepoint(QStringLiteral("close_rounded")), 0xe5cdu);
    EXPECT_EQ(MaterialIcons::codepoint(QStringLiteral("no_such_icon")), 0u);
    EXPECT_TRUE(MaterialIcons::glyph(QStringLiteral("no_such_icon")).isEmpty());

    const QRawFont raw = QRawFont::fromFont(MaterialIcons::font(24));
    // Qt may substitute another font when the wanted one is not there, so the family is confirmed
    // before its glyphs are counted.
    ASSERT_EQ(raw.familyName(), QStringLiteral("Material Icons"));
    // Counted first and compared once, so a wrong font gives one failure with a number instead of
    // one per icon.
    int missing = 0;
    for (std::size_t i = 0; i < MaterialIconCodepoints::kCount; ++i)
        missing += raw.supportsCharacter(MaterialIconCodepoints::kEntries[i].codepoint) ? 0 : 1;
    EXPECT_EQ(missing, 0);
}

TEST(AppAssets, EveryNamedAssetShipsAndDraws) {
    for (const char* path :
         {AppAssets::logo, AppAssets::dashboardIcon, AppAssets::productIcon, AppAssets::categoryIcon,
          AppAssets::supplierIcon, AppAssets::stockReceiptsIcon, AppAssets::posIcon, AppAssets::saleHistoryIcon,
          AppAssets::stockAdjustmentIcon, AppAssets::reportIcon, AppAssets::settingsIcon}) {
        const QString asset = QString::fromLatin1(path);
        EXPECT_TRUE(AppAssets::exists(asset)) << path;
        const QImage image = AppAssets::pixmap(asset, QSize(24, 24), QColor(Qt::red)).toImage();
        // Stops before the pixel loops, since an image that failed to load has no pixels to judge.
        ASSERT_FALSE(image.isNull()) << path;
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        // An asset can load and still draw nothing; more than 20 visible pixels out of the
        // requested 24 by 24 rule out a blank one.
        EXPECT_GT(painted, 20) << path;
        // a tint recolours the drawing, keeping its shape
        int offTint = 0;
        // Only fully opaque pixels are compared, with the tint's red of 255. The condition is a
        // bool and adds 0 or 1.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                offTint += qAlpha(image.pixel(x, y)) == 255 && qRed(image.pixel(x, y)) != 255;
        EXPECT_EQ(offTint, 0) << path;
    }
}
