# The busy door's rows of bench/run.sh: whole runs' CPU share beside cat,
# start-up against /bin/echo, kravchek against /bin/true, and five hundred
# doors at once.
import os, resource, select, shutil, statistics, subprocess, time

import bench_lib as b
from bench_lib import add_row, percent

CPU_RUNS = 1 if b.QUICK else 5   # whole busy-door runs per case
START_RUNS = 21 if b.QUICK else 201
KRAVCHEK_RUNS = 21 if b.QUICK else 301
CROWD = 500                      # busy doors at once
CROWD_ROUNDS = 1 if b.QUICK else 3
CROWD_TRIES = 3                  # tries of a round whose doors' memory could not all be read
LONE_RUNS = 1 if b.QUICK else 3  # lone runs per crowd round
TYPING_RATE = 1000.0             # bytes a second
BUSY_MEMORY_KB = 1.8 * 1024

template = None
busy_peaks = []   # (peak KB, ) of every lone busy-door run


def busy_board():
    global template
    if template is None:
        template = os.path.join(b.scratch, "template")
        os.makedirs(template)
        subprocess.run([b.BOARDGEN, template], check=True, stdout=subprocess.DEVNULL)
        b.remote_caller(template)
    folder = b.new_folder("node")
    shutil.copytree(template, folder)
    b.point_board_at(folder, "KRAVMSGS.CFG")
    return folder


class BusyDoor:
    """One kravmsgs run: the caller's modem a pseudo-terminal, the sysop's side
    a pseudo-terminal or nothing."""

    def __init__(self, sysop_terminal=False, typing=False, folder=None):
        self.folder = folder or busy_board()
        self.caller, self.caller_terminal = b.open_terminal(raw=True)
        self.sysop = self.sysop_terminal = None
        if sysop_terminal:
            self.sysop, self.sysop_terminal = b.open_terminal(raw=False)
        self.typing = typing
        self.received = bytearray()
        self.typed = 0
        self.first_byte = self.end = self.status = self.usage = None
        self.peak_kb, self.peak_error = 0, "no output came before it ended"

    def start(self):
        env = b.base_env(MORVANE_COM1=os.ttyname(self.caller_terminal))
        side = self.sysop_terminal if self.sysop_terminal is not None else b.devnull
        self.start_clock = time.time()
        self.pid, self.start_time = b.spawn([b.KRAVMSGS, "KRAVMSGS.CFG"], self.folder, env,
                                            {0: side, 1: side, 2: b.devnull})
        self.pidfd = os.pidfd_open(self.pid)
        if self.sysop_terminal is not None:
            os.close(self.sysop_terminal)
        self.next_key = self.start_time

    def note_memory(self):
        """Read as each piece of the caller's stream comes, the last reading
        follows everything the door does but the write-back and the exit."""
        peak, error = b.resident_peak(self.pid)
        if peak:
            self.peak_kb = max(self.peak_kb, peak)
        elif not self.peak_kb:
            self.peak_error = error

    def wall(self):
        return self.end - self.start_time

    def cpu(self):
        return self.usage.ru_utime + self.usage.ru_stime

    def close(self):
        for fd in (self.caller, self.caller_terminal, self.sysop):
            if fd is not None:
                os.close(fd)


def run_doors(doors, at_phase=None, references=()):
    """Starts every door (at `at_phase` of a clock second when given) and
    serves them to their ends: reads what they send, types for the typists.
    Each of `references` (a program on a line of its own: a Cat or a quiet
    Reader) is typed to as the first door is, the first written to taking
    turns with the door key by key, and its CPU is read when the last door
    ends; returns each one's CPU seconds over that time."""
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
    cat_start = [b.schedstat(cat.pid)[0] for cat in references]
    for cat in references:
        poller.register(cat.controller, select.EPOLLIN)
        owner[cat.controller] = ("cat", cat)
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
                data = b.read_some(fd)
                if data and door.first_byte is None:
                    door.first_byte = time.perf_counter()
                door.received += data
                if data and door.end is None:
                    door.note_memory()
                if not data:
                    poller.unregister(fd)
            elif role == "cat":
                door.drain()
            elif not b.read_some(fd):
                poller.unregister(fd)
        now = time.perf_counter()
        for door in typists:
            while door.next_key <= now:
                lines = [door.caller] + [r.controller for r in references if door is doors[0]]
                if door.typed % 2:
                    lines.reverse()  # the door and its reference take turns at being first
                for fd in lines:
                    try:
                        os.write(fd, b"x")
                        if fd == door.caller:
                            door.typed += 1
                    except OSError:
                        pass
                door.next_key += 1.0 / TYPING_RATE
    cat_cpu = [(b.schedstat(cat.pid)[0] - start) / 1e9 for cat, start in zip(references, cat_start)]
    for cat in references:
        poller.unregister(cat.controller)
    for door in doors:
        while True:
            data = b.read_some(door.caller)
            if not data:
                break
            door.received += data
        door.close()
    poller.close()
    return cat_cpu


def measure_cpu():
    # The busy door takes what the caller types in and echoes none of it: its
    # reference does the same, the bench's reader reading the typing on a
    # line of its own and writing nothing back.
    print("whole busy-door runs on a pseudo-terminal modem, the bench's reader on a line of its "
          "own beside each (reading the typing, writing nothing back)", flush=True)
    cases = [("quiet caller, headless", False, False, 0.2),
             ("quiet caller, sysop's terminal", False, True, 0.2),
             ("caller typing 1,000 B/s, headless", True, False, 0.3),
             ("caller typing 1,000 B/s, sysop's terminal", True, True, 0.3)]
    for title, typing, sysop, limit in cases:
        shares, cat_shares, problems, rates = [], [], [], []
        for _ in range(CPU_RUNS):
            door = BusyDoor(sysop_terminal=sysop, typing=typing)
            reader = b.Reader(None)
            if not reader.ready:
                problems.append("the reader never started")
            cat_cpu = run_doors([door], references=[reader])[0]
            reader.close()
            shares.append(100.0 * door.cpu() / door.wall())
            cat_shares.append(100.0 * cat_cpu / door.wall())
            rates.append(door.typed / door.wall())
            busy_peaks.append(door.peak_kb)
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
        reference = f"reader: {percent(statistics.median(cat_shares))}"
        if typing:  # the door takes the typing in at its wakes, not a key at a time
            reference += " (reads each key as it comes)"
        add_row(f"busy door CPU share, {title}", measured, f"<= {limit} %", reference,
                share <= limit and not problems)


def measure_startup():
    print("start-up, exec to the first byte on a pseudo-terminal", flush=True)
    start_board = busy_board()

    def first_byte_time(argv, folder, env, output_is_terminal):
        controller, terminal = b.open_terminal(raw=True)
        if output_is_terminal:
            descriptors = {0: b.devnull, 1: terminal, 2: b.devnull}
        else:
            descriptors = {0: b.devnull, 1: b.devnull, 2: b.devnull}
            env = dict(env, MORVANE_COM1=os.ttyname(terminal))
        pid, start = b.spawn(argv, folder, env, descriptors)
        poller = select.poll()
        poller.register(controller, select.POLLIN)
        got = None
        if poller.poll(10000):
            got = time.perf_counter() - start
        b.stop(pid)
        os.close(controller)
        os.close(terminal)
        return got

    door_times, echo_times = [], []
    for _ in range(START_RUNS):
        echo_times.append(first_byte_time(["/bin/echo", "x"], b.scratch, b.base_env(), True))
        door_times.append(first_byte_time([b.KRAVMSGS, "KRAVMSGS.CFG"], start_board, b.base_env(),
                                          False))
    title = "busy door start-up, exec to first byte, against /bin/echo"
    if None in door_times or None in echo_times:
        add_row(title, "FAILED: no first byte", "<= 1.3 x", "", False)
        return
    door_median, echo_median = statistics.median(door_times), statistics.median(echo_times)
    ratio = door_median / echo_median
    add_row(title, f"{ratio:.2f} x ({door_median * 1e3:.2f} ms)", "<= 1.3 x",
            f"/bin/echo: {echo_median * 1e3:.2f} ms", ratio <= 1.3)


def measure_kravchek(flag_env):
    print("kravchek DISPLAY against /bin/true", flush=True)

    def run_time(argv, env):
        pid, start = b.spawn(argv, b.scratch, env, {0: b.devnull, 1: b.devnull, 2: b.devnull})
        _, status = os.waitpid(pid, 0)
        return time.perf_counter() - start, os.waitstatus_to_exitcode(status)

    run_time([b.KRAVCHEK, "DISPLAY"], flag_env)  # the flag made once, as on a running board
    check_times, true_times, codes = [], [], set()
    for _ in range(KRAVCHEK_RUNS):
        true_times.append(run_time(["/bin/true"], b.base_env())[0])
        elapsed, code = run_time([b.KRAVCHEK, "DISPLAY"], flag_env)
        check_times.append(elapsed)
        codes.add(code)
    check_median, true_median = statistics.median(check_times), statistics.median(true_times)
    ratio = check_median / true_median
    add_row("kravchek DISPLAY, exec to exit, against /bin/true",
            f"{ratio:.2f} x ({check_median * 1e3:.2f} ms)"
            + ("" if codes == {0} else f" FAILED: exit codes {sorted(codes)}"),
            "<= 1.2 x", f"/bin/true: {true_median * 1e3:.2f} ms", ratio <= 1.2 and codes == {0})


def crowd_size():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    crowd, probe = CROWD, []
    try:
        while len(probe) < 2 * crowd:
            probe.extend(os.openpty())
    except OSError as error:
        crowd = len(probe) // 2 - 4
        b.notes.append(f"only {crowd} doors at once: the system gave {len(probe) // 2} "
                       f"pseudo-terminals ({error.strerror})")
    for fd in probe:
        os.close(fd)
    return crowd


def crowd_round(boards):
    """One round: every door at once, then lone runs started at the point of
    the clock second the slowest started at. Returns (doors, lone runs, the
    doors whose memory could not be read)."""
    doors = [BusyDoor(folder=folder) for folder in boards]
    run_doors(doors, at_phase=0.05)
    slowest = max(doors, key=BusyDoor.wall)
    lone = []
    for _ in range(LONE_RUNS):
        alone = BusyDoor(folder=boards[0])
        run_doors([alone], at_phase=slowest.start_clock % 1.0)
        lone.append(alone)
    unread = [(i, d) for i, d in enumerate(doors) if d.peak_kb == 0]
    return doors, lone, unread


def measure_crowd():
    crowd = crowd_size()
    print(f"{crowd} busy doors on {crowd} pseudo-terminals at once", flush=True)
    boards = [busy_board() for _ in range(crowd)]
    ratios, lone_walls, peak_kb, lone_kb, failures = [], [], 0, 0, []
    for number in range(1, CROWD_ROUNDS + 1):
        for attempt in range(1, CROWD_TRIES + 1):
            doors, lone, unread = crowd_round(boards)
            for i, door in unread[:5]:
                b.notes.append(f"round {number}, try {attempt}: the memory of door {i + 1} "
                               f"(pid {door.pid}, {door.folder}) could not be read: "
                               f"{door.peak_error}")
            if len(unread) > 5:
                b.notes.append(f"round {number}, try {attempt}: and of {len(unread) - 5} more")
            if not unread:
                break
            if attempt < CROWD_TRIES:
                print(f"  round {number}: {len(unread)} doors' memory could not be read "
                      f"(door {unread[0][0] + 1}: {unread[0][1].peak_error}); the round again",
                      flush=True)
        if unread:
            failures.append(f"round {number}: {len(unread)} doors' memory could not be read in "
                            f"{CROWD_TRIES} tries")
        lone_wall = statistics.median(d.wall() for d in lone)
        stream = lone[0].received
        bad_exit = sum(1 for d in doors if d.status != 0)
        bad_stream = sum(1 for d in doors if d.received != stream)
        if bad_exit or bad_stream or b"reloads . . ." not in stream:
            failures.append(f"round {number}: {bad_exit} exit codes not 0, "
                            f"{bad_stream} caller streams differ")
        ratios.append(max(d.wall() for d in doors) / lone_wall)
        lone_walls.append(lone_wall)
        peak_kb = max(peak_kb, max(d.peak_kb for d in doors))
        lone_kb = max(lone_kb, max(d.peak_kb for d in lone))
        busy_peaks.extend(d.peak_kb for d in lone)
    add_row(f"{crowd} doors at once: every exit 0 and every caller stream complete",
            "yes" if not failures else "NO: " + "; ".join(failures), "all",
            "a lone run's stream", not failures)
    ratio = statistics.median(ratios)
    add_row(f"{crowd} doors at once: slowest wall time against a lone run",
            f"{ratio:.3f} x (rounds: " + ", ".join(f"{r:.3f}" for r in ratios) + ")",
            "<= 1.1 x", f"a lone run: {statistics.median(lone_walls):.2f} s", ratio <= 1.1)
    add_row(f"{crowd} doors at once: peak memory (VmHWM) of each process",
            f"{peak_kb / 1024:.2f} MB", f"<= {BUSY_MEMORY_KB / 1024:.1f} MB",
            f"a lone run: {lone_kb / 1024:.2f} MB", 0 < peak_kb <= BUSY_MEMORY_KB)
