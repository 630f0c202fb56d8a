#!/usr/bin/env python3
"""Writes the day file of a busy till, as the library writes it, for the replay's scale test
and its benchmark (nothing of it is stored in the tree).

Each receipt is what a shop's program does through the library: IniciaPorta (the port log's
"Trying Connect ETHERNET", the probe DLE EOT 2 and its reply), Le_Status (DLE EOT 2 and 4),
three ImprimeTexto (each a ready check, ESC t 16 and the text, the argument line running over
several lines as the client's text does), AcionaGuilhotina (GS V 65 0) and FechaPorta. Now
and then the roll runs out (a ready check answered "paper end", the print refused, result 0)
or is near its end (Le_Status 5). Lines end in CR LF; each entry starts "HH:MM:SS  "; dumps
are rows of 16 bytes exactly as velpra/log/hex_dump.cpp lays them out.

    busy_day.py OUT.txt [--megabytes 21] [--seed 17]

Prints one line: receipts, calls, refused prints, bytes.
"""
import argparse
import random

CUT = bytes([0x1D, ord("V"), 65, 0])


def hex_dump(data):
    """velpra::AppendHexDump: TAB, the offset (at least 3 digits), 16 cells, a blank, the characters."""
    rows = []
    for offset in range(0, len(data), 16):
        row = data[offset:offset + 16]
        cells = "".join("%02X " % b for b in row) + "   " * (16 - len(row))
        chars = "".join(chr(b) if 0x20 <= b <= 0x7E else "." for b in row)
        rows.append("\t%03d: %s %s" % (offset, cells, chars))
    return "\n".join(rows)


class Day:
    def __init__(self, out):
        self.out = out
        self.calls = 0
        self.size = 0

    def write(self, text):
        data = text.encode("cp1252")
        self.out.write(data)
        self.size += len(data)

    def entry(self, seconds, text):
        stamp = "%02d:%02d:%02d  " % (seconds // 3600, seconds // 60 % 60, seconds % 60)
        self.write(stamp + text.replace("\n", "\r\n") + "\r\n")

    def dump(self, seconds, prefix, data):
        self.entry(seconds, prefix + "\n" + hex_dump(data))

    def call(self, seconds, name, arguments=None):
        self.calls += 1
        self.entry(seconds, "HLI " + name)
        if arguments is not None:
            self.entry(seconds, "HLI {" + arguments + "}")

    def result(self, seconds, value):
        self.entry(seconds, 'HLO {"%d"}' % value)

    def status(self, seconds, request, reply):
        self.dump(seconds, "LLO", bytes([0x10, 0x04, request]))
        self.dump(seconds, "LLI", bytes([reply]))


def receipt_lines(rng, number):
    lines = ["PADARIA E CONFEITARIA BOA VISTA", "Rua das Flores, 120 - Centro", "CUPOM %06d" % number, ""]
    total = 0
    for item in range(rng.randint(6, 14)):
        price = rng.randint(150, 4990)
        total += price
        lines.append("%02d %-26s %9s" % (item + 1, rng.choice(ITEMS), "%d,%02d" % (price // 100, price % 100)))
    return lines, total


ITEMS = ["Pão francês kg", "Café coado 200ml", "Pão de queijo", "Bolo de fubá fatia", "Leite integral 1L",
         "Queijo minas frescal", "Presunto fatiado 200g", "Suco de laranja 300ml", "Coxinha de frango",
         "Sonho de creme", "Manteiga 200g", "Água mineral 500ml", "Biscoito de polvilho", "Torta de limão"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--megabytes", type=float, default=21.0)
    parser.add_argument("--seed", type=int, default=17)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    target = int(args.megabytes * 1e6)
    receipts = refused = 0
    with open(args.out, "wb") as f:
        day = Day(f)
        day.write("Arquivo criado em 17/12/2026 \r\n")
        # From 07:00; the pace rises towards noon, where an hour holds about 600 receipts.
        seconds = 7 * 3600
        paper_out = False
        while day.size < target and seconds < 23 * 3600:
            receipts += 1
            hour = seconds / 3600
            seconds += rng.randint(3, 7) if 11 <= hour < 14 else rng.randint(6, 14)
            t = seconds
            day.call(t, "IniciaPorta", '"127.0.0.1"')
            day.entry(t, "Trying Connect ETHERNET")
            day.entry(t, "127.0.0.1")
            day.status(t, 2, 0x12)
            day.result(t, 1)
            # Now and then the roll ends: the printer says so, the print is refused.
            paper_out = receipts % 97 == 0
            near_end = receipts % 41 == 0
            day.call(t, "Le_Status")
            day.status(t, 2, 0x12)
            day.status(t, 4, 0x72 if paper_out else 0x1E if near_end else 0x12)
            day.result(t, 32 if paper_out else 5 if near_end else 24)
            lines, total = receipt_lines(rng, receipts)
            parts = ["\n".join(lines[:4]) + "\n", "\n".join(lines[4:]) + "\n",
                     "TOTAL R$ %d,%02d\nObrigado e volte sempre!\n\n\n" % (total // 100, total % 100)]
            t += 1
            for part in parts:
                day.call(t, "ImprimeTexto", '"' + part + '"')
                if paper_out:
                    day.status(t, 2, 0x32)
                    day.result(t, 0)
                    continue
                day.status(t, 2, 0x12)
                day.dump(t, "LLO", bytes([0x1B, ord("t"), 16]))
                day.dump(t, "LLO", part.encode("cp1252"))
                day.result(t, 1)
            if paper_out:
                refused += 1
            else:
                day.call(t, "AcionaGuilhotina", '"0"')
                day.dump(t, "LLO", CUT)
                day.result(t, 1)
            day.call(t + 1, "FechaPorta")
            day.result(t + 1, 1)
    print("%d receipts, %d calls, %d refused, %d bytes" % (receipts, day.calls, refused, day.size))


if __name__ == "__main__":
    main()
