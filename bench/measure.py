# The measurements of bench/run.sh, in one run, and the table they make:
#   python3 bench/measure.py BUILD-FOLDER SOURCE-TREE
# (run.sh builds what it needs and calls this). BENCH_ONLY names the parts to
# measure (cpu,idle,startup,kravchek,typing,latency,flood,paging,output,
# memory,crowd,throughput), all of them when unset; BENCH_QUICK=1 takes a
# rough look with fewer and shorter runs. Exits 1 when a figure misses its
# target.
import json, os, platform, shutil, statistics, subprocess, sys, time

sys.dont_write_bytecode = True
import bench_lib as b

b.setup(sys.argv[1], sys.argv[2])
import busy_rows, demo_rows, output_rows

only = set(filter(None, os.environ.get("BENCH_ONLY", "").split(",")))
flag_name = f"/morvane-bench-flag-{os.getpid()}"
flag_env = b.base_env(MORVANE_FLAG=flag_name)


def measure_memory():
    print("peak memory (VmHWM) of the busy door's lone runs, the bench's board reader beside",
          flush=True)
    if not busy_rows.busy_peaks:
        run = busy_rows.BusyDoor()
        busy_rows.run_doors([run])
        busy_rows.busy_peaks.append(run.peak_kb)
    peaks = [p for p in busy_rows.busy_peaks if p]
    reader = demo_rows.reader_peak_kb()
    limit = busy_rows.BUSY_MEMORY_KB
    if not peaks:
        b.add_row("busy door: peak memory (VmHWM)", "FAILED: never read", f"<= {limit / 1024:.1f} MB",
                  "", False)
        return
    b.add_row("busy door: peak memory (VmHWM)",
              f"{max(peaks) / 1024:.2f} MB (the most of {len(peaks)} runs)",
              f"<= {limit / 1024:.1f} MB", f"board reader: {reader / 1024:.2f} MB",
              max(peaks) <= limit)


def measure_throughput():
    print("throughput (bench/throughput_bench)", flush=True)
    result = subprocess.run([b.THROUGHPUT, "--benchmark_repetitions=5",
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
        b.add_row(titles.get(name, name), measured, "-", "", True)


parts = [("cpu", busy_rows.measure_cpu),
         ("idle", demo_rows.measure_idle),
         ("startup", busy_rows.measure_startup),
         ("kravchek", lambda: busy_rows.measure_kravchek(flag_env)),
         ("typing", demo_rows.measure_typing),
         ("latency", demo_rows.measure_latency),
         ("flood", demo_rows.measure_flood),
         ("paging", lambda: demo_rows.measure_paging(sysop_terminal=False)),
         ("paging", lambda: demo_rows.measure_paging(sysop_terminal=True)),
         ("output", output_rows.measure_output),
         ("crowd", busy_rows.measure_crowd),
         ("memory", measure_memory),
         ("throughput", measure_throughput)]
began = time.monotonic()
try:
    for name, measure in parts:
        if not only or name in only:
            measure()
finally:
    subprocess.run([b.KRAVCHEK, "FLAGOFF"], env=flag_env, stdout=subprocess.DEVNULL)
    try:
        os.unlink("/dev/shm" + flag_name)
    except OSError:
        pass
    shutil.rmtree(b.scratch, ignore_errors=True)

cpu = "unknown processor"
with open("/proc/cpuinfo") as f:
    for line in f:
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
print()
print(f"Machine: {platform.node()}: {cpu}, {os.cpu_count()} CPUs, Linux {platform.release()}, "
      f"load average {os.getloadavg()[0]:.2f} at the end")
print(f"Build: {b.build} (Release); measured in {time.monotonic() - began:.0f} s")
width = max(len(r[0]) for r in b.rows)
measured_width = min(60, max(len(r[1]) for r in b.rows))
print(f"{'figure':<{width}}  {'measured':<{measured_width}}  {'target':<11}  reference")
for figure, measured, target, reference, ok in b.rows:
    print(f"{figure:<{width}}  {measured:<{measured_width}}  {target:<11}  {reference}"
          + ("" if ok else "  <- MISSED"))
for note in b.notes:
    print("Note: " + note)
sys.exit(0 if all(r[4] for r in b.rows) else 1)
