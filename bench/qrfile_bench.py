#!/usr/bin/env python3
"""GerarQRCodeArquivo against the qrencode command, for one 1,000-byte text.

Both use libqrencode with the same request (level H, 8-bit hint, case kept, 8 pixels a
module, no margin); the library writes a 24-bit BMP in-process, the command starts,
encodes and writes a PNG. Prints the median time of each and their ratio, measured in
this one run.

  bench/qrfile_bench.py [path/to/libvelpra.so] [rounds]
"""
import ctypes
import os
import statistics
import subprocess
import sys
import tempfile
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
library = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "native", "libvelpra.so")
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 40

text = (b"Prefeitura de S\xe3o Jos\xe9: guia n\xba 2026-0042, a\xe7\xe3o OK; " * 30)[:1000]
velpra = ctypes.CDLL(library)
velpra.GerarQRCodeArquivo.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
velpra.GerarQRCodeArquivo.restype = ctypes.c_int


def timed(action):
    start = time.perf_counter()
    action()
    return time.perf_counter() - start


with tempfile.TemporaryDirectory() as folder:
    bmp = os.path.join(folder, "guia.bmp").encode()
    png = os.path.join(folder, "guia.png")
    command = ["qrencode", "-l", "H", "-s", "8", "-m", "0", "-o", png, text]

    def library_call():
        if velpra.GerarQRCodeArquivo(bmp, text) != 1:
            raise SystemExit("GerarQRCodeArquivo failed")

    def qrencode_command():
        subprocess.run(command, check=True)

    library_call()
    qrencode_command()
    ours, theirs = [], []
    for _ in range(rounds):  # interleaved, so both see the same machine load
        ours.append(timed(library_call))
        theirs.append(timed(qrencode_command))
    ours_ms = statistics.median(ours) * 1000
    theirs_ms = statistics.median(theirs) * 1000
    print(f"text: {len(text)} bytes; BMP {os.path.getsize(bmp)} bytes, PNG {os.path.getsize(png)} bytes; {rounds} rounds")
    print(f"GerarQRCodeArquivo (BMP, in-process): median {ours_ms:.2f} ms")
    print(f"qrencode command   (PNG, new process): median {theirs_ms:.2f} ms")
    print(f"ratio GerarQRCodeArquivo / qrencode: {ours_ms / theirs_ms:.2f}")
