# What every measurement of bench/run.sh shares: the programs, the scratch
# boards, pseudo-terminals, starting processes, reading the kernel's counts
# of a process (running time, times run, peak memory), the reference
# processes (cat, the bench's own board reader) and the rows of the table.
import fcntl, os, select, shutil, signal, struct, subprocess, tempfile, termios, time, tty

build = tree = scratch = None
KRAVMSGS = KRAVCHEK = DEMO = BOARDGEN = THROUGHPUT = READER = OUTPUT_DOOR = None
DEMO_SAMPLE = None
CAT = shutil.which("cat")
QUICK = os.environ.get("BENCH_QUICK") == "1"  # a rough look while working on the script
devnull = os.open(os.devnull, os.O_RDWR)
rows = []   # (figure, measured, target, reference, ok)
notes = []


def setup(build_folder, source_tree):
    global build, tree, scratch, KRAVMSGS, KRAVCHEK, DEMO, BOARDGEN, THROUGHPUT, READER
    global OUTPUT_DOOR, DEMO_SAMPLE
    build, tree = build_folder, source_tree
    KRAVMSGS = os.path.join(build, "kravmsgs")
    KRAVCHEK = os.path.join(build, "kravchek")
    DEMO = os.path.join(build, "morvane-demo")
    BOARDGEN = os.path.join(build, "morvane-boardgen")
    THROUGHPUT = os.path.join(build, "bench", "throughput_bench")
    READER = os.path.join(build, "bench", "board_reader")
    OUTPUT_DOOR = os.path.join(build, "output_door")
    DEMO_SAMPLE = os.path.join(tree, "examples", "demo", "board")
    scratch = tempfile.mkdtemp(prefix="morvane-bench-")


def add_row(figure, measured, target, reference, ok):
    rows.append((figure, measured, target, reference, ok))
    print(f"  {figure}: {measured}" + (f"  [{reference}]" if reference else "")
          + ("" if ok else "   (misses the target)"), flush=True)


def percent(x):
    return f"{x:.4f} %" if x < 0.1 else f"{x:.2f} %"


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


def waiting_bytes(terminal):
    """The bytes written to the line that its program has not read yet."""
    return struct.unpack("i", fcntl.ioctl(terminal, termios.FIONREAD, b"\0\0\0\0"))[0]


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


def same_cpu(*pids, round_number=0):
    """Puts the processes `pids` on one CPU of their own, another each round,
    and this script on another, so that a program and its reference run on
    the same core, at its speed and beside the same neighbours: where two of
    them land among the CPUs moves their ratio more than anything measured.
    Returns the CPU, or None where the machine has too few to choose from."""
    cpus = sorted(os.sched_getaffinity(0))
    if len(cpus) < 3:
        return None
    typist, chosen = cpus[0], cpus[1 + round_number % (len(cpus) - 1)]
    os.sched_setaffinity(0, {typist})
    for pid in pids:
        os.sched_setaffinity(pid, {chosen})
    return chosen


def any_cpu():
    """Lets this script run anywhere again after same_cpu()."""
    os.sched_setaffinity(0, set(range(os.cpu_count() or 1)))


def stop(pid):
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)


def read_some(fd):
    try:
        return os.read(fd, 65536)
    except (BlockingIOError, OSError):
        return b""


def schedstat(pid):
    """(nanoseconds run on a CPU, times run on a CPU) of a running process."""
    with open(f"/proc/{pid}/schedstat") as f:
        fields = f.read().split()
    return int(fields[0]), int(fields[2])


def resident_peak(pid):
    """(peak resident memory in KB (VmHWM), why it could not be read). A
    process that has ended but is not yet reaped has no memory left to read.
    (The ru_maxrss of wait4() is no good here: a child started by this script
    inherits the script's own peak from before its exec.)"""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]), None
        return 0, "it had ended before its memory was read"
    except OSError as error:
        return 0, f"/proc/{pid}/status: {error.strerror}"


def replace_crlf_line(path, number, text):
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    lines[number - 1] = text.encode()
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines))


def point_board_at(folder, config):
    replace_crlf_line(os.path.join(folder, config), 1, os.path.join(folder, "PCBOARD.SYS"))
    replace_crlf_line(os.path.join(folder, "PCBOARD.DAT"), 29, os.path.join(folder, "USERS"))


def remote_caller(folder):
    """A remote caller on COM1 at 9600: speed (offset 13), connect (18), port (125)."""
    with open(os.path.join(folder, "PCBOARD.SYS"), "r+b") as f:
        for offset, value in ((13, b"9600 "), (18, b"9600 "), (125, b"1")):
            f.seek(offset)
            f.write(value)


folder_count = 0


def new_folder(kind):
    global folder_count
    folder_count += 1
    return os.path.join(scratch, f"{kind}{folder_count}")


def demo_board(remote):
    """A copy of the example door's board, its caller local or on COM1."""
    folder = new_folder("demo")
    shutil.copytree(DEMO_SAMPLE, folder)
    point_board_at(folder, "DEMO.CFG")
    if remote:
        remote_caller(folder)
    return folder


def serve(fd, seen, seconds, until=None):
    """Reads fd into `seen` for `seconds`, or until `until` is in it
    (counted from `seen`'s length at the call); True when it came."""
    deadline = time.monotonic() + seconds
    start = len(seen)
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        if ready:
            data = read_some(fd)
            seen.extend(data)
            if until is not None and until in seen[max(0, start - len(until)):]:
                return True
    return False


class Cat:
    """`cat` on a pseudo-terminal of its own, set as the door's line is (raw),
    writing back what it reads: the least a program can do with a caller's
    bytes, and the reference for what the door does with them."""

    def __init__(self):
        self.controller, self.terminal = open_terminal(raw=True)
        self.pid, _ = spawn([CAT], scratch, base_env(), {0: self.terminal, 1: self.terminal,
                                                        2: devnull})
        # Started and waiting in read(): one byte written back.
        os.write(self.controller, b".")
        if not serve(self.controller, bytearray(), 10.0, until=b"."):
            raise RuntimeError("cat never wrote back")
        self.received = bytearray()

    def drain(self):
        while True:
            data = read_some(self.controller)
            if not data:
                return
            self.received += data

    def close(self):
        stop(self.pid)
        os.close(self.controller)
        os.close(self.terminal)


class Reader:
    """The bench's own C program (bench/board_reader.c): reads the four board
    files whole, says so with one byte, then blocks in read() on its standard
    input, a quiet pseudo-terminal. The reference for an idle door's CPU and
    wake-ups (none) and for its peak memory (the least a door's job needs).
    Given no board (`config` None) it reads no files: then, typed to, it
    reads every byte and writes nothing back, the reference for a door that
    takes a caller's typing in and echoes none of it."""

    def __init__(self, folder, config=None):
        self.controller, self.terminal = open_terminal(raw=True)
        files = [config, "PCBOARD.SYS", "PCBOARD.DAT", "USERS"] if config else []
        self.pid, _ = spawn([READER] + files, folder or scratch, base_env(),
                            {0: self.terminal, 1: self.terminal, 2: devnull})
        self.ready = serve(self.controller, bytearray(), 10.0, until=b"r")

    def drain(self):
        while read_some(self.controller):
            pass

    def close(self):
        stop(self.pid)
        os.close(self.controller)
        os.close(self.terminal)
