#pragma once

#include "core/theme/app_theme_colors.h"

#include <QObject>
#include <QPalette>
#include <QString>

#include <functional>

class QWidget;

// Box settings of one kind of surface (cards, dialogs, pop-up menus).
struct AppSurfaceStyle {
    QColor fill;
    QColor border;
    QColor shadow;  // transparent: none
    int radius = 0;
    int elevation = 0;
};

// One complete theme: palette and style sheet for Qt's own widgets, the colour roles
// for ours, and the surface and input settings both are built from.
struct AppThemeData {
    bool dark = false;
    AppThemeColors colors;
    QColor seed;
    QColor pageBackground;
    QColor focusHighlight;
    QColor textColor;
    AppSurfaceStyle card;
    AppSurfaceStyle dialog;
    QColor dialogTitle;
    QColor dialogContent;
    AppSurfaceStyle popupMenu;
    QColor divider;
    struct Inputs {
        QColor fill, labelAndHint, border, focused, disabled, error;
        qreal focusedWidth = 1.5;
        int radius = 8;
    } inputs;
    struct ScrollBars {
        QColor thumb;
        int thickness = 8;
        int radius = 8;
    } scrollBars;
    struct Buttons {
        QColor filledFill, filledText, outlinedBorder, outlinedText;
        int minHeight = 44;
        int horizontalPadding = 16;
        int radius = 8;
    } buttons;
    QPalette palette;
    QString styleSheet;
};

// How the shared widgets draw, as chosen in the settings: tighter paddings and rows,
// larger text, and whether anything moves.
struct AppAppearance {
    bool compact = false;
    bool largeText = false;
    bool animations = true;
    bool operator==(const AppAppearance&) const = default;
};

AppThemeData buildAppLightTheme();
AppThemeData buildAppDarkTheme();

// Emits whenever the active theme changes (once per switch, not per animation frame).
class AppThemeNotifier : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void themeChanged(bool dark);
};

class AppTheme {
public:
    static const AppThemeData& light();
    static const AppThemeData& dark();

    // Installs the theme application-wide: style, palette, style sheet, default font.
    // When `animated` and windows are showing, the switch cross-fades over
    // transitionMs(), which moves every visible colour linearly from old to new.
    static void apply(bool dark, bool animated = true);
    static bool isDark();
    static const AppThemeData& current();
    // The active colour roles (light until a theme is applied).
    static const AppThemeColors& colors();

    static constexpr int transitionMs() { return 200; }

    static const AppAppearance& appearance();
    // Takes effect at once in every open window: metrics, text sizes and motion; widgets
    // that keep their own metrics refresh on themeChanged.
    static void setAppearance(const AppAppearance& appearance);
    // A comfortable padding or height in pixels at the chosen density.
    static int dense(int comfortable);
    // Every text size is multiplied by this.
    static qreal textScale();
    static bool motion();

    // Qt 6.4 cannot ask the platform for its colour scheme: a dark window colour in the
    // palette the platform gave us means the system runs dark.
    static bool systemPrefersDark();
    static bool paletteIsDark(const QPalette& palette);

    static AppThemeNotifier* notifier();
    // Runs fn after every theme switch while `context` lives.
    static void onChange(QObject* context, std::function<void()> fn);
};

// A colour that follows the theme: a role of AppThemeColors (optionally at an opacity),
// or a fixed colour. Resolved at paint time.
class ThemeColor {
public:
    ThemeColor() = default;
    ThemeColor(AppThemeColors::Role role, qreal opacity = 1.0) : role_(role), opacity_(opacity) {}
    ThemeColor(const QColor& fixed) : fixed_(fixed) {}
    ThemeColor(Qt::GlobalColor fixed) : fixed_(fixed) {}

    static ThemeColor fromRgba(QRgb rgba) { return ThemeColor(QColor::fromRgba(rgba)); }

    bool isValid() const { return role_ != nullptr || fixed_.isValid(); }
    QColor resolve() const;
    QColor resolve(const AppThemeColors& colors) const;
    ThemeColor withOpacity(qreal opacity) const;

private:
    AppThemeColors::Role role_ = nullptr;
    QColor fixed_;
    qreal opacity_ = 1.0;
};

// The colour roles for a place in the widget tree. One theme serves the whole window, so
// this is the active set; screens with colour sets of their own keep them beside it.
namespace ThemeContext {
const AppThemeColors& colors(const QWidget* context = nullptr);
}

// The type scale's colours come from the light set; on surfaces that follow the theme the
// two text colours among them stand for their roles (onSurface, onSurfaceVariant), so
// text stays readable in the dark theme. Other colours stay fixed.
ThemeColor themedTextColor(const QColor& fixed);

// QColor with its alpha multiplied by opacity (0..1).
QColor withOpacity(QColor color, qreal opacity);
