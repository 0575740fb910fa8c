/*
 * Resizes and moves a combo box's list window as it is shown. An application-wide event filter
 * picks out the Show events of such windows, brings their style and layout up to date, and then
 * applies the rectangle that placement() works out from the row heights and the room around the
 * field.
 */
#include "core/theme/combo_popup_fit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLayout>
#include <QScreen>

#include <algorithm>

ComboPopupFit::ComboPopupFit(QObject* parent) : QObject(parent) {}

// Without a running application nothing is recorded, so a later call can still install the filter.
// The application owns it as its parent.
void ComboPopupFit::install() {
    static ComboPopupFit* installed = nullptr;
    if (installed || !qApp) return;
    installed = new ComboPopupFit(qApp);
    qApp->installEventFilter(installed);
}

QRect ComboPopupFit::placement(const QComboBox* combo, const QWidget* popup) {
    QAbstractItemView* view = combo->view();
    // Counts at least one visible row even if the limit is zero; 30 choices with a limit of 10
    // measure 10 rows.
    const int rows = std::min(combo->count(), std::max(1, combo->maxVisibleItems()));
    int listHeight = 0;
    for (int row = 0; row < rows; ++row) listHeight += view->sizeHintForRow(row);
    // The popup's own frame and margins around the view, and the view's frame.
    const int chrome = popup->height() - view->height() + 2 * view->frameWidth();
    const int height = listHeight + chrome;
    const int width = std::max(popup->width(), combo->width());

    const QRect field(combo->mapToGlobal(QPoint(0, 0)), combo->size());
    const QScreen* screen = combo->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(field.topLeft(), QSize(width, height) * 4);
    // QRect's bottom() is the last row inside, so this is the exact free height: 1079 - 979 leaves
    // 100 pixels, starting at 980.
    const int below = available.bottom() - field.bottom();
    const int above = field.top() - available.top();
    QRect place(0, 0, width, height);
    if (height <= below) {
        place.moveTop(field.bottom() + 1);
    } else if (height <= above) {
        place.moveBottom(field.top() - 1);
    } else if (below >= above) {
        place.setHeight(std::max(below, 0));
        place.moveTop(field.bottom() + 1);
    } else {
        place.setHeight(above);
        place.moveBottom(field.top() - 1);
    }
    // Opens under the field's leading edge, kept on the screen.
    place.moveLeft(combo->isRightToLeft() ? field.right() - width + 1 : field.left());
    // The left edge is corrected last, so a list wider than the screen keeps its start visible.
    if (place.right() > available.right()) place.moveRight(available.right());
    if (place.left() < available.left()) place.moveLeft(available.left());
    return place;
}

bool ComboPopupFit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* popup = static_cast<QWidget*>(watched);
    if (!popup->isWindow()) return false;
    auto* combo = qobject_cast<QComboBox*>(popup->parentWidget());
    // A combo box can parent other windows too; only the one holding its view is its list.
    if (!combo || combo->count() == 0 || !combo->view() || combo->view()->window() != popup) return false;
    popup->ensurePolished();
    combo->view()->ensurePolished();
    // placement() reads the popup's and view's heights, which must be laid out first.
    if (QLayout* layout = popup->layout()) layout->activate();
    const QRect place = placement(combo, popup);
    if (place != popup->geometry()) popup->setGeometry(place);
    return false;
}
