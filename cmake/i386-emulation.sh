#!/bin/sh
# Runs a command so that every 32-bit x86 program it starts runs through qemu-i386: for the
# 32-bit Windows tests on a machine whose kernel refuses 32-bit programs itself.
#   i386-emulation.sh COMMAND ARGS...     run the command that way
#   i386-emulation.sh --check             exit 0 when it can be done here (prints why not)
#
# The handler is registered in a binfmt_misc instance private to a new user and mount
# namespace (Linux 6.7 and later give each user namespace its own instance), so it ends with
# the command and no other program on the machine is handed to the emulator. No new process
# is made on the way (unshare without --fork), so the program keeps the process id its
# starter knows, which the dialog tests look its windows up by. The F flag
# opens the emulator at registration, so it is found whatever the program's file system
# view. The magic and mask select ELF files for the 386 (e_machine 3), executables and
# shared objects alike.
QEMU=${VELPRA_QEMU_I386:-/usr/bin/qemu-i386}
MAGIC='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
MASK='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

case "${1:-}" in
  --inside)
    shift
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc || exit 125
    printf ':velpra-i386:M::%s:%s:%s:F\n' "$MAGIC" "$MASK" "$QEMU" > /proc/sys/fs/binfmt_misc/register || exit 125
    exec "$@" ;;
  --check)
    [ -x "$QEMU" ] || { echo "no emulator at $QEMU"; exit 1; }
    command -v unshare >/dev/null || { echo "unshare is not installed"; exit 1; }
    # The 32-bit Wine loader must start through the handler and print its version.
    if out=$("$0" /usr/lib/wine/wine --version 2>&1); then exit 0; fi
    echo "a private binfmt_misc with $QEMU did not start Wine's 32-bit loader (Linux 6.7 or later and unprivileged user namespaces are needed): $(printf '%s' "$out" | tail -n 1)"
    exit 1 ;;
  "")
    echo "usage: i386-emulation.sh COMMAND ARGS... | --check" >&2
    exit 2 ;;
esac
exec unshare --user --map-root-user --mount "$0" --inside "$@"
