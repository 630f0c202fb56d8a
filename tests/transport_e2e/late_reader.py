#!/usr/bin/env python3
"""A printer end that reads late: a pseudo-terminal whose device LINK names, read by nobody
until the file DIR/go appears; then everything the line holds goes into DIR/received.

    late_reader.py LINK DIR
"""
import os
import select
import sys
import time
import tty

link, folder = sys.argv[1], sys.argv[2]
master, slave = os.openpty()
tty.setraw(slave)  # no echo, no translation: the bytes as written
name = os.ttyname(slave)
os.close(slave)  # the settings stay with the pair while the master is open
os.symlink(name, link + ".new")
os.rename(link + ".new", link)

go = os.path.join(folder, "go")
while not os.path.exists(go):
    if os.getppid() == 1:  # the script that started us is gone
        sys.exit(1)
    time.sleep(0.02)

received = bytearray()
deadline = time.time() + 5
while time.time() < deadline:
    ready, _, _ = select.select([master], [], [], 0.5)
    if not ready:
        break
    try:
        chunk = os.read(master, 65536)
    except OSError:  # EIO: the writer has closed and nothing is left
        break
    if not chunk:
        break
    received += chunk
with open(os.path.join(folder, "received.new"), "wb") as f:
    f.write(received)
os.rename(os.path.join(folder, "received.new"), os.path.join(folder, "received"))
