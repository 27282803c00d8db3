#!/usr/bin/env python3
"""Line output and the text display on a real line, against cat.

    bench/output_bench.py BUILD-FOLDER [all|output|show|cat] [headless|terminal] [RUNS]

Writes a board (morvane-boardgen, a remote caller on COM1) and a file of
1 MiB of 79-character lines (81 bytes with CR LF), then runs
BUILD-FOLDER/output_door on it with the caller's modem a pseudo-terminal
read as fast as it can, the sysop's side a pseudo-terminal (terminal,
drained as well) or nothing (headless):
  output  every line through OUT_PUT: MiB/s of the door's loop
  show    the file through SHOW_FILE, Enter pressed at once at every page
          prompt: the pages and the milliseconds a page, wall and CPU
  cat     cat of the same file onto the same kind of pseudo-terminal: MiB/s
  all     (the default) each of cat, output and show, headless and with a
          terminal, RUNS times (default 5) in turn, then their medians
One line per run, "output headless 23.4 MiB/s (wall 0.045 s, cpu 0.044 s)";
with all, one line per figure at the end, "median output terminal 21.0
MiB/s", "median show terminal 0.21 ms a page (0.16 ms CPU)", "median cat
80.1 MiB/s". BENCH_DOOR names another door program to run instead.
"""
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import tty

build = os.path.abspath(sys.argv[1])
mode = sys.argv[2] if len(sys.argv) > 2 else "all"
side = sys.argv[3] if len(sys.argv) > 3 else "headless"
runs = int(sys.argv[4]) if len(sys.argv) > 4 else (5 if mode == "all" else 1)
DOOR = os.environ.get("BENCH_DOOR", os.path.join(build, "output_door"))
BOARDGEN = os.path.join(build, "morvane-boardgen")
PROMPT_END = b"to end..."
LINE = 79
SIZE = 1 << 20
READ_SIZE = int(os.environ.get("BENCH_READ_SIZE", "65536"))

scratch = tempfile.mkdtemp(prefix="morvane-output-bench-")
text_file = os.path.join(scratch, "BIG.TXT")
with open(text_file, "wb") as f:
    written, n = 0, 0
    while written < SIZE:
        line = (f"{n:06d} " + "abcdefghij" * 8)[:LINE].encode() + b"\r\n"
        f.write(line)
        written += len(line)
        n += 1
file_size = os.path.getsize(text_file)


def replace_crlf_line(path, number, text):
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    lines[number - 1] = text.encode()
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines))


def board(number):
    folder = os.path.join(scratch, f"node{number}")
    os.makedirs(folder)
    subprocess.run([BOARDGEN, "--caller=com1", folder], check=True, stdout=subprocess.DEVNULL)
    replace_crlf_line(os.path.join(folder, "KRAVMSGS.CFG"), 1, os.path.join(folder, "PCBOARD.SYS"))
    replace_crlf_line(os.path.join(folder, "PCBOARD.DAT"), 29, os.path.join(folder, "USERS"))
    shutil.copy(text_file, os.path.join(folder, "BIG.TXT"))
    return folder


def terminal(raw):
    controller, term = os.openpty()
    if raw:
        tty.setraw(term)
    os.set_blocking(controller, False)
    return controller, term


def drain(fds, until_exit=None, on_caller=None):
    """Reads every fd until the process ends (or, without one, until EOF)."""
    poller = select.poll()
    for fd in fds:
        poller.register(fd, select.POLLIN)
    if until_exit is not None:
        poller.register(until_exit, select.POLLIN)
    open_fds = set(fds)
    while open_fds:
        for fd, _ in poller.poll(1000):
            if fd == until_exit:
                for other in list(open_fds):
                    try:
                        while os.read(other, 65536):
                            pass
                    except OSError:
                        pass
                return
            try:
                data = os.read(fd, READ_SIZE)
            except BlockingIOError:
                continue
            except OSError:
                data = b""
            if not data:
                poller.unregister(fd)
                open_fds.discard(fd)
            elif on_caller is not None and fd == fds[0]:
                on_caller(data)


def run_door(number, mode, side):
    folder = board(number)
    caller, caller_term = terminal(raw=True)
    env = {k: v for k, v in os.environ.items() if not k.startswith("MORVANE_")}
    env.update(TERM="xterm-256color", MORVANE_COM1=os.ttyname(caller_term))
    fds = [caller]
    if side == "terminal":
        sysop, sysop_term = terminal(raw=False)
        std = sysop_term
        fds.append(sysop)
    else:
        std = os.open(os.devnull, os.O_RDWR)
    door = subprocess.Popen([DOOR, "KRAVMSGS.CFG", mode, "BIG.TXT"], cwd=folder, env=env,
                            stdin=std, stdout=std, stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(std)
    tail = b""
    pages = 0
    received = 0

    def on_caller(data):
        nonlocal tail, pages, received
        received += len(data)
        seen = tail + data
        found = seen.count(PROMPT_END)
        if found:
            pages += found
            os.write(caller, b"\r" * found)
        tail = seen[-len(PROMPT_END) + 1:]

    pidfd = os.pidfd_open(door.pid)
    drain(fds, until_exit=pidfd, on_caller=on_caller if mode == "show" else
          lambda data: None)
    door.wait()
    for fd in fds + [caller_term]:
        os.close(fd)
    with open(os.path.join(folder, "OUTPUT.TIM")) as f:
        wall, cpu = (float(x) for x in f.read().split())
    return wall, cpu, pages


def run_cat():
    caller, caller_term = terminal(raw=True)
    start = time.perf_counter()
    cat = subprocess.Popen(["cat", text_file], stdout=caller_term)
    pidfd = os.pidfd_open(cat.pid)
    drain([caller], until_exit=pidfd)
    cat.wait()
    wall = time.perf_counter() - start
    os.close(caller)
    os.close(caller_term)
    return wall


def one(number, mode, side):
    """One run; prints its line and returns (figure, cpu figure)."""
    if mode == "cat":
        wall = run_cat()
        print(f"cat {file_size / wall / 2**20:.1f} MiB/s", flush=True)
        return file_size / wall / 2**20, 0.0
    wall, cpu, pages = run_door(number, mode, side)
    if mode == "output":
        print(f"output {side} {file_size / wall / 2**20:.1f} MiB/s "
              f"(wall {wall:.3f} s, cpu {cpu:.3f} s)", flush=True)
        return file_size / wall / 2**20, cpu
    per_page, cpu_per_page = wall * 1000 / max(pages, 1), cpu * 1000 / max(pages, 1)
    print(f"show {side} {pages} pages, {per_page:.2f} ms a page, "
          f"{cpu_per_page:.3f} ms CPU a page (wall {wall:.2f} s)", flush=True)
    return per_page, cpu_per_page


if mode == "all":
    cases = [("cat", "-"), ("output", "headless"), ("output", "terminal"), ("show", "headless"),
             ("show", "terminal")]
    results = {case: [] for case in cases}
    number = 0
    for _ in range(runs):
        for case in cases:
            results[case].append(one(number, *case))
            number += 1
    for (case_mode, case_side), figures in results.items():
        figure = statistics.median(f for f, _ in figures)
        cpu = statistics.median(c for _, c in figures)
        if case_mode == "cat":
            print(f"median cat {figure:.1f} MiB/s")
        elif case_mode == "output":
            print(f"median output {case_side} {figure:.1f} MiB/s")
        else:
            print(f"median show {case_side} {figure:.2f} ms a page ({cpu:.2f} ms CPU)")
else:
    for number in range(runs):
        one(number, mode, side)
shutil.rmtree(scratch)
