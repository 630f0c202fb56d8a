#!/usr/bin/env python3
"""Packs the relink kit: what links velpra.dll and velpra.exe of each bitness, except
libqrencode, which is linked into both statically under the GNU LGPL 2.1. A recipient
builds libqrencode (changed or not) from its source and links the two programs again with
relink.sh. The link commands are the build's own (ninja -t commands), so the kit links
exactly what was shipped, with the same objects, libraries and options.

    make-relink-kit.py VERSION BUILD_32 BUILD_64 README OUT.zip
"""
import os
import shlex
import subprocess
import sys
import zipfile

version, build32, build64, readme, target = sys.argv[1:]
top = f"velpra-{version}-relink"
COMPILERS = {"32": "i686-w64-mingw32-g++-posix", "64": "x86_64-w64-mingw32-g++-posix"}
INPUTS = (".obj", ".o", ".a", ".res", ".def", ".lib")


def link_command(build, program):
    """The build's command that links `program`, as a list of words."""
    commands = subprocess.run(["ninja", "-C", build, "-t", "commands", program], check=True,
                              capture_output=True, text=True).stdout.strip().splitlines()
    # ": && g++ ... -o velpra.dll ... && (steps after the link)": the link alone.
    link = commands[-1].split(" && ")[1]
    return shlex.split(link)


def kit_words(build, bits, program, words, files):
    """The link command with the kit's own paths: each input under BITS-bit/, libqrencode
    the recipient's, the output in the folder given to relink.sh."""
    result = ['"${CXX:-%s}"' % COMPILERS[bits]]
    skip = False
    qrencode = 0
    for i, word in enumerate(words[1:], 1):
        if skip:
            skip = False
            continue
        if word == "-o":
            result += ["-o", '"$out/%s"' % program]
            skip = True
            continue
        if word.startswith("-Wl,--out-implib,"):
            continue  # the import library comes with the zip; nothing to write beside the kit
        path = word if os.path.isabs(word) else os.path.join(build, word)
        if word.endswith(INPUTS) and os.path.isfile(path):
            if os.path.basename(word) == "libqrencode.a":
                result.append('"$qrencode"')
                qrencode += 1
                continue
            place = os.path.relpath(path, build) if not os.path.isabs(word) else os.path.join(
                "system", os.path.basename(word))
            files[f"{bits}-bit/{place}"] = path
            result.append('"$kit/%s-bit/%s"' % (bits, place))
            continue
        result.append(shlex.quote(word))
    if qrencode == 0:
        sys.exit(f"make-relink-kit: the link of {program} in {build} names no libqrencode.a")
    return " ".join(result)


files = {}
lines = []
for bits, build in (("32", build32), ("64", build64)):
    lines.append(f"  {bits})")
    for program in ("velpra.dll", "velpra.exe"):
        words = kit_words(build, bits, program, link_command(build, program), files)
        lines.append(f"    {words}")
    lines.append("    ;;")

script = """#!/bin/sh
# Links velpra.dll and velpra.exe of one bitness again, against the libqrencode.a given,
# with the objects and libraries of this kit and the options of the shipped build.
#   ./relink.sh 32|64 LIBQRENCODE.a OUT_DIR
# CXX names the MinGW-w64 C++ compiler (default: i686-w64-mingw32-g++-posix for 32,
# x86_64-w64-mingw32-g++-posix for 64). See LEIAME.txt.
set -eu
[ $# -eq 3 ] || { echo "usage: relink.sh 32|64 LIBQRENCODE.a OUT_DIR" >&2; exit 2; }
kit=$(cd "$(dirname "$0")" && pwd)
bits=$1
qrencode=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
[ -f "$qrencode" ] || { echo "relink.sh: no file $2" >&2; exit 1; }
mkdir -p "$3"
out=$(cd "$3" && pwd)
case $bits in
%s
  *) echo "relink.sh: bitness is 32 or 64, not '$bits'" >&2; exit 2 ;;
esac
echo "relink.sh: $out/velpra.dll and $out/velpra.exe linked against $qrencode"
""" % "\n".join(lines)

with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
    info = zipfile.ZipInfo(f"{top}/relink.sh")
    info.external_attr = 0o100755 << 16
    z.writestr(info, script)
    with open(readme, "rb") as f:
        text = f.read().decode("utf-8").replace("@VERSION@", version)
    z.writestr(f"{top}/LEIAME.txt", text.replace("\r\n", "\n").replace("\n", "\r\n").encode("cp1252"))
    for place, path in sorted(files.items()):
        z.write(path, f"{top}/{place}")
print(f"wrote {target}: relink.sh, LEIAME.txt and {len(files)} objects and libraries")
