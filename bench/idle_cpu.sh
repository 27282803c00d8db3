#!/usr/bin/env bash
# Measures the CPU the busy door uses over a whole run, most of which is the
# farewell's few seconds of waiting: an idle door must sleep, not spin.
#
#   bench/idle_cpu.sh [BUILD-FOLDER]      (default: the tree's build folder)
#
# Builds nothing: BUILD-FOLDER must hold kravmsgs and morvane-boardgen. Each
# run gets a scratch copy of the sample board whose caller is a remote one on
# COM1 at 9600 (PCBOARD.SYS written by morvane-boardgen, then its speed,
# connect and port fields set), and runs `kravmsgs KRAVMSGS.CFG` in it with
# the sysop's side on a pseudo-terminal. Four runs:
#
#   socket idle     caller on a connected socket (MORVANE_SOCKET), types nothing
#   socket typing   the same, and the caller keeps typing bytes the door never reads
#   stdio idle      caller on a pseudo-terminal as standard input and output
#                   (MORVANE_STDIO=1), types nothing
#   stdio typing    the same, typing
#
# A python3 far end holds the caller's side and the sysop's terminal, reads
# everything the door sends and sleeps in poll(); the door's CPU time comes
# from wait4() when it ends. Printed per run: wall time, user and system CPU
# time, CPU share (CPU time / wall time), bytes received and typed, exit code.
#
# Exits 1 when a run uses more than IDLE_CPU_MAX_PERCENT (default 5) of one
# CPU, or when the door fails or the caller never saw the farewell; 2 when the
# build folder lacks the programs. The scratch boards are removed, except
# after a failure (their path is printed).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "$here/.." && pwd)
build=${1:-$tree/build}
build=$(cd "$build" 2>/dev/null && pwd) || {
  echo "idle_cpu.sh: no build folder ${1:-$tree/build}" >&2
  exit 2
}
for program in kravmsgs morvane-boardgen; do
  if [ ! -x "$build/$program" ]; then
    echo "idle_cpu.sh: $build/$program is missing; build it first:" >&2
    echo "  cmake -S $tree -B $build && cmake --build $build --target kravmsgs morvane-boardgen" >&2
    exit 2
  fi
done
command -v python3 >/dev/null || {
  echo "idle_cpu.sh: python3 is needed for the caller's far end" >&2
  exit 2
}

exec python3 - "$build" "$tree/examples/board" "${IDLE_CPU_MAX_PERCENT:-5}" <<'PYTHON'
import fcntl, os, resource, select, shutil, socket, struct, subprocess, sys, tempfile, termios, time

build, sample, limit = sys.argv[1], sys.argv[2], float(sys.argv[3])
door = os.path.join(build, "kravmsgs")
boardgen = os.path.join(build, "morvane-boardgen")
TYPE_EVERY = 0.05  # seconds between two typed bytes: a fast typist
FAREWELL = b"Thank you for using"


def replace_line(path, number, text):
    """Replaces line `number` of a CR LF file."""
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    lines[number - 1] = text.encode()
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines))


def make_board():
    board = tempfile.mkdtemp(prefix="morvane-idle-")
    for name in ("KRAVMSGS.CFG", "PCBOARD.DAT"):
        shutil.copy(os.path.join(sample, name), board)
    subprocess.run([boardgen, board], check=True)
    # A remote caller: speed (offset 13) and connect (18), 5 blank-padded
    # bytes each, and comm port (125) "1".
    path = os.path.join(board, "PCBOARD.SYS")
    with open(path, "r+b") as f:
        for offset, value in ((13, b"9600 "), (18, b"9600 "), (125, b"1")):
            f.seek(offset)
            f.write(value)
    replace_line(os.path.join(board, "KRAVMSGS.CFG"), 1, path)       # line 1: PCBOARD.SYS
    replace_line(os.path.join(board, "PCBOARD.DAT"), 29, os.path.join(board, "USERS"))  # item 29
    return board


def open_terminal():
    controller, terminal = os.openpty()
    fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return controller, terminal


def run(mode, typing):
    board = make_board()
    sysop, sysop_terminal = open_terminal()
    env = dict(os.environ)
    for name in ("MORVANE_SOCKET", "MORVANE_STDIO", "MORVANE_TELNET", "MORVANE_UTF8"):
        env.pop(name, None)
    if mode == "socket":
        caller, door_end = socket.socketpair()
        caller_fd, keep = caller.fileno(), [door_end.fileno()]
        env["MORVANE_SOCKET"] = str(door_end.fileno())
        stdin = stdout = sysop_terminal
    else:
        caller_fd, caller_terminal = open_terminal()
        keep = []
        env["MORVANE_STDIO"] = "1"
        stdin = stdout = caller_terminal
    stderr = open(os.path.join(board, "door.stderr"), "wb")

    start = time.monotonic()
    child = subprocess.Popen([door, "KRAVMSGS.CFG"], cwd=board, env=env, stdin=stdin,
                             stdout=stdout, stderr=stderr, pass_fds=keep,
                             start_new_session=True)
    if mode == "socket":
        door_end.close()
    else:
        os.close(caller_terminal)
    os.close(sysop_terminal)
    exited = os.pidfd_open(child.pid)

    received = bytearray()
    typed = 0
    next_key = start
    watched = {caller_fd, sysop, exited}
    while exited in watched:
        timeout = max(0.0, next_key - time.monotonic()) if typing else None
        ready, _, _ = select.select(list(watched), [], [], timeout)
        for fd in ready:
            if fd == exited:
                watched.discard(exited)
                continue
            try:
                data = os.read(fd, 65536)
            except OSError:  # EIO: the terminal's other side has closed
                data = b""
            if not data:
                watched.discard(fd)
            elif fd == caller_fd:
                received += data
        if typing and caller_fd in watched and time.monotonic() >= next_key:
            try:
                typed += os.write(caller_fd, b"x")
            except OSError:
                pass
            next_key += TYPE_EVERY
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    for fd in (exited, sysop):
        os.close(fd)
    if mode == "socket":
        caller.close()
    else:
        os.close(caller_fd)
    stderr.close()

    cpu = usage.ru_utime + usage.ru_stime
    share = 100.0 * cpu / wall
    problems = []
    if child.returncode != 0:
        problems.append(f"exit code {child.returncode}")
    if FAREWELL not in received:
        problems.append("the caller never saw the farewell")
    if share > limit:
        problems.append(f"CPU share above {limit:g}%")
    name = f"{mode} {'typing' if typing else 'idle'}"
    print(f"{name:<14} wall {wall:6.3f} s  user {usage.ru_utime:6.3f} s  sys {usage.ru_stime:6.3f} s"
          f"  cpu {share:6.3f} %  received {len(received):5d} B  typed {typed:4d} B"
          f"  exit {child.returncode}" + (f"  FAIL: {', '.join(problems)} (board kept in {board})"
                                          if problems else ""))
    if not problems:
        shutil.rmtree(board)
    return not problems


print(f"door: {door}  (CPU share limit {limit:g}%)")
results = [run(mode, typing) for mode in ("socket", "stdio") for typing in (False, True)]
sys.exit(0 if all(results) else 1)
PYTHON
