#include "core/theme/app_theme.h"

#include "core/theme/combo_popup_fit.h"

#include "core/theme/app_text_styles.h"
#include "core/theme/material_icons.h"
#include "core/utils/ui_thread.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace {

AppAppearance g_appearance;

QString css(const QColor& c) {
    if (c.alpha() == 255) return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

// Qt's own widgets: what the shared components do not draw themselves.
QString buildStyleSheet(const AppThemeData& t) {
    const AppThemeColors& c = t.colors;
    const QColor disabledText = withOpacity(c.onSurface, 0.38);
    const QColor hover = withOpacity(c.onSurface, 0.06);
    const QColor filledHover = lerpColor(t.buttons.filledFill, t.buttons.filledText, 0.08);
    const QColor filledPressed = lerpColor(t.buttons.filledFill, t.buttons.filledText, 0.12);
    const QString arrow = MaterialIcons::pngFile(QStringLiteral("expand_more"), c.onSurfaceVariant, 20);

    QString s;
    s += QStringLiteral(
             "QToolTip { background-color: %1; color: %2; border: none; border-radius: 4px; padding: 4px 8px; }\n")
             .arg(css(t.dark ? c.surfaceContainerHighest : withOpacity(c.onSurface, 0.92)),
                  css(t.dark ? c.onSurface : c.surface));
    s += QStringLiteral("QMenu { background-color: %1; border: 1px solid %2; border-radius: %3px; padding: 6px 0px; }\n"
                        "QMenu::item { padding: %8px 24px %8px 16px; color: %4; background: transparent; }\n"
                        "QMenu::item:selected { background-color: %5; }\n"
                        "QMenu::item:disabled { color: %6; }\n"
                        "QMenu::separator { height: 1px; background: %7; margin: 4px 0px; }\n")
             .arg(css(t.popupMenu.fill), css(t.popupMenu.border), QString::number(t.popupMenu.radius), css(c.onSurface),
                  css(hover), css(disabledText), css(t.divider), QString::number(AppTheme::dense(8)));
    const QString inputs = QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit, QComboBox");
    s += QStringLiteral(
             "%1 { background-color: %2; color: %3; border: 1px solid %4; border-radius: %5px; padding: %8px 11px;"
             " selection-background-color: %6; selection-color: %7; }\n")
             .arg(inputs, css(t.inputs.fill), css(c.onSurface), css(t.inputs.border), QString::number(t.inputs.radius),
                  css(c.primary), css(c.onPrimary), QString::number(AppTheme::dense(9)));
    // The focused border is a pixel wider, so the padding gives that pixel back.
    s += QStringLiteral("QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus"
                        " { border: 2px solid %1; padding: %2px 10px; }\n")
             .arg(css(t.inputs.focused), QString::number(AppTheme::dense(9) - 1));
    s += QStringLiteral("QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QComboBox:disabled"
                        " { border-color: %1; color: %2; }\n")
             .arg(css(t.inputs.disabled), css(disabledText));
    s += QStringLiteral("QComboBox::drop-down { border: none; width: 28px; subcontrol-origin: padding; }\n"
                        "QComboBox::down-arrow { image: url(%1); width: 20px; height: 20px; }\n"
                        "QComboBox QAbstractItemView { background-color: %2; color: %3; border: 1px solid %4;"
                        " selection-background-color: %5; selection-color: %3; outline: none; }\n")
             .arg(arrow, css(t.popupMenu.fill), css(c.onSurface), css(t.popupMenu.border),
                  css(withOpacity(c.primary, 0.12)));
    s += QStringLiteral("QPushButton { background-color: %1; color: %2; border: none; border-radius: %3px;"
                        " min-height: %4px; padding: 0px %5px; font-weight: 600; font-size: %10px; }\n"
                        "QPushButton:hover { background-color: %6; }\n"
                        "QPushButton:pressed { background-color: %7; }\n"
                        "QPushButton:disabled { background-color: %8; color: %9; }\n")
             .arg(css(t.buttons.filledFill), css(t.buttons.filledText), QString::number(t.buttons.radius),
                  QString::number(t.buttons.minHeight), QString::number(t.buttons.horizontalPadding), css(filledHover),
                  css(filledPressed), css(withOpacity(c.onSurface, 0.12)), css(disabledText))
             .arg(AppFonts::ui(14).pixelSize());
    s +=
        QStringLiteral(
            "QPushButton[variant=\"outlined\"] { background-color: transparent; color: %1; border: 1px solid %2;"
            " min-height: %3px; }\n"
            "QPushButton[variant=\"outlined\"]:hover { background-color: %4; }\n"
            "QPushButton[variant=\"outlined\"]:disabled { border-color: %5; color: %6; }\n"
            "QPushButton[variant=\"text\"] { background-color: transparent; color: %7; border: none; padding: 0px 12px; }\n"
            "QPushButton[variant=\"text\"]:hover { background-color: %8; }\n")
            .arg(css(t.buttons.outlinedText), css(t.buttons.outlinedBorder), QString::number(t.buttons.minHeight - 2),
                 css(hover), css(withOpacity(c.onSurface, 0.12)), css(disabledText), css(c.primary),
                 css(withOpacity(c.primary, 0.08)));
    for (const char* orientation : {"vertical", "horizontal"}) {
        const bool vertical = QLatin1String(orientation) == QLatin1String("vertical");
        s +=
            QStringLiteral(
                "QScrollBar:%1 { background: transparent; %2: %3px; margin: 0px; border: none; }\n"
                "QScrollBar::handle:%1 { background: %4; border-radius: %5px; %6: 32px; }\n"
                "QScrollBar::add-line:%1, QScrollBar::sub-line:%1 { width: 0px; height: 0px; border: none; background: none; }\n"
                "QScrollBar::add-page:%1, QScrollBar::sub-page:%1 { background: none; }\n")
                .arg(QLatin1String(orientation), vertical ? QStringLiteral("width") : QStringLiteral("height"),
                     QString::number(t.scrollBars.thickness), css(t.scrollBars.thumb),
                     QString::number(qMin(t.scrollBars.radius, t.scrollBars.thickness / 2)),
                     vertical ? QStringLiteral("min-height") : QStringLiteral("min-width"));
    }
    s += QStringLiteral(
             "QHeaderView::section { background-color: %1; color: %2; border: none; border-bottom: 1px solid %3;"
             " padding: %8px 12px; font-weight: 600; }\n"
             "QTableView, QTreeView, QListView { background-color: %4; color: %5; gridline-color: %3;"
             " selection-background-color: %6; selection-color: %5; outline: none; }\n"
             "QTableView::item:hover, QTreeView::item:hover, QListView::item:hover { background-color: %7; }\n")
             .arg(css(c.tableHeading), css(c.onSurfaceVariant), css(t.divider), css(c.surface), css(c.onSurface),
                  css(withOpacity(c.primary, 0.12)), css(c.tableRowHover), QString::number(AppTheme::dense(8)));
    return s;
}

QPalette buildPalette(const AppThemeData& t) {
    const AppThemeColors& c = t.colors;
    QPalette p;
    p.setColor(QPalette::Window, t.pageBackground);
    p.setColor(QPalette::WindowText, t.textColor);
    p.setColor(QPalette::Base, c.surface);
    p.setColor(QPalette::AlternateBase, c.surfaceContainerLow);
    p.setColor(QPalette::Text, t.textColor);
    p.setColor(QPalette::Button, c.surfaceContainerLow);
    p.setColor(QPalette::ButtonText, t.textColor);
    p.setColor(QPalette::BrightText, c.onPrimary);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, c.onPrimary);
    p.setColor(QPalette::Link, c.primary);
    p.setColor(QPalette::LinkVisited, c.primaryDark);
    p.setColor(QPalette::PlaceholderText, t.inputs.labelAndHint);
    p.setColor(QPalette::ToolTipBase, t.dark ? c.surfaceContainerHighest : c.onSurface);
    p.setColor(QPalette::ToolTipText, t.dark ? c.onSurface : c.surface);
    p.setColor(QPalette::Light, c.surfaceContainerLowest);
    p.setColor(QPalette::Midlight, c.surfaceContainer);
    p.setColor(QPalette::Mid, c.outlineVariant);
    p.setColor(QPalette::Dark, c.outline);
    p.setColor(QPalette::Shadow, Qt::black);
    const QColor disabled = withOpacity(t.textColor, 0.38);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Highlight, withOpacity(c.onSurface, 0.12));
    return p;
}

AppThemeData build(bool dark) {
    AppThemeData t;
    t.dark = dark;
    t.colors = dark ? AppThemeColors::dark() : AppThemeColors::light();
    const AppThemeColors& c = t.colors;
    t.seed = c.primary;
    t.pageBackground = QColor::fromRgba(dark ? 0xFF0B0E16 : 0xFFFAF8FF);
    t.focusHighlight = QColor::fromRgba(dark ? 0x556E9FFF : 0x660041C8);
    t.textColor = QColor::fromRgba(dark ? 0xFFD8DCE8 : 0xFF131B2E);
    t.card = {QColor::fromRgba(dark ? 0xFF171C29 : 0xFFEAEDFF), QColor::fromRgba(dark ? 0xFF232A3B : 0xFFE2E8F0),
              Qt::transparent, 12, 0};
    t.dialog = {QColor::fromRgba(dark ? 0xFF1F2531 : 0xFFFFFFFF), QColor::fromRgba(dark ? 0xFF232A3B : 0xFFE2E8F0),
                dark ? QColor(Qt::black) : QColor(0, 0, 0, 66), 16, 8};
    t.dialogTitle = QColor::fromRgba(dark ? 0xFFD8DCE8 : 0xFF131B2E);
    t.dialogContent = QColor::fromRgba(dark ? 0xFF9AA1B5 : 0xFF434656);
    t.popupMenu = {QColor::fromRgba(dark ? 0xFF232937 : 0xFFFFFFFF), QColor::fromRgba(dark ? 0xFF232A3B : 0xFFE2E8F0),
                   QColor(0, 0, 0, dark ? 90 : 40), dark ? 10 : 12, 6};
    t.divider = QColor::fromRgba(dark ? 0xFF1B2130 : 0xFFEDEFF7);
    t.inputs.fill = QColor::fromRgba(dark ? 0xFF131826 : 0xFFFFFFFF);
    t.inputs.labelAndHint = QColor::fromRgba(dark ? 0xFF9AA1B5 : 0xFF434656);
    t.inputs.border = QColor::fromRgba(dark ? 0xFF2E3448 : 0xFFC3C5D9);
    t.inputs.focused = QColor::fromRgba(dark ? 0xFF6E9FFF : 0xFF0041C8);
    t.inputs.disabled = QColor::fromRgba(dark ? 0xFF1B2130 : 0xFFC3C5D9);
    t.inputs.error = QColor::fromRgba(dark ? 0xFFFF9C93 : 0xFFBA1A1A);
    t.scrollBars.thumb = QColor::fromRgba(dark ? 0xFF2E3448 : 0xFFC3C5D9);
    t.buttons.filledFill = QColor::fromRgba(dark ? 0xFF6E9FFF : 0xFF0041C8);
    t.buttons.filledText = QColor::fromRgba(dark ? 0xFF05122B : 0xFFFFFFFF);
    t.buttons.outlinedBorder = QColor::fromRgba(dark ? 0xFF4A5268 : 0xFF737688);
    t.buttons.outlinedText = QColor::fromRgba(dark ? 0xFFD8DCE8 : 0xFF131B2E);
    t.buttons.minHeight = AppTheme::dense(t.buttons.minHeight);
    t.buttons.horizontalPadding = AppTheme::dense(t.buttons.horizontalPadding);
    t.palette = buildPalette(t);
    t.styleSheet = buildStyleSheet(t);
    return t;
}

// Fusion everywhere, so both themes look the same on every platform; tooltips after
// half a second, as the components promise.
class AppStyle : public QProxyStyle {
public:
    AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        switch (hint) {
        case SH_ToolTip_WakeUpDelay: return 500;
        case SH_ToolTip_FallAsleepDelay: return 2000;
        case SH_EtchDisabledText:
        case SH_DitherDisabledText:
        // A drop-down opens as a list under (or over) its field, never as a menu laid over
        // the field around the current choice.
        case SH_ComboBox_Popup: return 0;
        default: return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    }
};

// A still image of the window before the switch, faded out above the new look.
class CrossFade : public QWidget {
public:
    CrossFade(QWidget* window, QPixmap before) : QWidget(window), before_(std::move(before)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(window->rect());
        auto* animation = new QVariantAnimation(this);
        animation->setStartValue(1.0);
        animation->setEndValue(0.0);
        animation->setDuration(AppTheme::transitionMs());
        QObject::connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            opacity_ = v.toReal();
            update();
        });
        QObject::connect(animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
        show();
        raise();
        animation->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setOpacity(opacity_);
        painter.drawPixmap(rect(), before_);
    }

private:
    QPixmap before_;
    qreal opacity_ = 1.0;
};

const AppThemeData* g_current = nullptr;

// Rebuilt in place when the density or the text size changes, so references stay valid.
AppThemeData& stored(bool dark) {
    static AppThemeData themes[2] = {build(false), build(true)};
    return themes[dark ? 1 : 0];
}

// Fonts set on a widget itself keep their size relative to the text scale.
void rescaleOwnFonts(qreal ratio) {
    const auto widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        if (!widget->testAttribute(Qt::WA_SetFont)) continue;
        QFont font = widget->font();
        if (!(font.resolveMask() & QFont::SizeResolved) || font.pixelSize() <= 0) continue;
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * ratio)));
        widget->setFont(font);
        // The style sheet keeps the font a widget had when first polished and puts it back
        // at the next style sheet (a theme switch); it must keep the new size instead.
        static const char* const kStyleSheetFont = "_q_styleSheetWidgetFont";
        if (widget->property(kStyleSheetFont).isValid()) widget->setProperty(kStyleSheetFont, font);
    }
}
std::optional<QPalette> g_systemPalette;

void captureSystemPalette() {
    if (!g_systemPalette) g_systemPalette = QGuiApplication::palette();
}

}  // namespace

AppThemeData buildAppLightTheme() { return build(false); }
AppThemeData buildAppDarkTheme() { return build(true); }

const AppThemeData& AppTheme::light() {
    AMBREL_ASSERT_UI_THREAD("AppTheme::light");
    return stored(false);
}

const AppThemeData& AppTheme::dark() {
    AMBREL_ASSERT_UI_THREAD("AppTheme::dark");
    return stored(true);
}

const AppAppearance& AppTheme::appearance() {
    AMBREL_ASSERT_UI_THREAD("AppTheme::appearance");
    return g_appearance;
}

int AppTheme::dense(int comfortable) {
    AMBREL_ASSERT_UI_THREAD("AppTheme::dense");
    return g_appearance.compact ? qRound(comfortable * 0.75) : comfortable;
}

qreal AppTheme::textScale() {
    AMBREL_ASSERT_UI_THREAD("AppTheme::textScale");
    return g_appearance.largeText ? 1.15 : 1.0;
}

bool AppTheme::motion() {
    AMBREL_ASSERT_UI_THREAD("AppTheme::motion");
    return g_appearance.animations;
}

void AppTheme::setAppearance(const AppAppearance& appearance) {
    AMBREL_ASSERT_UI_THREAD("AppTheme::setAppearance");
    if (appearance == g_appearance) return;
    const qreal before = textScale();
    g_appearance = appearance;
    stored(false) = build(false);
    stored(true) = build(true);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || !g_current) return;
    QApplication::setFont(AppFonts::ui(14));
    app->setStyleSheet(g_current->styleSheet);
    if (textScale() != before) rescaleOwnFonts(textScale() / before);
    const auto widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        widget->updateGeometry();
        widget->update();
    }
    Q_EMIT notifier()->themeChanged(g_current->dark);
}

const AppThemeData& AppTheme::current() {
    AMBREL_ASSERT_UI_THREAD("AppTheme::current");
    return g_current ? *g_current : light();
}

const AppThemeColors& AppTheme::colors() { return current().colors; }

bool AppTheme::isDark() { return current().dark; }

void AppTheme::apply(bool dark, bool animated) {
    AMBREL_ASSERT_UI_THREAD("AppTheme::apply");
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    const AppThemeData& next = dark ? AppTheme::dark() : AppTheme::light();
    const bool first = g_current == nullptr;
    if (!first && g_current == &next) return;
    captureSystemPalette();
    if (first) {
        QApplication::setStyle(new AppStyle);
        ComboPopupFit::install();
        // The rolling open of a drop-down can stop part way, leaving it cut short.
        QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
    }

    if (animated && motion() && !first) {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            if (!window->isVisible() || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
                continue;
            new CrossFade(window, window->grab());
        }
    }

    g_current = &next;
    QApplication::setFont(AppFonts::ui(14));
    QApplication::setPalette(next.palette);
    app->setStyleSheet(next.styleSheet);
    const auto widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) widget->update();
    Q_EMIT notifier()->themeChanged(dark);
}

bool AppTheme::paletteIsDark(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    return qGray(window.rgb()) < 128;
}

bool AppTheme::systemPrefersDark() {
    captureSystemPalette();
    return paletteIsDark(*g_systemPalette);
}

AppThemeNotifier* AppTheme::notifier() {
    AMBREL_ASSERT_UI_THREAD("AppTheme::notifier");
    static AppThemeNotifier* instance = new AppThemeNotifier;
    return instance;
}

void AppTheme::onChange(QObject* context, std::function<void()> fn) {
    QObject::connect(notifier(), &AppThemeNotifier::themeChanged, context, [fn = std::move(fn)](bool) { fn(); });
}

QColor ThemeColor::resolve() const { return resolve(AppTheme::colors()); }

QColor ThemeColor::resolve(const AppThemeColors& colors) const {
    QColor c = role_ ? colors.*role_ : fixed_;
    if (opacity_ != 1.0) c = ::withOpacity(c, opacity_);
    return c;
}

ThemeColor ThemeColor::withOpacity(qreal opacity) const {
    ThemeColor copy = *this;
    copy.opacity_ *= opacity;
    return copy;
}

namespace ThemeContext {
const AppThemeColors& colors(const QWidget*) { return AppTheme::colors(); }
}  // namespace ThemeContext

ThemeColor themedTextColor(const QColor& fixed) {
    switch (fixed.rgba()) {
    case 0xFF131B2E: return ThemeColor(&AppThemeColors::onSurface);
    case 0xFF434656: return ThemeColor(&AppThemeColors::onSurfaceVariant);
    default: return ThemeColor(fixed);
    }
}

QColor withOpacity(QColor color, qreal opacity) {
    color.setAlphaF(qBound(0.0, color.alphaF() * opacity, 1.0));
    return color;
}
