#!/usr/bin/env python3
"""A display server, or a window manager, that takes the game's connection
and then never gives it what it waits for.

  stuck_peer.py wayland-silent PATH   accepts on PATH and sends nothing
  stuck_peer.py wayland-short PATH    answers with half of one message
  stuck_peer.py x-silent FIRST LAST   accepts on the first free X display
                                      number's abstract socket, prints it
  stuck_peer.py wm-never-maps N       redirects display :N's maps, never maps

Prints "ready" (x-silent: the number) once the game may come, then holds
its connections until killed.
"""
import os
import signal
import socket
import struct
import sys


def ready(text="ready"):
    print(text, flush=True)


def hold(connections):
    signal.sigwait({signal.SIGTERM, signal.SIGINT})
    del connections


def serve(listener, answer):
    """Accepts every client; answer(conn) says what each gets."""
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM, signal.SIGINT})
    import threading

    kept = []

    def accept():
        while True:
            conn, _ = listener.accept()
            kept.append(conn)
            answer(conn)

    threading.Thread(target=accept, daemon=True).start()
    return kept


def unix_listener(path):
    if os.path.exists(path):
        os.unlink(path)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(8)
    return listener


def half_wayland_message(conn):
    # A wl_registry.global event of 32 bytes: its header and 4 bytes of it.
    conn.recv(4096)
    conn.sendall(struct.pack("<II", 2, (32 << 16) | 0) + b"\x01\x00\x00\x00")


def x_silent(first, last):
    for number in range(first, last + 1):
        if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            listener.bind(f"\0/tmp/.X11-unix/X{number}")
        except OSError:
            listener.close()
            continue
        listener.listen(8)
        kept = serve(listener, lambda conn: None)
        ready(str(number))
        hold([listener, kept])
        return
    sys.exit(f"no free display number in {first}-{last}")


def read_exactly(conn, size):
    data = b""
    while len(data) < size:
        part = conn.recv(size - len(data))
        if not part:
            sys.exit("the X server closed the connection")
        data += part
    return data


def wm_never_maps(number):
    conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    conn.connect(f"/tmp/.X11-unix/X{number}")
    conn.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))
    head = read_exactly(conn, 8)
    if head[0] != 1:
        sys.exit("the X server refused the connection")
    setup = read_exactly(conn, struct.unpack_from("<H", head, 6)[0] * 4)
    vendor_length = struct.unpack_from("<H", setup, 16)[0]
    formats = setup[21]
    root = struct.unpack_from("<I", setup, 32 + ((vendor_length + 3) & ~3) + 8 * formats)[0]
    # ChangeWindowAttributes(root, event-mask = SubstructureRedirect), then
    # GetInputFocus, whose reply says the redirect is ours.
    conn.sendall(struct.pack("<BxHIII", 2, 4, root, 0x800, 0x100000) + struct.pack("<BxH", 43, 1))
    reply = read_exactly(conn, 32)
    if reply[0] != 1:
        sys.exit("another window manager redirects the maps already")
    ready()
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM, signal.SIGINT})
    hold([conn])


def main():
    mode = sys.argv[1]
    if mode == "wayland-silent":
        listener = unix_listener(sys.argv[2])
        kept = serve(listener, lambda conn: None)
        ready()
        hold([listener, kept])
    elif mode == "wayland-short":
        listener = unix_listener(sys.argv[2])
        kept = serve(listener, half_wayland_message)
        ready()
        hold([listener, kept])
    elif mode == "x-silent":
        x_silent(int(sys.argv[2]), int(sys.argv[3]))
    elif mode == "wm-never-maps":
        wm_never_maps(int(sys.argv[2]))
    else:
        sys.exit(f"unknown mode {mode}")


if __name__ == "__main__":
    main()
