#include "core/theme/app_text_styles.h"

#include "core/theme/app_theme.h"

namespace {

QFont::Weight toQtWeight(int weight) {
    if (weight >= 850) return QFont::Black;
    if (weight >= 750) return QFont::ExtraBold;
    if (weight >= 650) return QFont::Bold;
    if (weight >= 550) return QFont::DemiBold;
    if (weight >= 450) return QFont::Medium;
    if (weight >= 350) return QFont::Normal;
    if (weight >= 250) return QFont::Light;
    return QFont::ExtraLight;
}

QFont makeFont(const QStringList& families, qreal pixelSize, int weight) {
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(qMax(1, qRound(pixelSize * AppTheme::textScale())));
    font.setWeight(toQtWeight(weight));
    // Full hinting makes Inter look uneven at small sizes.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

AppTextStyle style(QFont font, QRgb color, qreal lineHeight, qreal letterSpacing = 0) {
    if (letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return AppTextStyle{font, QColor::fromRgba(color), lineHeight};
}

}  // namespace

namespace AppFonts {

QStringList uiFamilies() { return {QStringLiteral("Inter"), QStringLiteral("Noto Sans Arabic")}; }

QStringList monoFamilies() { return {QStringLiteral("JetBrains Mono"), QStringLiteral("Noto Sans Arabic")}; }

QFont ui(qreal pixelSize, int weight) { return makeFont(uiFamilies(), pixelSize, weight); }

QFont mono(qreal pixelSize, int weight) { return makeFont(monoFamilies(), pixelSize, weight); }

qreal scale() { return AppTheme::textScale(); }

}  // namespace AppFonts

AppTextStyle AppTextStyle::atCurrentScale() const {
    const qreal now = AppFonts::scale();
    if (qFuzzyCompare(scale, now) || font.pixelSize() <= 0) return *this;
    AppTextStyle s = *this;
    s.font.setPixelSize(qMax(1, qRound(font.pixelSize() * now / scale)));
    s.scale = now;
    return s;
}

AppTextStyle AppTextStyle::withWeight(int weight) const {
    AppTextStyle s = *this;
    s.font.setWeight(toQtWeight(weight));
    return s;
}

AppTextStyle AppTextStyle::withSize(qreal pixelSize) const {
    AppTextStyle s = *this;
    s.font.setPixelSize(qMax(1, qRound(pixelSize * AppTheme::textScale())));
    s.scale = AppTheme::textScale();
    return s;
}

AppTextStyle AppTextStyle::withColor(const QColor& c) const {
    AppTextStyle s = *this;
    s.color = c;
    return s;
}

AppTextStyle AppTextStyle::withLineHeight(qreal factor) const {
    AppTextStyle s = *this;
    s.lineHeight = factor;
    return s;
}

AppTextStyle AppTextStyle::withLetterSpacing(qreal spacing) const {
    AppTextStyle s = *this;
    s.font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return s;
}

namespace AppTextStyles {

AppTextStyle caption() { return style(AppFonts::ui(11, 700), 0xFF434656, 1.45, 0.55); }
AppTextStyle bodySmall() { return style(AppFonts::ui(13, 400), 0xFF434656, 1.38); }
AppTextStyle body() { return style(AppFonts::ui(14, 400), 0xFF131B2E, 1.43); }
AppTextStyle title() { return style(AppFonts::ui(16, 600), 0xFF131B2E, 1.5); }
AppTextStyle headline() { return style(AppFonts::ui(20, 600), 0xFF131B2E, 1.4, -0.2); }
AppTextStyle largeTitle() { return style(AppFonts::ui(22, 600), 0xFF131B2E, 0); }
AppTextStyle button() { return style(AppFonts::ui(14, 600), 0xFFFFFFFF, 0); }
AppTextStyle mono() { return style(AppFonts::mono(13, 400), 0xFF131B2E, 1.54); }

}  // namespace AppTextStyles
