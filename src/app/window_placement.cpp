/*
 * Turns a remembered window rectangle into one that fits the current screen, and stores it again
 * on close. restore() drives the work: load() reads the JSON preference, fit() adjusts it to the
 * chosen screen, and a Keeper attached to the window later calls save(). The preference key and
 * the JSON names are shared by load() and save(), so they have to change together.
 */
#include "app/window_placement.h"

#include "core/storage/preference_store.h"

#include <QEvent>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement {

namespace {

const QString kKey = QStringLiteral("window_placement");
const QString kKeeperName = QStringLiteral("WindowPlacementKeeper");

// Takes the frame margins off the screen area: 1920x1040 at (0, 0) leaves 1912x1000 starting at
// (4, 36).
QRect inside(const QRect& available) { return available.marginsRemoved(kFrame); }

// Saves the placement when the window closes (before a deleted-on-close window goes).
class Keeper : public QObject {
public:
    // The window is the parent, so the filter is destroyed with it. The object name is what
    // restore() searches for.
    explicit Keeper(QWidget* window) : QObject(window), window_(window) {
        setObjectName(kKeeperName);
        window->installEventFilter(this);
    }

protected:
    // Stores normalGeometry(), so a maximised window keeps the size it returns to. The event is
    // passed on, so closing continues as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Close)
            save({window_->normalGeometry(), window_->isMaximized()});
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* window_;
};

}  // namespace

// A 1024x768 area leaves 1016x728 inside the margins, so the minimum becomes 1016x680 instead of
// 1050x680.
QSize minimumFor(const QRect& available) { return kMinimum.boundedTo(inside(available).size()); }

Placement fit(const std::optional<Placement>& remembered, const QRect& available) {
    const QRect room = inside(available);
    // An unusable rectangle is replaced by the centred default, but its maximised flag is still
    // honoured.
    if (!remembered || !remembered->geometry.isValid()) {
        QRect geometry(QPoint(), kPreferred.boundedTo(room.size()));
        geometry.moveCenter(room.center());
        return {geometry, remembered && remembered->maximized};
    }
    // Grown to the minimum first and cut to the room last, so the room wins on a small screen.
    QRect geometry(remembered->geometry.topLeft(),
                   remembered->geometry.size().expandedTo(minimumFor(available)).boundedTo(room.size()));
    // QRect::right() is left + width - 1, hence the + 1. With a room from 4 to 1915 and a width of
    // 1280, the largest left is 636, so a remembered 1500 becomes 636. The size was cut to the
    // room above, which keeps the upper bound from falling below the lower one, as std::clamp
    // requires.
    geometry.moveLeft(std::clamp(geometry.left(), room.left(), room.right() + 1 - geometry.width()));
    geometry.moveTop(std::clamp(geometry.top(), room.top(), room.bottom() + 1 - geometry.height()));
    return {geometry, remembered->maximized};
}

// Text that is not a JSON object, or lacks the sizes, reads as zeros; a zero width or height makes
// the rectangle invalid, so the result is the same as for nothing stored.
std::optional<Placement> load() {
    const std::optional<QString> text = PreferenceStore::instance().getString(kKey);
    if (!text) return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(text->toUtf8()).object();
    const QRect geometry(o.value(QStringLiteral("x")).toInt(), o.value(QStringLiteral("y")).toInt(),
                         o.value(QStringLiteral("width")).toInt(), o.value(QStringLiteral("height")).toInt());
    if (!geometry.isValid()) return std::nullopt;
    return Placement{geometry, o.value(QStringLiteral("maximized")).toBool()};
}

void save(const Placement& placement) {
    const QRect& g = placement.geometry;
    const QJsonObject o{{QStringLiteral("x"), g.x()},
                        {QStringLiteral("y"), g.y()},
                        {QStringLiteral("width"), g.width()},
                        {QStringLiteral("height"), g.height()},
                        {QStringLiteral("maximized"), placement.maximized}};
    PreferenceStore::instance().setString(kKey, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

void restore(QWidget* window) {
    const std::optional<Placement> remembered = load();
    // The centre decides which screen counts as the old one. screenAt() gives null when no screen
    // contains that point, and the fallbacks follow.
    QScreen* screen = remembered ? QGuiApplication::screenAt(remembered->geometry.center()) : nullptr;
    if (!screen) screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(), kPreferred);
    const Placement placement = fit(remembered, available);
    // The states are cleared before the geometry is set and maximised is added afterwards, so the
    // fitted rectangle stays the one the window returns to when it is un-maximised.
    window->setWindowState(window->windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    window->setMinimumSize(minimumFor(available));
    window->setGeometry(placement.geometry);
    if (placement.maximized) window->setWindowState(window->windowState() | Qt::WindowMaximized);
    // A second restore() of the same window finds the first keeper, so closing does not save
    // twice.
    if (!window->findChild<QObject*>(kKeeperName, Qt::FindDirectChildrenOnly)) new Keeper(window);
}

}  // namespace WindowPlacement
