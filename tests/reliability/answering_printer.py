#!/usr/bin/env python3
"""A printer on loopback TCP that answers status requests wrongly, for the fault tests.

    answering_printer.py ADDRESS FOLDER MODE[,MODE...]

Connection k (from 0) behaves as MODE number k (the last one repeats). The first status
request of every connection (the probe of IniciaPorta) is answered correctly; from the
second on the mode acts:
  ok       every request answered at once
  twice    every request answered two times
  garbage  every request answered by six bytes that are no status byte
  late     every request answered 3.5 seconds late
  drop     the connection is closed at the second request
Replies: DLE EOT 1 -> 0x16 (drawer pin high), 2 -> 0x12, 3 -> 0x12, 4 -> 0x7E (paper end), so
that a reply taken for another request's shows. FOLDER/ready appears once it listens. It
stops when FOLDER/stop appears or after two minutes, and then writes FOLDER/stopped once
its address is free again.
"""
import os
import socket
import sys
import threading
import time

REPLIES = {1: 0x16, 2: 0x12, 3: 0x12, 4: 0x7E}


def serve(conn, mode):
    requests = 0
    pending = b""
    try:
        while True:
            data = conn.recv(65536)
            if not data:
                break
            pending += data
            while True:
                at = pending.find(b"\x10\x04")
                if at < 0 or at + 2 >= len(pending):
                    pending = pending[-1:] if pending.endswith(b"\x10") else b""
                    break
                n = pending[at + 2]
                pending = pending[at + 3:]
                if n not in REPLIES:
                    continue
                requests += 1
                reply = bytes([REPLIES[n]])
                if requests == 1 or mode == "ok":
                    conn.sendall(reply)
                elif mode == "twice":
                    conn.sendall(reply + reply)
                elif mode == "garbage":
                    conn.sendall(b"\xa5\xff" * 3)
                elif mode == "late":
                    threading.Timer(3.5, lambda r=reply: conn.sendall(r)).start()
                elif mode == "drop":
                    raise ConnectionAbortedError
    except (OSError, ConnectionAbortedError):
        pass
    finally:
        try:
            conn.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        conn.close()


def main():
    address, folder, modes = sys.argv[1], sys.argv[2], sys.argv[3].split(",")
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind((address, 9100))
    server.listen(4)
    server.settimeout(0.2)
    open(os.path.join(folder, "ready"), "w").close()
    deadline = time.time() + 120
    number = 0
    while time.time() < deadline and not os.path.exists(os.path.join(folder, "stop")):
        try:
            conn, _ = server.accept()
        except socket.timeout:
            continue
        mode = modes[min(number, len(modes) - 1)]
        threading.Thread(target=serve, args=(conn, mode), daemon=True).start()
        number += 1
    server.close()
    open(os.path.join(folder, "stopped"), "w").close()


if __name__ == "__main__":
    main()
