# The example door's rows of bench/run.sh: idle at its menu (wake-ups, CPU,
# peak memory), a caller typing, key to echo and a flood at its word prompt,
# and a 1 MiB bulletin paged through, each beside a reference measured here.
import os, select, statistics, time

import bench_lib as b
from bench_lib import add_row, percent

IDLE_WINDOW = 20.0 if b.QUICK else 150.0   # seconds at the menu
TYPE_SECONDS = 3.0 if b.QUICK else 4.0    # each round of typing
TYPE_ROUNDS = 1 if b.QUICK else 5          # each with a door and a cat of its own
TYPING_RATE = 1000.0
LATENCY_KEYS = 50 if b.QUICK else 300
FLOOD = 1 << 20
PAGE_FILE = (128 << 10) if b.QUICK else (1 << 20)
PAGE_BUDGET = 5.0 if b.QUICK else 60.0   # seconds of paging, after which "E" ends the display
IDLE_MEMORY_KB = 2 * 1024
LETTERS = b"abcdefghijklmnopqrstuvwxyz"

reader_peak = None


def reader_peak_kb():
    """The peak memory of the bench's own board reader, read while it waits."""
    global reader_peak
    if reader_peak is None:
        reader = b.Reader(b.demo_board(remote=False), "DEMO.CFG")
        reader_peak = b.resident_peak(reader.pid)[0] if reader.ready else 0
        reader.close()
    return reader_peak


class Demo:
    """morvane-demo on a copy of its board: the caller local (the sysop's
    pseudo-terminal is the screen and the keyboard) or remote on COM1, a
    pseudo-terminal of its own, the sysop's side headless. `line` is the
    side this script reads and types on."""

    def __init__(self, remote, folder=None, sysop_terminal=False):
        self.folder = folder or b.demo_board(remote)
        self.line, self.terminal = b.open_terminal(raw=remote)
        self.sysop = self.sysop_terminal = None
        if remote and sysop_terminal:
            self.sysop, self.sysop_terminal = b.open_terminal(raw=False)
            env = b.base_env(MORVANE_COM1=os.ttyname(self.terminal))
            sides = {0: self.sysop_terminal, 1: self.sysop_terminal, 2: b.devnull}
        elif remote:
            env = b.base_env(MORVANE_COM1=os.ttyname(self.terminal), MORVANE_HEADLESS="1")
            sides = {0: b.devnull, 1: b.devnull, 2: b.devnull}
        else:
            env, sides = b.base_env(), {0: self.terminal, 1: self.terminal, 2: b.devnull}
        self.pid, _ = b.spawn([b.DEMO, "DEMO.CFG"], self.folder, env, sides)
        self.seen = bytearray()

    def read(self):
        """What the caller's line sends now; the sysop's screen read and let go."""
        if self.sysop is not None:
            while b.read_some(self.sysop):
                pass
        return b.read_some(self.line)

    def serve(self, seconds, until=None):
        """Reads the caller's line into `seen` (and lets the sysop's screen
        go) for `seconds`, or until `until` comes; True when it came."""
        deadline, start = time.monotonic() + seconds, len(self.seen)
        sides = [fd for fd in (self.line, self.sysop) if fd is not None]
        while time.monotonic() < deadline:
            select.select(sides, [], [], max(0.0, deadline - time.monotonic()))
            self.seen += self.read()
            if until is not None and until in self.seen[max(0, start - len(until)):]:
                return True
        return False

    def wait_for(self, text, seconds=20.0):
        if not self.serve(seconds, until=text):
            raise RuntimeError(f"the example door never showed {text!r}")

    def at_menu(self):
        self.wait_for(b"Your choice")
        self.serve(0.5)  # the door waiting for a key

    def at_word_prompt(self):
        self.at_menu()
        os.write(self.line, b"N")
        self.wait_for(b"favourite word: ")
        self.serve(0.3)

    def close(self):
        b.stop(self.pid)
        for fd in (self.line, self.terminal, self.sysop, self.sysop_terminal):
            if fd is not None:
                os.close(fd)


def attempt(title, target, work):
    """Runs work(); a door that never reaches its prompt is a failed row."""
    try:
        work()
    except (RuntimeError, OSError) as error:
        add_row(title, f"FAILED: {error}", target, "", False)


def measure_idle():
    title = f"example door at its menu, status rows shown, {IDLE_WINDOW:.0f} s"
    print(f"the example door waiting at its menu for {IDLE_WINDOW:.0f} s, the board reader "
          "blocked in read() beside it", flush=True)

    def work():
        demo = Demo(remote=False)
        reader = b.Reader(b.demo_board(remote=False), "DEMO.CFG")
        try:
            demo.at_menu()
            shown = b"\x1b[24;" in demo.seen or b"\x1b[25;" in demo.seen
            door_before, reader_before = b.schedstat(demo.pid), b.schedstat(reader.pid)
            start = time.monotonic()
            demo.serve(IDLE_WINDOW)
            door_after, reader_after = b.schedstat(demo.pid), b.schedstat(reader.pid)
            elapsed = time.monotonic() - start
            door_peak, reader_peak_now = b.resident_peak(demo.pid)[0], b.resident_peak(reader.pid)[0]
        finally:
            demo.close()
            reader.close()
        minutes = elapsed / 60.0
        wakes = (door_after[1] - door_before[1]) / minutes
        reader_wakes = (reader_after[1] - reader_before[1]) / minutes
        share = 100.0 * (door_after[0] - door_before[0]) / (elapsed * 1e9)
        reader_share = 100.0 * (reader_after[0] - reader_before[0]) / (elapsed * 1e9)
        suffix = "" if shown else " FAILED: no status rows seen"
        add_row(f"{title}: wake-ups a minute", f"{wakes:.1f}{suffix}", "<= 2",
                f"blocked in read(): {reader_wakes:.1f}", wakes <= 2 and shown)
        add_row(f"{title}: CPU of one core", percent(share), "<= 0.001 %",
                f"blocked in read(): {percent(reader_share)}", share <= 0.001)
        add_row("example door idle at its menu: peak memory (VmHWM)",
                f"{door_peak / 1024:.2f} MB", f"<= {IDLE_MEMORY_KB / 1024:.0f} MB",
                f"board reader: {reader_peak_now / 1024:.2f} MB",
                0 < door_peak <= IDLE_MEMORY_KB)

    attempt(title, "<= 2", work)


def pump(pairs, seconds):
    """Types TYPING_RATE letters a second on each line of `pairs` ((fd,
    drain) for each) for `seconds`, reading what comes back. The line
    written first takes turns key by key: the first written pays more."""
    poller = select.poll()
    for fd, _ in pairs:
        poller.register(fd, select.POLLIN)
    drains = dict(pairs)
    start = time.perf_counter()
    next_key, typed = start, 0
    while next_key < start + seconds:
        for fd, _ in poller.poll(max(0.0, next_key - time.perf_counter()) * 1000.0):
            drains[fd]()
        while next_key <= time.perf_counter():
            letter = LETTERS[typed % len(LETTERS):][:1]
            first = typed % len(pairs)
            for fd, _ in pairs[first:] + pairs[:first]:
                os.write(fd, letter)
            typed += 1
            next_key += 1.0 / TYPING_RATE
    return typed / (time.perf_counter() - start)


def measure_typing():
    title = "a caller typing 1,000 B/s at the example door's word prompt: CPU against cat's"
    print("a caller typing at the example door's word prompt (remote on COM1, headless), "
          f"cat on a line of its own typed to alike, {TYPE_ROUNDS} rounds", flush=True)

    def round_of_typing(number):
        demo, cat = Demo(remote=True), b.Cat()
        try:
            demo.at_word_prompt()
            b.same_cpu(demo.pid, cat.pid, round_number=number)
            door_before, cat_before = b.schedstat(demo.pid), b.schedstat(cat.pid)
            start = time.monotonic()
            rate = pump([(demo.line, lambda: demo.seen.extend(b.read_some(demo.line))),
                         (cat.controller, cat.drain)], TYPE_SECONDS)
            elapsed = time.monotonic() - start
            door_after, cat_after = b.schedstat(demo.pid), b.schedstat(cat.pid)
        finally:
            b.any_cpu()
            demo.close()
            cat.close()
        share = 100.0 * (door_after[0] - door_before[0]) / (elapsed * 1e9)
        cat_share = 100.0 * (cat_after[0] - cat_before[0]) / (elapsed * 1e9)
        return {"ratio": share / cat_share if cat_share else float("inf"), "share": share,
                "cat_share": cat_share, "rate": rate,
                "wakes": (door_after[1] - door_before[1]) / elapsed,
                "cat_wakes": (cat_after[1] - cat_before[1]) / elapsed}

    def work():
        # A round's ratio depends much on where the two land among the CPUs
        # (and what else runs there): each round starts a door and a cat of
        # its own, the two on one CPU, another each round, and the figure is
        # the median round's, every round shown.
        rounds = [round_of_typing(number) for number in range(TYPE_ROUNDS)]
        median = sorted(rounds, key=lambda r: r["ratio"])[len(rounds) // 2]
        shown = ", ".join(f"{r['ratio']:.2f}" for r in rounds)
        add_row(title, f"{median['ratio']:.2f} x (rounds: {shown}; the median's {percent(median['share'])}, "
                f"{median['wakes']:.0f} wake-ups a second, typed {median['rate']:.0f} B/s for "
                f"{TYPE_SECONDS:.0f} s)", "<= 1.2 x",
                f"cat: {percent(median['cat_share'])}, {median['cat_wakes']:.0f} wake-ups a second "
                "(each key echoed alone, the door's with its colour)", median["ratio"] <= 1.2)

    attempt(title, "<= 1.2 x", work)


def echo_time(fd):
    """Seconds from one key written to `fd` to the first byte back."""
    while b.read_some(fd):
        pass
    start = time.perf_counter()
    os.write(fd, b"k")
    select.select([fd], [], [], 5.0)
    got = time.perf_counter() - start
    time.sleep(0.002)  # the rest of the echo (its colour) comes in
    while b.read_some(fd):
        pass
    return got


def measure_latency():
    title = "key to echo at the example door's word prompt, against cat"
    print(f"key to echo, {LATENCY_KEYS} keys, the door and cat in turn", flush=True)

    def work():
        demo, cat = Demo(remote=True), b.Cat()
        try:
            demo.at_word_prompt()
            b.same_cpu(demo.pid, cat.pid)
            door_times, cat_times = [], []
            for key in range(LATENCY_KEYS):  # the first of the two taking turns
                if key % 2:
                    cat_times.append(echo_time(cat.controller))
                door_times.append(echo_time(demo.line))
                if not key % 2:
                    cat_times.append(echo_time(cat.controller))
        finally:
            b.any_cpu()
            demo.close()
            cat.close()
        door, cat_median = statistics.median(door_times), statistics.median(cat_times)
        ratio = door / cat_median
        add_row(title, f"{ratio:.2f} x ({door * 1e6:.0f} us, median)", "<= 1.2 x",
                f"cat: {cat_median * 1e6:.0f} us", ratio <= 1.2)

    attempt(title, "<= 1.2 x", work)


def flood(fd, answered, seconds=120.0):
    """Writes FLOOD letters and an Enter to `fd` as fast as the line takes
    them, reading what comes back; seconds until answered(what came back)."""
    data = (LETTERS * (FLOOD // len(LETTERS) + 1))[:FLOOD] + b"\r"
    back = bytearray()
    start = time.perf_counter()
    sent = 0
    while time.perf_counter() - start < seconds:
        readable, writable, _ = select.select([fd], [fd] if sent < len(data) else [], [], 1.0)
        if readable:
            back += b.read_some(fd)
            if sent == len(data) and answered(back):
                return time.perf_counter() - start
        if writable:
            try:
                sent += os.write(fd, data[sent:sent + 65536])
            except BlockingIOError:
                pass
    raise RuntimeError(f"the flood was not answered in {seconds:.0f} s ({sent} bytes taken)")


def measure_flood():
    title = "a flood of 1 MiB at the example door's word prompt: drain rate"
    print("a flood of 1 MiB and an Enter at the word prompt, and at cat", flush=True)

    def work():
        demo, cat = Demo(remote=True), b.Cat()
        try:
            demo.at_word_prompt()
            door = flood(demo.line, lambda back: b"You said" in back[-(64 << 10):])
            cat_time = flood(cat.controller, lambda back: len(back) >= FLOOD + 1)
        finally:
            demo.close()
            cat.close()
        rate, cat_rate = FLOOD / door / 2**20, FLOOD / cat_time / 2**20
        add_row(title, f"{rate:.2f} MiB/s (until the Enter after it is answered)", ">= 10 MiB/s",
                f"cat: {cat_rate:.1f} MiB/s", rate >= 10.0)

    attempt(title, ">= 10 MiB/s", work)


def page_text():
    line = b"The quick brown fox jumps over the lazy dog; " * 2
    lines = []
    for number in range(PAGE_FILE // 80 + 1):
        lines.append((f"{number:6d} ".encode() + line)[:78] + b"\r\n")
    return b"".join(lines)[:PAGE_FILE]


def measure_paging(sysop_terminal):
    size = f"{PAGE_FILE >> 20} MiB" if PAGE_FILE >= 1 << 20 else f"{PAGE_FILE >> 10} KiB"
    side = "the sysop's terminal" if sysop_terminal else "headless"
    title = f"a {size} bulletin through the text display, Enter at every page, {side}"
    print(f"{title} (the example door's bulletin 1, remote caller)", flush=True)

    def work():
        folder = b.demo_board(remote=True)
        text = page_text()
        with open(os.path.join(folder, "BULL1.TXT"), "wb") as f:
            f.write(text)
        demo = Demo(remote=True, folder=folder, sysop_terminal=sysop_terminal)
        try:
            demo.at_menu()
            os.write(demo.line, b"B")
            demo.wait_for(b"Which bulletin")
            demo.serve(0.2)
            seen, pages, looked = bytearray(), 0, 0
            start = time.perf_counter()
            os.write(demo.line, b"1")
            deadline, stopped = start + PAGE_BUDGET + 60.0, False
            while True:
                if time.perf_counter() > deadline:
                    raise RuntimeError(f"the bulletin did not end ({pages} pages)")
                select.select([fd for fd in (demo.line, demo.sysop) if fd is not None], [], [],
                              1.0)
                seen += demo.read()
                found = seen.find(b" to end...", looked)
                if found >= 0:
                    pages += 1
                    looked = found + 1
                    stopped = time.perf_counter() - start > PAGE_BUDGET
                    os.write(demo.line, b"E" if stopped else b"\r")
                elif seen.find(b"to continue...", looked) >= 0:
                    break
                else:
                    looked = max(looked, len(seen) - 16)
            elapsed = time.perf_counter() - start
        finally:
            demo.close()
        cat_controller, cat_terminal = b.open_terminal(raw=True)
        pid, cat_start = b.spawn([b.CAT, os.path.join(folder, "BULL1.TXT")], folder, b.base_env(),
                                 {0: b.devnull, 1: cat_terminal, 2: b.devnull})
        got = 0
        while got < len(text):
            select.select([cat_controller], [], [], 5.0)
            data = b.read_some(cat_controller)
            if not data:
                break
            got += len(data)
        cat_time = time.perf_counter() - cat_start
        b.stop(pid)
        os.close(cat_controller)
        os.close(cat_terminal)
        per_page = elapsed / max(pages, 1) * 1e3
        file_pages = max(1, text.count(b"\n") // 21)  # a page prompt every 21 lines
        shown = f"{pages} pages in {elapsed:.2f} s" + (", then E" if stopped else "")
        add_row(title, f"{per_page:.2f} ms a page ({shown})",
                "<= 2 ms", f"cat of the file: {cat_time / file_pages * 1e3:.3f} ms a page",
                pages > 0 and per_page <= 2.0)

    attempt(title, "<= 2 ms", work)
