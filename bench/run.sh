#!/usr/bin/env bash
# Measures every performance figure of the system in one run and prints each
# beside its target and its reference figure:
#
#   bench/run.sh [BUILD-FOLDER]        (default: build-bench in the tree)
#
# It builds what it needs first (Release, -DMORVANE_BENCH=ON) in
# BUILD-FOLDER, then measures, on this machine and in this one run:
#
#   1. the CPU share of a whole busy-door run (kravmsgs on a copy of the
#      sample board, a remote caller on COM1, which is a pseudo-terminal
#      standing in for the modem): CPU time from wait4() over wall time,
#      caller quiet or typing 1,000 bytes a second throughout, the sysop's
#      side a pseudo-terminal of its own or nothing (headless);
#   2. the CPU of the example door (morvane-demo, examples/demo/board,
#      DEMO.CFG) waiting at its menu for 10 seconds on the sysop's
#      pseudo-terminal, from the kernel's count of its running time
#      (/proc/PID/schedstat, in nanoseconds);
#   3. start-up: from just before exec to the first byte read on the
#      caller's pseudo-terminal, for kravmsgs (sysop's side headless) and for
#      /bin/echo writing to a pseudo-terminal, runs taken in turn;
#   4. kravchek DISPLAY against /bin/true, exec to exit, taken in turn (on a
#      tracking flag of the benchmark's own, removed at the end);
#   5. five hundred busy doors on five hundred pseudo-terminals started at
#      once: exit codes, each caller's stream against a lone run's, the
#      slowest wall time against a lone run started at the same point of the
#      clock second, and the peak resident memory (VmHWM) of each;
#   6. the throughput of the console's ANSI driver, HIGH_LIGHT and the other
#      paths every byte takes (bench/throughput_bench, Google Benchmark):
#      time per run and bytes per second, so that a fall shows.
#
# Times are medians of repeated runs; start-up figures are ratios of medians
# measured in the same run, so a busy machine slows both sides alike. The
# references are fixed figures: what these programs measured before they
# were tuned, and what other programs of the kind measure on this class of
# machine. The five hundred doors need that many pseudo-terminals; where the
# system gives fewer, the count is lowered and a note says so.
#
# Exits 1 when a figure misses its target, 2 when it cannot run (no python3,
# a failed build). Scratch folders are removed at the end.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "$here/.." && pwd)
build=${1:-$tree/build-bench}
command -v python3 >/dev/null || {
  echo "bench/run.sh: python3 is needed to drive the runs" >&2
  exit 2
}
"$tree/scripts/deps.sh" || exit 2
cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMORVANE_BENCH=ON -DMORVANE_TESTS=OFF \
  >/dev/null || exit 2
cmake --build "$build" -j"$(nproc)" --target kravmsgs kravchek morvane-demo morvane-boardgen \
  throughput_bench >/dev/null || exit 2
build=$(cd "$build" && pwd)

exec python3 - "$build" "$tree" <<'PYTHON'
import fcntl, json, os, platform, resource, select, shutil, signal, statistics, struct
import subprocess, sys, tempfile, termios, time, tty

build, tree = sys.argv[1], sys.argv[2]
KRAVMSGS = os.path.join(build, "kravmsgs")
KRAVCHEK = os.path.join(build, "kravchek")
DEMO = os.path.join(build, "morvane-demo")
BOARDGEN = os.path.join(build, "morvane-boardgen")
THROUGHPUT = os.path.join(build, "bench", "throughput_bench")
DEMO_SAMPLE = os.path.join(tree, "examples", "demo", "board")

CPU_RUNS = 5          # whole busy-door runs per case
DEMO_RUNS = 3         # 10-second waits of the example door
DEMO_WAIT = 10.0
START_RUNS = 201      # start-up runs of each program
KRAVCHEK_RUNS = 301
CROWD = 500           # busy doors at once
CROWD_ROUNDS = 3
LONE_RUNS = 3         # lone runs per crowd round
if os.environ.get("BENCH_QUICK") == "1":  # a rough look while working on the script
    CPU_RUNS, DEMO_RUNS, START_RUNS, KRAVCHEK_RUNS, CROWD_ROUNDS, LONE_RUNS = 1, 1, 21, 21, 1, 1
# BENCH_ONLY=cpu,demo,startup,kravchek,crowd,throughput measures only those.
only = set(filter(None, os.environ.get("BENCH_ONLY", "").split(",")))


def wanted(part):
    return not only or part in only
TYPING_RATE = 1000.0  # bytes a second
MEMORY_LIMIT_KB = 3 * 1024

scratch = tempfile.mkdtemp(prefix="morvane-bench-")
devnull = os.open(os.devnull, os.O_RDWR)
flag_name = f"/morvane-bench-flag-{os.getpid()}"
rows = []   # (figure, measured, target, reference, ok)
notes = []


def base_env(**settings):
    env = {k: v for k, v in os.environ.items() if not k.startswith("MORVANE_") and k != "TERM"}
    env["TERM"] = "xterm-256color"
    env.update(settings)
    return env


def open_terminal(raw):
    controller, terminal = os.openpty()
    fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    if raw:
        tty.setraw(terminal)  # a modem does not echo what the caller types
    os.set_blocking(controller, False)
    return controller, terminal


def spawn(argv, folder, env, descriptors):
    """Starts argv in `folder` with {child fd: our fd}; returns (pid, start time)."""
    actions = [(os.POSIX_SPAWN_DUP2, ours, theirs) for theirs, ours in descriptors.items()]
    previous = os.getcwd()
    os.chdir(folder)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, env, file_actions=actions, setsid=True)
    finally:
        os.chdir(previous)
    return pid, start




flag_env = base_env(MORVANE_FLAG=flag_name)


def replace_crlf_line(path, number, text):
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    lines[number - 1] = text.encode()
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines))


def point_board_at(folder, config):
    replace_crlf_line(os.path.join(folder, config), 1, os.path.join(folder, "PCBOARD.SYS"))
    replace_crlf_line(os.path.join(folder, "PCBOARD.DAT"), 29, os.path.join(folder, "USERS"))


template = os.path.join(scratch, "template")
os.makedirs(template)
subprocess.run([BOARDGEN, template], check=True, stdout=subprocess.DEVNULL)
# A remote caller on COM1 at 9600: speed (offset 13), connect (18), port (125).
with open(os.path.join(template, "PCBOARD.SYS"), "r+b") as f:
    for offset, value in ((13, b"9600 "), (18, b"9600 "), (125, b"1")):
        f.seek(offset)
        f.write(value)
board_count = 0


def busy_board():
    global board_count
    board_count += 1
    folder = os.path.join(scratch, f"node{board_count}")
    shutil.copytree(template, folder)
    point_board_at(folder, "KRAVMSGS.CFG")
    return folder


class BusyDoor:
    """One kravmsgs run: the caller's modem a pseudo-terminal, the sysop's side
    a pseudo-terminal or nothing."""

    def __init__(self, sysop_terminal=False, typing=False, folder=None):
        self.folder = folder or busy_board()
        self.caller, self.caller_terminal = open_terminal(raw=True)
        self.sysop = self.sysop_terminal = None
        if sysop_terminal:
            self.sysop, self.sysop_terminal = open_terminal(raw=False)
        self.typing = typing
        self.received = bytearray()
        self.typed = 0
        self.first_byte = None
        self.end = None
        self.status = None
        self.usage = None
        self.peak_kb = 0

    def start(self):
        env = base_env(MORVANE_COM1=os.ttyname(self.caller_terminal))
        side = self.sysop_terminal if self.sysop_terminal is not None else devnull
        self.start_clock = time.time()
        self.pid, self.start_time = spawn([KRAVMSGS, "KRAVMSGS.CFG"], self.folder, env,
                                          {0: side, 1: side, 2: devnull})
        self.pidfd = os.pidfd_open(self.pid)
        if self.sysop_terminal is not None:
            os.close(self.sysop_terminal)
        self.next_key = self.start_time

    def wall(self):
        return self.end - self.start_time

    def cpu(self):
        return self.usage.ru_utime + self.usage.ru_stime

    def close(self):
        for fd in (self.caller, self.caller_terminal, self.sysop):
            if fd is not None:
                os.close(fd)


def read_some(fd):
    try:
        return os.read(fd, 65536)
    except (BlockingIOError, OSError):
        return b""


def resident_peak_kb(pid):
    """The peak resident memory of a running process (VmHWM), 0 once it has
    ended. (The ru_maxrss of wait4() is no good here: a child started by this
    script inherits the script's own peak from before its exec.) Read as each
    piece of the caller's stream comes, the last reading follows everything
    the door does but the write-back and the exit."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def run_doors(doors, at_phase=None):
    """Starts every door (at `at_phase` of a clock second when given) and
    serves them to their ends: reads what they send, types for the typists."""
    if at_phase is not None:
        now = time.time()
        target = int(now) + 1 + at_phase
        time.sleep(max(0.0, target - time.time()))
    poller = select.epoll()
    owner = {}
    for door in doors:
        door.start()
        poller.register(door.pidfd, select.EPOLLIN)
        owner[door.pidfd] = ("end", door)
        poller.register(door.caller, select.EPOLLIN)
        owner[door.caller] = ("caller", door)
        if door.sysop is not None:
            poller.register(door.sysop, select.EPOLLIN)
            owner[door.sysop] = ("sysop", door)
    running = len(doors)
    typists = [d for d in doors if d.typing]
    while running:
        timeout = -1
        if typists:
            timeout = max(0.0, min(d.next_key for d in typists) - time.perf_counter())
        for fd, _ in poller.poll(timeout):
            role, door = owner[fd]
            if role == "end":
                door.end = time.perf_counter()
                _, status, usage = os.wait4(door.pid, 0)
                door.status = os.waitstatus_to_exitcode(status)
                door.usage = usage
                poller.unregister(fd)
                os.close(fd)
                running -= 1
                if door in typists:
                    typists.remove(door)
            elif role == "caller":
                data = read_some(fd)
                if data and door.first_byte is None:
                    door.first_byte = time.perf_counter()
                door.received += data
                if data and door.end is None:
                    door.peak_kb = max(door.peak_kb, resident_peak_kb(door.pid))
                if not data:
                    poller.unregister(fd)
            else:
                if not read_some(fd):
                    poller.unregister(fd)
        now = time.perf_counter()
        for door in typists:
            while door.next_key <= now:
                try:
                    door.typed += os.write(door.caller, b"x")
                except OSError:
                    pass
                door.next_key += 1.0 / TYPING_RATE
    for door in doors:
        while True:
            data = read_some(door.caller)
            if not data:
                break
            door.received += data
        door.close()
    poller.close()


def add_row(figure, measured, target, reference, ok):
    rows.append((figure, measured, target, reference, ok))
    print(f"  {figure}: {measured}" + ("" if ok else "   (misses the target)"), flush=True)


def percent(x):
    return f"{x:.3f} %"


# --- 1. CPU share of whole busy-door runs ----------------------------------
def measure_cpu():
    print("whole busy-door runs on a pseudo-terminal modem", flush=True)
    cases = [
        ("quiet caller, headless", False, False, 0.2, "0.12 % before"),
        ("quiet caller, sysop's terminal", False, True, 0.2, "0.12 % before"),
        ("caller typing 1,000 B/s, headless", True, False, 0.3, "1.9 % before"),
        ("caller typing 1,000 B/s, sysop's terminal", True, True, 0.3, "3.0 % before"),
    ]
    for title, typing, sysop, limit, reference in cases:
        shares, problems, rates = [], [], []
        for _ in range(CPU_RUNS):
            door = BusyDoor(sysop_terminal=sysop, typing=typing)
            run_doors([door])
            shares.append(100.0 * door.cpu() / door.wall())
            rates.append(door.typed / door.wall())
            if door.status != 0:
                problems.append(f"exit {door.status}")
            if b"reloads . . ." not in door.received:
                problems.append("no farewell")
        share = statistics.median(shares)
        measured = percent(share)
        if typing:
            measured += f" (typed {statistics.median(rates):.0f} B/s)"
        if problems:
            measured += " FAILED: " + ", ".join(sorted(set(problems)))
        add_row(f"busy door CPU share, {title}", measured, f"<= {limit} %", reference,
                share <= limit and not problems)


if wanted("cpu"):
    measure_cpu()


# --- 2. the example door at its menu ---------------------------------------
def measure_demo():
    print("the example door waiting at its menu", flush=True)

    def running_ns(pid):
        with open(f"/proc/{pid}/schedstat") as f:
            return int(f.read().split()[0])

    def demo_wait():
        folder = os.path.join(scratch, f"demo{len(os.listdir(scratch))}")
        shutil.copytree(DEMO_SAMPLE, folder)
        point_board_at(folder, "DEMO.CFG")
        sysop, terminal = open_terminal(raw=False)
        pid, _ = spawn([DEMO, "DEMO.CFG"], folder, base_env(), {0: terminal, 1: terminal, 2: devnull})
        os.close(terminal)
        seen = bytearray()

        def serve(seconds, until=None):
            deadline = time.monotonic() + seconds
            while time.monotonic() < deadline:
                ready, _, _ = select.select([sysop], [], [], max(0.0, deadline - time.monotonic()))
                if ready:
                    seen.extend(read_some(sysop))
                    if until is not None and until in seen:
                        return True
            return False

        if not serve(20.0, until=b"Example Door"):
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            os.close(sysop)
            return None
        serve(1.0)  # the whole menu drawn, the door waiting for a key
        before, start = running_ns(pid), time.monotonic_ns()
        serve(DEMO_WAIT)
        used, elapsed = running_ns(pid) - before, time.monotonic_ns() - start
        os.write(sysop, b"q")  # the caller quits; the door says goodbye and ends
        ended = False
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and not ended:
            serve(0.2)
            ended = os.waitpid(pid, os.WNOHANG)[0] == pid
        if not ended:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        os.close(sysop)
        return 100.0 * used / elapsed

    shares = [demo_wait() for _ in range(DEMO_RUNS)]
    if None in shares:
        add_row("example door at its menu, 10 s", "FAILED: the menu never showed", "<= 0.02 %",
                "", False)
    else:
        share = statistics.median(shares)
        add_row("example door at its menu, 10 s, CPU of one core", percent(share), "<= 0.02 %",
                "0.2 % another door kit; 8 % / 91 % a DOS door under a PC emulator",
                share <= 0.02)


if wanted("demo"):
    measure_demo()


# --- 3. start-up: exec to the first byte ----------------------------------
def measure_startup():
    print("start-up, exec to the first byte on a pseudo-terminal", flush=True)
    start_board = busy_board()

    def first_byte_time(argv, folder, env, output_is_terminal):
        controller, terminal = open_terminal(raw=True)
        if output_is_terminal:
            descriptors = {0: devnull, 1: terminal, 2: devnull}
            env = dict(env)
        else:
            descriptors = {0: devnull, 1: devnull, 2: devnull}
            env = dict(env, MORVANE_COM1=os.ttyname(terminal))
        pid, start = spawn(argv, folder, env, descriptors)
        poller = select.poll()
        poller.register(controller, select.POLLIN)
        got = None
        if poller.poll(10000):
            got = time.perf_counter() - start
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.close(controller)
        os.close(terminal)
        return got

    door_times, echo_times = [], []
    for _ in range(START_RUNS):
        echo_times.append(first_byte_time(["/bin/echo", "x"], scratch, base_env(), True))
        door_times.append(first_byte_time([KRAVMSGS, "KRAVMSGS.CFG"], start_board, base_env(), False))
    if None in door_times or None in echo_times:
        add_row("start-up against /bin/echo", "FAILED: no first byte", "<= 1.3 x", "", False)
    else:
        door_median, echo_median = statistics.median(door_times), statistics.median(echo_times)
        ratio = door_median / echo_median
        add_row("busy door start-up, exec to first byte, against /bin/echo",
                f"{ratio:.2f} x ({door_median * 1e3:.2f} ms / {echo_median * 1e3:.2f} ms)",
                "<= 1.3 x", "2.2 x before; 1.9 to 2.0 x another door kit", ratio <= 1.3)


if wanted("startup"):
    measure_startup()


# --- 4. kravchek DISPLAY against /bin/true --------------------------------
def measure_kravchek():
    print("kravchek DISPLAY against /bin/true", flush=True)

    def run_time(argv, env):
        pid, start = spawn(argv, scratch, env, {0: devnull, 1: devnull, 2: devnull})
        _, status = os.waitpid(pid, 0)
        return time.perf_counter() - start, os.waitstatus_to_exitcode(status)

    run_time([KRAVCHEK, "DISPLAY"], flag_env)  # the flag made once, as on a running board
    check_times, true_times, codes = [], [], set()
    for _ in range(KRAVCHEK_RUNS):
        elapsed, _ = run_time(["/bin/true"], base_env())
        true_times.append(elapsed)
        elapsed, code = run_time([KRAVCHEK, "DISPLAY"], flag_env)
        check_times.append(elapsed)
        codes.add(code)
    check_median, true_median = statistics.median(check_times), statistics.median(true_times)
    ratio = check_median / true_median
    add_row("kravchek DISPLAY, exec to exit, against /bin/true",
            f"{ratio:.2f} x ({check_median * 1e3:.2f} ms / {true_median * 1e3:.2f} ms)"
            + ("" if codes == {0} else f" FAILED: exit codes {sorted(codes)}"),
            "<= 1.2 x", "", ratio <= 1.2 and codes == {0})


if wanted("kravchek"):
    measure_kravchek()


# --- 5. five hundred busy doors at once ------------------------------------
def measure_crowd():
    print(f"{CROWD} busy doors on {CROWD} pseudo-terminals at once", flush=True)
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    crowd = CROWD
    probe = []
    try:
        while len(probe) < 2 * crowd:
            probe.extend(os.openpty())
    except OSError as error:
        crowd = len(probe) // 2 - 2
        notes.append(f"only {crowd} doors at once: the system gave {len(probe) // 2} "
                     f"pseudo-terminals ({error.strerror})")
    for fd in probe:
        os.close(fd)
    crowd_boards = [busy_board() for _ in range(crowd)]
    round_ratios, peak_kb, worst_lone_kb, failures = [], 0, 0, []
    for _ in range(CROWD_ROUNDS):
        doors = [BusyDoor(folder=folder) for folder in crowd_boards]
        run_doors(doors, at_phase=0.05)
        slowest = max(doors, key=BusyDoor.wall)
        phase = slowest.start_clock % 1.0
        lone = []
        for _ in range(LONE_RUNS):
            alone = BusyDoor(folder=crowd_boards[0])
            run_doors([alone], at_phase=phase)
            lone.append(alone)
        lone_wall = statistics.median(d.wall() for d in lone)
        stream = lone[0].received
        bad_exit = sum(1 for d in doors if d.status != 0)
        bad_stream = sum(1 for d in doors if d.received != stream)
        if bad_exit or bad_stream or b"reloads . . ." not in stream:
            failures.append(f"{bad_exit} exit codes not 0, {bad_stream} caller streams differ")
        round_ratios.append(slowest.wall() / lone_wall)
        if min(d.peak_kb for d in doors) == 0:
            failures.append("a door's memory could not be read")
        peak_kb = max(peak_kb, max(d.peak_kb for d in doors))
        worst_lone_kb = max(worst_lone_kb, max(d.peak_kb for d in lone))
    ratio = statistics.median(round_ratios)
    add_row(f"{crowd} doors at once: every exit 0 and every caller stream complete",
            "yes" if not failures else "NO: " + "; ".join(failures), "all", "", not failures)
    add_row(f"{crowd} doors at once: slowest wall time against a lone run",
            f"{ratio:.3f} x (rounds: " + ", ".join(f"{r:.3f}" for r in round_ratios) + ")",
            "<= 1.1 x", "", ratio <= 1.1)
    add_row(f"{crowd} doors at once: peak memory of each process",
            f"{peak_kb / 1024:.2f} MB (a lone run {worst_lone_kb / 1024:.2f} MB)", "<= 3 MB", "",
            peak_kb <= MEMORY_LIMIT_KB)


if wanted("crowd"):
    measure_crowd()


# --- 6. throughput ----------------------------------------------------------
def measure_throughput():
    print("throughput (bench/throughput_bench)", flush=True)
    result = subprocess.run([THROUGHPUT, "--benchmark_repetitions=5",
                             "--benchmark_report_aggregates_only=true",
                             "--benchmark_format=json"], capture_output=True, text=True, check=True)
    titles = {"BM_ConsoleDoorScreen": "console ANSI driver, a 1.1 KB door screen",
              "BM_ConsolePlainText": "console ANSI driver, 30 lines of scrolling text",
              "BM_PainterFewCells": "mirror painter, 3 changed cells",
              "BM_PainterFullRedraw": "mirror painter, every cell changed",
              "BM_MirrorRefreshFewCells": "mirror on a pseudo-terminal, 3 changed cells",
              "BM_MirrorRefreshAllCells": "mirror on a pseudo-terminal, every cell changed",
              "BM_LineToCallerPlain": "to the caller, no coding",
              "BM_LineToCallerTelnet": "to the caller, telnet",
              "BM_LineToCallerUtf8": "to the caller, UTF-8",
              "BM_LineToCallerTelnetUtf8": "to the caller, telnet and UTF-8",
              "BM_LineFromCallerTelnetUtf8": "from the caller, telnet and UTF-8",
              "BM_KeyDecoder": "key decoder",
              "BM_HighLight": "HIGH_LIGHT, a prompt with its keys",
              "BM_FormatDate": "FORMAT_DATE, one date"}
    for bench in json.loads(result.stdout)["benchmarks"]:
        if bench.get("aggregate_name") != "median":
            continue
        name = bench["run_name"]
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[bench["time_unit"]]
        measured = f"{bench['real_time'] * scale:.2f} us"
        if "bytes_per_second" in bench:
            measured += f", {bench['bytes_per_second'] / 2**20:.0f} MiB/s"
        if "sent" in bench:
            measured += f", {bench['sent']:.0f} bytes sent"
        add_row(titles.get(name, name), measured, "-", "", True)


if wanted("throughput"):
    measure_throughput()

# --- the table --------------------------------------------------------------
subprocess.run([KRAVCHEK, "FLAGOFF"], env=flag_env, stdout=subprocess.DEVNULL)
try:
    os.unlink("/dev/shm" + flag_name)
except OSError:
    pass
shutil.rmtree(scratch, ignore_errors=True)
cpu = "unknown processor"
with open("/proc/cpuinfo") as f:
    for line in f:
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
print()
print(f"Machine: {platform.node()}: {cpu}, {os.cpu_count()} CPUs, Linux {platform.release()}, "
      f"load average {os.getloadavg()[0]:.2f} at the end")
print(f"Build: {build} (Release)")
width = max(len(r[0]) for r in rows)
print(f"{'figure':<{width}}  {'measured':<44}  {'target':<9}  reference")
for figure, measured, target, reference, ok in rows:
    print(f"{figure:<{width}}  {measured:<44}  {target:<9}  {reference}"
          + ("" if ok else "  <- MISSED"))
for note in notes:
    print("Note: " + note)
sys.exit(0 if all(r[4] for r in rows) else 1)
PYTHON
