#!/usr/bin/env python3
"""A stand-in X display that behaves like a server resetting when its last
client leaves, in front of a real one.

It listens on a display of its own and passes every connection it takes on
to the real server's socket. It drops the first --drop connections
unanswered, as a server still resetting does; and whenever its last client
leaves, it drops every connection for the next --reset seconds. With
--refuse-after-setup it passes on the real server's answer to a
connection's setup, whole, and then takes nothing more from it: the
client can still read, but whatever it writes fails (EPIPE), as to a
server that went away between its poll and its write. It prints
its display (":N") on the first line of standard output, then, when it is
ended (SIGTERM), how many connections it dropped.

Usage: resetting_server.py REAL_SOCKET [--drop N] [--reset SECONDS]
                           [--refuse-after-setup]
"""

import argparse
import os
import selectors
import signal
import socket
import sys
import time


def answers(path):
    """Whether a server listens on a display's socket, in the file system or
    in the abstract namespace, where X servers listen too."""
    for address in (path, "\0" + path):
        probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            probe.connect(address)
            return True
        except OSError:
            pass
        finally:
            probe.close()
    return False


def listen_on_free_display():
    """Takes the first display number free, as an X server asked for
    -displayfd does: by the servers' lock protocol, passing over a number
    whose socket answers without a lock."""
    os.makedirs("/tmp/.X11-unix", mode=0o1777, exist_ok=True)
    for number in range(1, 65535):
        path = f"/tmp/.X11-unix/X{number}"
        lock = f"/tmp/.X{number}-lock"
        try:
            fd = os.open(lock, os.O_CREAT | os.O_EXCL | os.O_WRONLY, 0o444)
        except FileExistsError:
            continue
        os.write(fd, f"{os.getpid():10d}\n".encode())
        os.close(fd)
        if answers(path):
            os.unlink(lock)
            continue
        if os.path.exists(path):
            os.unlink(path)
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.bind(path)
        server.listen(16)
        return number, server, [path, lock]
    sys.exit("resetting_server: no free display")


def main():
    options = argparse.ArgumentParser()
    options.add_argument("real_socket")
    options.add_argument("--drop", type=int, default=0)
    options.add_argument("--reset", type=float, default=3.0)
    options.add_argument("--refuse-after-setup", action="store_true")
    arguments = options.parse_args()

    number, server, files = listen_on_free_display()
    dropped = 0
    to_drop = arguments.drop
    resetting_until = 0.0
    peers = {}  # socket -> its partner
    # What the real server has answered so far on each connection's way
    # to a client, while it may still be the setup's answer; and the byte
    # order the client asked for, the first byte it sent.
    setup_answers = {}
    byte_orders = {}
    # Connections refused after their setup, kept open so that the client
    # is told nothing of it until it writes.
    refused = []
    selector = selectors.DefaultSelector()
    selector.register(server, selectors.EVENT_READ)

    def end(*_):
        for path in files:
            try:
                os.unlink(path)
            except OSError:
                pass
        print(f"dropped {dropped}", flush=True)
        sys.exit(0)

    signal.signal(signal.SIGTERM, end)
    signal.signal(signal.SIGINT, end)
    print(f":{number}", flush=True)

    def close_pair(one):
        other = peers.pop(one, None)
        for end_socket in (one, other):
            if end_socket is None:
                continue
            peers.pop(end_socket, None)
            setup_answers.pop(end_socket, None)
            byte_orders.pop(end_socket, None)
            try:
                selector.unregister(end_socket)
            except (KeyError, ValueError):
                pass
            end_socket.close()

    while True:
        for key, _ in selector.select():
            current = key.fileobj
            if current is server:
                client, _ = server.accept()
                if to_drop > 0 or time.monotonic() < resetting_until:
                    to_drop = max(0, to_drop - 1)
                    dropped += 1
                    client.close()
                    continue
                real = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                real.connect(arguments.real_socket)
                peers[client] = real
                peers[real] = client
                setup_answers[real] = b""
                selector.register(client, selectors.EVENT_READ)
                selector.register(real, selectors.EVENT_READ)
                continue
            try:
                data = current.recv(65536)
            except OSError:
                data = b""
            if data:
                if peers[current] in setup_answers:
                    byte_orders.setdefault(peers[current], "big" if data[:1] == b"B" else "little")
                try:
                    peers[current].sendall(data)
                except OSError:
                    # The other end has gone: the pair goes, as when a
                    # side closes, and the stand-in goes on.
                    close_pair(current)
                    if not peers:
                        resetting_until = time.monotonic() + arguments.reset
                    continue
                if arguments.refuse_after_setup and current in setup_answers:
                    answer = setup_answers[current] + data
                    setup_answers[current] = answer
                    # The answer's length is in 4-byte units, after 8 bytes.
                    order = byte_orders.get(current, "little")
                    if len(answer) >= 8 and len(answer) >= 8 + 4 * int.from_bytes(answer[6:8], order):
                        client = peers.pop(current)
                        peers.pop(client)
                        for end_socket in (client, current):
                            selector.unregister(end_socket)
                        byte_orders.pop(current, None)
                        setup_answers.pop(current)
                        current.close()
                        client.shutdown(socket.SHUT_RD)
                        refused.append(client)
                continue
            close_pair(current)
            if not peers:
                # The last client has left: the server resets.
                resetting_until = time.monotonic() + arguments.reset


if __name__ == "__main__":
    main()
