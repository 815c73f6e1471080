#!/usr/bin/env python3
"""What the KWin window test asks of its compositor, with nothing to build:
keys through KWin's fake-input protocol, spoken on the Wayland socket by
hand, and the whole workspace in its own pixels through ScreenShot2.

Usage: kwin_session.py xwayland FIRST LAST NUMBER_FILE KWIN ARG...
       kwin_session.py key EVDEV_CODE HOLD_SECONDS
       kwin_session.py shot OUT.rgba    (prints WIDTH HEIGHT)
       kwin_session.py has-shot         (exit 0 where KWin offers screenshots)
       kwin_session.py windows          (KWin's scripting prints each window's
                                         "velmora-window: CLASS|ENTRY|ICON" to its log)

xwayland takes the first free X display number in FIRST..LAST (its lock
file made, both its sockets bound, as an X server would), writes it to
NUMBER_FILE and becomes KWIN ARG... with the two sockets passed on.
"""
import os
import socket
import struct
import sys
import time


def xwayland(first, last, number_file, command):
    os.makedirs("/tmp/.X11-unix", mode=0o1777, exist_ok=True)
    for n in range(first, last + 1):
        lock = "/tmp/.X%d-lock" % n
        path = "/tmp/.X11-unix/X%d" % n
        try:
            fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except FileExistsError:
            continue
        os.write(fd, b"%10d\n" % os.getpid())
        os.close(fd)
        sockets = []
        try:
            for address in ("\0" + path, path):
                sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                sock.bind(address)
                sock.listen(16)
                sockets.append(sock)
        except OSError:
            for sock in sockets:
                sock.close()
            os.unlink(lock)
            continue
        with open(number_file, "w") as out:
            out.write("%d\n" % n)
        fds = []
        for sock in sockets:
            os.set_inheritable(sock.fileno(), True)
            fds += ["--xwayland-fd", str(sock.fileno())]
        os.execvp(command[0], command + ["--xwayland-display", ":%d" % n] + fds)
    sys.exit("no free X display number in %d..%d" % (first, last))


def message(obj, opcode, payload=b""):
    return struct.pack("<II", obj, (8 + len(payload)) << 16 | opcode) + payload


def string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def fake_input():
    """A socket with org_kde_kwin_fake_input bound as object 4, authenticated."""
    path = os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ["WAYLAND_DISPLAY"])
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    sock.connect(path)
    # wl_display (1).get_registry -> 2, then sync -> 3 to know all globals came.
    sock.sendall(message(1, 1, struct.pack("<I", 2)) + message(1, 0, struct.pack("<I", 3)))
    data, name, version = b"", None, 0
    while True:
        data += sock.recv(65536)
        done = False
        while len(data) >= 8:
            obj, word = struct.unpack_from("<II", data)
            size = word >> 16
            if len(data) < size:
                break
            body, data = data[8:size], data[size:]
            if obj == 2 and word & 0xFFFF == 0:  # wl_registry.global
                number, length = struct.unpack_from("<II", body)
                interface = body[8:8 + length - 1].decode()
                if interface == "org_kde_kwin_fake_input":
                    name = number
                    version = struct.unpack_from("<I", body, 8 + length + (-length % 4))[0]
            elif obj == 3:
                done = True
        if done:
            break
    if name is None or version < 4:
        sys.exit("the compositor offers no org_kde_kwin_fake_input of version 4")
    bind = (struct.pack("<I", name) + string("org_kde_kwin_fake_input") +
            struct.pack("<II", 4, 4))
    sock.sendall(message(2, 0, bind) +
                 message(4, 0, string("velmora tests") + string("keys for the game under test")))
    return sock


def round_trip(sock, callback):
    sock.sendall(message(1, 0, struct.pack("<I", callback)))
    sock.recv(65536)


def key(code, hold):
    sock = fake_input()
    # A new fake device may lose its first key while KWin adds it to the
    # seat: a Shift goes first, and a moment for it.
    for state in (1, 0):
        sock.sendall(message(4, 10, struct.pack("<II", 42, state)))
    round_trip(sock, 5)
    time.sleep(0.2)
    # keyboard_key(button, state): pressed, then released after the hold.
    sock.sendall(message(4, 10, struct.pack("<II", code, 1)))
    time.sleep(hold)
    sock.sendall(message(4, 10, struct.pack("<II", code, 0)))
    # Both reached KWin before the socket closes.
    round_trip(sock, 6)
    sock.close()


def has_shot():
    """KWin 6 offers ScreenShot2 only while it composites with OpenGL."""
    import logging

    import dbus
    # dbus-python logs a failed introspection on its own; here it is an answer.
    logging.getLogger("dbus.proxies").setLevel(logging.CRITICAL)
    path = "/org/kde/KWin/ScreenShot2"
    try:
        proxy = dbus.SessionBus().get_object("org.kde.KWin", path, introspect=False)
        xml = dbus.Interface(proxy, "org.freedesktop.DBus.Introspectable").Introspect()
    except dbus.exceptions.DBusException:
        return False
    return "org.kde.KWin.ScreenShot2" in xml


def shot(out):
    import dbus
    bus = dbus.SessionBus()
    screenshot = dbus.Interface(bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"),
                                "org.kde.KWin.ScreenShot2")
    read, write = os.pipe()
    reply = screenshot.CaptureWorkspace({"native-resolution": True}, dbus.types.UnixFd(write))
    os.close(write)
    with os.fdopen(read, "rb") as pipe, open(out, "wb") as image:
        image.write(pipe.read())
    # QImage's 32-bit formats: bytes B G R A in memory, rows of `stride`.
    width, height, stride = int(reply["width"]), int(reply["height"]), int(reply["stride"])
    if stride != width * 4:
        sys.exit("an image with padded rows (stride %d, width %d)" % (stride, width))
    print(width, height)


WINDOWS_SCRIPT = """
const all = workspace.windowList ? workspace.windowList() : workspace.clientList();
for (const w of all) {
    if (!w.normalWindow) continue;
    print("velmora-window: " + w.resourceClass + "|" + w.desktopFileName + "|" + w.icon);
}
"""


def windows():
    """KWin 5 names a loaded script's object /N, KWin 6 /Scripting/ScriptN."""
    import tempfile

    import dbus
    bus = dbus.SessionBus()
    scripting = dbus.Interface(bus.get_object("org.kde.KWin", "/Scripting"),
                               "org.kde.kwin.Scripting")
    with tempfile.NamedTemporaryFile("w", suffix=".js") as script:
        script.write(WINDOWS_SCRIPT)
        script.flush()
        name = "velmora-windows-%d" % time.monotonic_ns()
        number = int(scripting.loadScript(script.name, name, signature="ss"))
        for path in ("/Scripting/Script%d" % number, "/%d" % number):
            try:
                dbus.Interface(bus.get_object("org.kde.KWin", path), "org.kde.kwin.Script").run()
                break
            except dbus.exceptions.DBusException:
                continue
        else:
            sys.exit("KWin ran no script")
        time.sleep(0.3)
        scripting.unloadScript(name)


if __name__ == "__main__":
    if len(sys.argv) > 5 and sys.argv[1] == "xwayland":
        xwayland(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5:])
    elif len(sys.argv) == 4 and sys.argv[1] == "key":
        key(int(sys.argv[2]), float(sys.argv[3]))
    elif len(sys.argv) == 2 and sys.argv[1] == "has-shot":
        sys.exit(0 if has_shot() else 1)
    elif len(sys.argv) == 2 and sys.argv[1] == "windows":
        windows()
    elif len(sys.argv) == 3 and sys.argv[1] == "shot":
        shot(sys.argv[2])
    else:
        sys.exit(__doc__)
