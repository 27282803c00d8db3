# The output rows of bench/run.sh: 1 MiB of 80-column lines written by
# OUT_PUT line by line (the bench door, build/output_door) to a reader that
# reads as fast as it can, beside cat writing the same file to a line set
# the same way. The rate is taken at the reader: the file's size over the
# time from the start of the program to its last line read.
import os, select, statistics, time

import bench_lib as b
from bench_lib import add_row
from busy_rows import busy_board

SIZE = (256 << 10) if b.QUICK else (1 << 20)
RUNS = 1 if b.QUICK else 3


def text_lines():
    lines, number = [], 0
    while sum(map(len, lines)) < SIZE:
        lines.append((f"{number:06d} " + "abcdefghij" * 8)[:78].encode() + b"\r\n")
        number += 1
    return lines


def read_through(line, sides, last, pid, seconds=120.0):
    """Reads `line` (and lets the other `sides` go) until `last` has come or
    the process `pid` has ended; returns when `last` came."""
    seen, tail = 0, b""
    deadline = time.perf_counter() + seconds
    pidfd = os.pidfd_open(pid)
    watch = [line] + list(sides) + [pidfd]
    try:
        while time.perf_counter() < deadline:
            ready, _, _ = select.select(watch, [], [], 1.0)
            for fd in sides:  # only when it has something: the line's reader reads on
                if fd in ready:
                    while b.read_some(fd):
                        pass
            data = b.read_some(line) if line in ready else b""
            if data:
                window = tail + data
                if last in window:
                    return time.perf_counter()
                tail = window[-len(last):]
                seen += len(data)
            elif pidfd in ready:
                break
    finally:
        os.close(pidfd)
    raise RuntimeError(f"the last line never came ({seen} bytes read)")


def door_rate(path, size, last, sysop_terminal):
    folder = busy_board()
    os.symlink(path, os.path.join(folder, "BIG.TXT"))
    caller, caller_terminal = b.open_terminal(raw=True)
    sides = {0: b.devnull, 1: b.devnull, 2: b.devnull}
    sysop = sysop_side = None
    if sysop_terminal:
        sysop, sysop_side = b.open_terminal(raw=False)
        sides = {0: sysop_side, 1: sysop_side, 2: b.devnull}
    env = b.base_env(MORVANE_COM1=os.ttyname(caller_terminal))
    pid, start = b.spawn([b.OUTPUT_DOOR, "KRAVMSGS.CFG", "output", "BIG.TXT"], folder, env, sides)
    try:
        end = read_through(caller, [sysop] if sysop is not None else [], last, pid)
    finally:
        b.stop(pid)
        for fd in (caller, caller_terminal, sysop, sysop_side):
            if fd is not None:
                os.close(fd)
    return size / (end - start) / 2**20


def cat_rate(path, size, last):
    controller, terminal = b.open_terminal(raw=True)
    pid, start = b.spawn([b.CAT, path], b.scratch, b.base_env(), {0: b.devnull, 1: terminal,
                                                                   2: b.devnull})
    try:
        end = read_through(controller, [], last, pid)
    finally:
        b.stop(pid)
        os.close(controller)
        os.close(terminal)
    return size / (end - start) / 2**20


def measure_output():
    print("1 MiB of 80-column lines through OUT_PUT to a fast reader, cat of the file beside",
          flush=True)
    lines = text_lines()
    path = os.path.join(b.scratch, "BIG.TXT")
    with open(path, "wb") as f:
        f.write(b"".join(lines))
    size = sum(map(len, lines))
    last = lines[-1][:-2]
    for sysop_terminal in (False, True):
        side = "the sysop's terminal" if sysop_terminal else "headless"
        # With the sysop's terminal the door also looks at its keys with every
        # line, a look made cheap enough that the row is held to 30 MiB/s.
        least = 30.0 if sysop_terminal else 20.0
        target = f">= {least:.0f} MiB/s"
        amount = f"{SIZE >> 20} MiB" if SIZE >= 1 << 20 else f"{SIZE >> 10} KiB"
        title = f"{amount} of 80-column lines through OUT_PUT to a fast reader, {side}"
        # A program left in the build folder by an older tree is not this one's.
        source = os.path.join(b.tree, "bench", "output_door.cpp")
        if not os.path.exists(source) or not os.path.exists(b.OUTPUT_DOOR):
            add_row(title, f"FAILED: no bench door ({source} built as {b.OUTPUT_DOOR})",
                    target, "", False)
            continue
        try:
            rates, cat_rates = [], []
            for _ in range(RUNS):
                rates.append(door_rate(path, size, last, sysop_terminal))
                cat_rates.append(cat_rate(path, size, last))
        except (RuntimeError, OSError) as error:
            add_row(title, f"FAILED: {error}", target, "", False)
            continue
        rate, cat = statistics.median(rates), statistics.median(cat_rates)
        add_row(title, f"{rate:.2f} MiB/s (exec to the last line)", target, f"cat: {cat:.1f} MiB/s",
                rate >= least)
