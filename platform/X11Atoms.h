#pragma once
// X11 names shared inside this library.

#include <QByteArray>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace varnex::platform {

inline xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Qt opens the display's default screen; its number is in DISPLAY (":0.N").
inline int DefaultScreenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const int dot = display.lastIndexOf('.');
    const int colon = display.lastIndexOf(':');
    return dot > colon ? display.mid(dot + 1).toInt() : 0;
}

// The selection a compositing manager owns on this screen: _NET_WM_CM_S<screen>.
inline xcb_atom_t CompositorSelection(xcb_connection_t* connection)
{
    return Atom(connection, ("_NET_WM_CM_S" + std::to_string(DefaultScreenNumber())).c_str());
}

} // namespace varnex::platform
