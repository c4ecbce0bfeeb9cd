#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A small panel with a system tray (the freedesktop.org XEmbed tray protocol) for
scripts/screenshot: a dark strip along the bottom of the X screen that takes the tray icons
programs offer and shows them at its right end.

    tray_panel.py [HEIGHT]          on $DISPLAY; ends on SIGTERM or when the display goes
"""
import signal
import sys

from Xlib import X, Xatom, display
from Xlib.protocol import event

SYSTEM_TRAY_REQUEST_DOCK = 0
XEMBED_EMBEDDED_NOTIFY = 0


def main():
    height = int(sys.argv[1]) if len(sys.argv) > 1 else 32
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    dpy = display.Display()
    screen = dpy.screen()
    root = screen.root
    width = screen.width_in_pixels
    panel = root.create_window(0, screen.height_in_pixels - height, width, height, 0,
                               screen.root_depth, X.InputOutput, X.CopyFromParent,
                               background_pixel=0x2E3440,
                               event_mask=X.StructureNotifyMask | X.SubstructureNotifyMask)
    panel.set_wm_name("larkbell-screenshot-panel")
    panel.map()

    selection = dpy.intern_atom("_NET_SYSTEM_TRAY_S%d" % dpy.get_default_screen())
    opcode = dpy.intern_atom("_NET_SYSTEM_TRAY_OPCODE")
    orientation = dpy.intern_atom("_NET_SYSTEM_TRAY_ORIENTATION")
    xembed = dpy.intern_atom("_XEMBED")
    manager = dpy.intern_atom("MANAGER")
    panel.change_property(orientation, Xatom.CARDINAL, 32, [0])
    panel.set_selection_owner(selection, X.CurrentTime)
    # Tells the programs already waiting that a tray is there.
    root.send_event(event.ClientMessage(window=root, client_type=manager,
                                        data=(32, [X.CurrentTime, selection, panel.id, 0, 0])),
                    event_mask=X.StructureNotifyMask)
    dpy.flush()

    icons = []
    size = height - 8

    def arrange():
        for index, icon in enumerate(icons):
            icon.configure(x=width - (index + 1) * (size + 8), y=4, width=size, height=size)
        dpy.flush()

    while True:
        ev = dpy.next_event()
        if ev.type == X.ClientMessage and ev.client_type == opcode:
            _, data = ev.data
            if data[1] != SYSTEM_TRAY_REQUEST_DOCK:
                continue
            icon = dpy.create_resource_object("window", data[2])
            icon.reparent(panel, 0, 0)
            icon.map()
            icon.send_event(event.ClientMessage(
                window=icon, client_type=xembed,
                data=(32, [X.CurrentTime, XEMBED_EMBEDDED_NOTIFY, 0, panel.id, 0])))
            icons.append(icon)
            arrange()
        elif ev.type == X.DestroyNotify:
            icons[:] = [icon for icon in icons if icon.id != ev.window.id]
            arrange()


if __name__ == "__main__":
    main()
