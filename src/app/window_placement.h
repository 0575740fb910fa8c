#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

// Where the main window opens: where it was left (size, position, maximised), fitted into
// the screen, kept in the preferences under "window_placement".
namespace WindowPlacement {

struct Placement {
    QRect geometry;  // the window's inside, without the window manager's frame
    bool maximized = false;
    bool operator==(const Placement&) const = default;
};

inline constexpr QSize kPreferred{1280, 720};
inline constexpr QSize kMinimum{1050, 680};
// The title bar and borders are not known before the window shows: room is kept for them.
inline constexpr QMargins kFrame{4, 36, 4, 4};

// The remembered placement moved and shrunk into the screen's available area, or without
// one the preferred size (shrunk as needed) centred in it.
Placement fit(const std::optional<Placement>& remembered, const QRect& available);
// The window's minimum size on that screen: never more than fits.
QSize minimumFor(const QRect& available);

std::optional<Placement> load();
void save(const Placement& placement);

// Sizes and places the window (not yet shown) as it was left, on the screen it was on
// when that screen is still there; remembers it again whenever it closes.
void restore(QWidget* window);

}  // namespace WindowPlacement
