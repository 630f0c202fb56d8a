"""The library's day log in a folder, read whatever the hour a test ran at: a test that runs
across midnight finds its first calls packed into yesterday's archive (tvlog_NN.zip) and the
rest in a new day file."""
import glob
import os
import re
import zipfile

HEADER = "Arquivo criado em "


def day_log_parts(folder):
    """The texts the library logged into `folder`, oldest first: each archive's entries in the
    order the archives were packed (by time, not by name, which wraps at the month's end),
    then the open day file. Each part is the bytes of one day file."""
    parts = []
    for archive in sorted(glob.glob(os.path.join(folder, "tvlog_*.zip")), key=os.path.getmtime):
        with zipfile.ZipFile(archive) as z:
            parts += [z.read(name) for name in z.namelist()]
    for day in sorted(glob.glob(os.path.join(folder, "tvlog_*.txt")), key=os.path.getmtime):
        with open(day, "rb") as f:
            parts.append(f.read())
    return parts


def day_log_text(folder):
    """Everything logged into `folder` as one text (Latin-1), header lines included."""
    return b"".join(day_log_parts(folder)).decode("latin-1")


def day_log_entries(folder):
    """Each line logged into `folder` without its time stamp, the day files' headers left out."""
    lines = (line.rstrip("\r") for line in day_log_text(folder).split("\n"))
    return [re.sub(r"^\d\d:\d\d:\d\d  ", "", line) for line in lines if line and not line.startswith(HEADER)]
