#include "core/widgets/window_blending.h"

#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace WindowBlending {

namespace {

std::optional<bool> g_answerForTests;

// An X server blends only while a compositing manager owns the _NET_WM_CM_S<screen>
// selection. Other platforms always compose.
bool askWindowSystem() {
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return QGuiApplication::platformName() != QLatin1String("xcb");
    xcb_connection_t* connection = x11->connection();
    // ":0" or "host:0.1": the screen follows the display's number.
    const int screen =
        qEnvironmentVariable("DISPLAY").section(QLatin1Char(':'), -1).section(QLatin1Char('.'), 1, 1).toInt();
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom) return false;
    const xcb_atom_t selection = atom->atom;
    free(atom);
    if (selection == XCB_ATOM_NONE) return false;  // never interned: no manager ever took it
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    free(owner);
    return owned;
#else
    return true;
#endif
}

}  // namespace

bool translucentWindowsBlend() { return g_answerForTests ? *g_answerForTests : askWindowSystem(); }

void setAnswerForTests(std::optional<bool> blends) { g_answerForTests = blends; }

}  // namespace WindowBlending
