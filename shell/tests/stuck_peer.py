#!/usr/bin/env python3
"""A display server, or a window manager, that takes the game's connection
and then never gives it what it waits for.

  stuck_peer.py wayland-silent PATH   accepts on PATH and sends nothing
  stuck_peer.py wayland-short PATH    answers with half of one message
  stuck_peer.py x-silent FIRST LAST   accepts on the first free X display
                                      number's abstract socket, prints it
  stuck_peer.py wm-never-maps N       redirects display :N's maps, never maps
  stuck_peer.py wayland-scaled PATH   a compositor of one output at scale 2
                                      and nothing else, answering in full
                                      its first client only, then gone
  stuck_peer.py x-cut FIRST LAST N    the first free display number, passing
                                      the connection setup on to :N, then
                                      cutting the connection; prints the number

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


def serve(listener, answer, once=None):
    """Accepts every client (or only the first, then removes the socket at
    the path once); answer(conn) says what each gets."""
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM, signal.SIGINT})
    import threading

    kept = []

    def accept():
        while True:
            conn, _ = listener.accept()
            kept.append(conn)
            try:
                answer(conn)
            except (OSError, SystemExit):
                pass  # a client that went away first
            if once:
                os.unlink(once)
                listener.close()
                return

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


def x_display(first, last, answer):
    """The first display number in first-last with no X server, its abstract
    socket taken; each client gets answer(conn). Prints the number, holds."""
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
        kept = serve(listener, answer)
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


def wayland_string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def wayland_event(sender, opcode, body):
    return struct.pack("<II", sender, ((8 + len(body)) << 16) | opcode) + body


def scaled_compositor(conn):
    """wl_display's sync and get_registry, wl_registry's bind: one wl_output
    of 3840x2160 pixels at scale 2."""
    import threading

    def serve():
        data = b""
        while True:
            part = conn.recv(4096)
            if not part:
                return
            data += part
            while len(data) >= 8:
                sender, word = struct.unpack_from("<II", data)
                size, opcode = word >> 16, word & 0xFFFF
                if len(data) < size:
                    break
                body, data = data[8:size], data[size:]
                out = b""
                if sender == 1 and opcode == 0:  # sync
                    (callback,) = struct.unpack_from("<I", body)
                    out = wayland_event(callback, 0, struct.pack("<I", 0))
                    out += wayland_event(1, 1, struct.pack("<I", callback))
                elif sender == 1 and opcode == 1:  # get_registry
                    (registry,) = struct.unpack_from("<I", body)
                    out = wayland_event(
                        registry, 0, struct.pack("<I", 1) + wayland_string("wl_output") + struct.pack("<I", 2)
                    )
                elif opcode == 0 and len(body) > 8:  # the registry's bind
                    (length,) = struct.unpack_from("<I", body, 4)
                    new_id = struct.unpack_from("<I", body, 8 + length + (-length % 4) + 4)[0]
                    out = wayland_event(new_id, 1, struct.pack("<Iiii", 3, 3840, 2160, 60000))
                    out += wayland_event(new_id, 3, struct.pack("<i", 2))
                    out += wayland_event(new_id, 2, b"")
                conn.sendall(out)

    threading.Thread(target=serve, daemon=True).start()


def x_cut(first, last, real):
    def cut(conn):
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.connect(f"/tmp/.X11-unix/X{real}")
        head = read_exactly(conn, 12)
        names, data = struct.unpack_from("<HH", head, 6)
        rest = read_exactly(conn, names + (-names % 4) + data + (-data % 4))
        server.sendall(head + rest)
        reply = read_exactly(server, 8)
        reply += read_exactly(server, struct.unpack_from("<H", reply, 6)[0] * 4)
        conn.sendall(reply)
        conn.shutdown(socket.SHUT_RDWR)
        conn.close()
        server.close()

    x_display(first, last, cut)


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
    elif mode == "wayland-scaled":
        listener = unix_listener(sys.argv[2])
        kept = serve(listener, scaled_compositor, once=sys.argv[2])
        ready()
        hold([listener, kept])
    elif mode == "x-cut":
        x_cut(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]))
    elif mode == "x-silent":
        x_display(int(sys.argv[2]), int(sys.argv[3]), lambda conn: None)
    elif mode == "wm-never-maps":
        wm_never_maps(int(sys.argv[2]))
    else:
        sys.exit(f"unknown mode {mode}")


if __name__ == "__main__":
    main()
