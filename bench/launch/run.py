#!/usr/bin/env python3
"""Launch of the app against the minimal Qt Quick window, in one run on this machine.

    bench/launch/run.py [build folder]

Without a folder it builds the Release tree the test command also builds (RAVO_BENCH_BUILD_DIR,
default build-release). Both programs run under one private Xvfb with the same platform (xcb) and
scene-graph backend; a probe preloaded into each reports the first frame with content and, after
the frame a user waits for (the app: its home frame, signed in against the service emulator) has
settled, the resident size, as a whole and by mapping. Prints medians over RAVO_BENCH_ROUNDS rounds (default 5), the ratios
and the goals: first frame at most 1.2 x the minimal window's, resident size at most its + 25 MB.
Then the idle rows: the CPU the app's process takes and the frames its window shows over
RAVO_BENCH_IDLE seconds (default 30) with the window shown, on the home frame disconnected and then
connected, next to the minimal window's over the same time; goals at most 3 % and 5 % of a core.
A last row has the app's window hidden by the driver (disconnected): nothing should move there.
Exits non-zero when a run fails, not when a goal is missed."""
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from bench_world import START_TIMEOUT, World, build_tree, stop  # noqa: E402

TARGETS = ["RavoVPN", "ravo-service", "ravo_launch_probe", "ravo-minimal-window", "ravo_e2e_driver"]
SETTLE_MS = 1500
CONNECT_TIMEOUT = 120
# After the frame a user waits for: what follows it at once (a fade, a first refresh) is not idling.
IDLE_SETTLE_S = 3


class Output:
    """A program's report lines as they come, read on a thread of their own (two lines in one read
    are both kept): which lines came, and the latest frame count of the probe."""

    def __init__(self, stream):
        self.lines = []
        self.frames = 0
        self._ended = False
        self._changed = threading.Condition()
        self._thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self._thread.start()

    def _read(self, stream):
        for raw in stream:
            line = raw.decode(errors="replace").strip()
            with self._changed:
                if line.startswith("ravo-launch: frames "):
                    self.frames = int(line.split()[2])
                else:
                    self.lines.append(line)
                self._changed.notify_all()
        with self._changed:
            self._ended = True
            self._changed.notify_all()

    def wait_for(self, prefix, timeout):
        """The rest of the first line starting with prefix; None when none came in time or the
        program ended."""
        def found():
            return next((line[len(prefix):].strip() for line in self.lines if line.startswith(prefix)), None)

        with self._changed:
            self._changed.wait_for(lambda: found() is not None or self._ended, timeout)
            return found()

    def join(self):
        self._thread.join(10)


def resident_by_mapping(pid):
    """kB resident per mapping of the process: files by name, anonymous memory as [anon] (the heap
    as [heap]), summed over every mapping of one name."""
    sizes = {}
    name = None
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            fields = line.split()
            if "-" in fields[0] and len(fields) >= 5:
                name = os.path.basename(fields[5]) if len(fields) > 5 and fields[5].startswith("/") else \
                    (fields[5] if len(fields) > 5 else "[anon]")
            elif fields[0] == "Rss:":
                sizes[name] = sizes.get(name, 0) + int(fields[1])
    return sizes


def cpu_seconds(pid):
    """User and system time the process has taken so far (its children not counted)."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class LaunchWorld(World):
    """The shared world, with launches and idle runs measured in it."""

    def launch(self, argv, ready_item=None):
        """(ms from the start to the first frame, resident kB once ready, resident kB per mapping
        then) of one launch."""
        env = dict(self.env, LD_PRELOAD=f"{self.build}/bench/launch/libravo_launch_probe.so",
                   RAVO_LAUNCH_SETTLE=str(SETTLE_MS))
        if ready_item:
            env["RAVO_LAUNCH_READY"] = ready_item
        started = time.time() * 1000
        process = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        output = Output(process.stdout)
        try:
            first = output.wait_for("ravo-launch: first-frame", START_TIMEOUT)
            ready = output.wait_for("ravo-launch: ready", START_TIMEOUT)
            mappings = resident_by_mapping(process.pid) if ready is not None else {}
        finally:
            stop(process)
            output.join()
        if first is None or ready is None:
            sys.exit(f"{os.path.basename(argv[0])}: no {'first frame' if first is None else 'ready frame'} came")
        return float(first) - started, int(ready.split()[1]), mappings

    def idle(self, argv, drive=None, hidden=False):
        """(share of one core, frames per second) of the program's own process while idle, window
        shown (or hidden, by the driver): once its first frame settled (the app: once the driver
        reached the home frame, or connected)."""
        probe = f"{self.build}/bench/launch/libravo_launch_probe.so"
        env = dict(self.env, LD_PRELOAD=probe, RAVO_LAUNCH_SETTLE=str(SETTLE_MS), RAVO_LAUNCH_FRAMES="1")
        prefix, timeout = "ravo-launch: ready", START_TIMEOUT
        if drive:
            env.update(LD_PRELOAD=f"{self.build}/tests/e2e/shutdown/libravo_e2e_driver.so {probe}",
                       RAVO_E2E_DRIVE=drive)
            prefix, timeout = ("ravo-e2e: connected", CONNECT_TIMEOUT) if drive == "connect" else \
                ("ravo-e2e: home", START_TIMEOUT)
        # The driver reads commands from its standard input: an open pipe keeps it listening.
        process = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        output = Output(process.stdout)
        try:
            if output.wait_for(prefix, timeout) is None:
                sys.exit(f"{os.path.basename(argv[0])}: no \"{prefix}\" came; it said {output.lines[-3:]}")
            if hidden:
                process.stdin.write(b"hide\n")
                process.stdin.flush()
                if output.wait_for("ravo-e2e: hidden", START_TIMEOUT) is None:
                    sys.exit("RavoVPN: the window did not hide")
            time.sleep(IDLE_SETTLE_S)
            seconds = int(os.environ.get("RAVO_BENCH_IDLE", "30"))
            cpu, frames, started = cpu_seconds(process.pid), output.frames, time.monotonic()
            time.sleep(seconds)
            elapsed = time.monotonic() - started
            return (cpu_seconds(process.pid) - cpu) / elapsed, (output.frames - frames) / elapsed
        finally:
            stop(process)
            output.join()


def main():
    build = build_tree(TARGETS)
    rounds = int(os.environ.get("RAVO_BENCH_ROUNDS", "5"))
    programs = {"RavoVPN (home frame)": ([f"{build}/host/RavoVPN"], "connectButton"),
                "minimal window": ([f"{build}/bench/launch/ravo-minimal-window"], None)}
    figures = {name: ([], []) for name in programs}
    mappings = {name: [] for name in programs}
    with tempfile.TemporaryDirectory() as root:
        world = LaunchWorld(build, root)
        try:
            world.sign_in()
            for _ in range(rounds):
                for name, (argv, ready_item) in programs.items():
                    frame_ms, rss_kb, by_mapping = world.launch(argv, ready_item)
                    figures[name][0].append(frame_ms)
                    figures[name][1].append(rss_kb)
                    mappings[name].append(by_mapping)
            app = programs["RavoVPN (home frame)"][0]
            idle = {"RavoVPN disconnected": world.idle(app, "home"),
                    "RavoVPN connected": world.idle(app, "connect"),
                    "RavoVPN hidden": world.idle(app, "home", hidden=True),
                    "minimal window": world.idle(programs["minimal window"][0])}
        finally:
            world.close()

    print(f"Launch, median of {rounds} (Xvfb, xcb, {build})")
    medians = {name: (statistics.median(f), statistics.median(r) / 1024) for name, (f, r) in figures.items()}
    for name, (frame_ms, rss_mb) in medians.items():
        print(f"  {name:22} first frame {frame_ms:7.0f} ms   resident {rss_mb:6.1f} MB")
    (app_ms, app_mb), (peer_ms, peer_mb) = medians.values()
    print(f"  first frame ratio {app_ms / peer_ms:.2f} (goal <= 1.20: {'met' if app_ms <= 1.2 * peer_ms else 'missed'})")
    print(f"  resident difference {app_mb - peer_mb:+.1f} MB, ratio {app_mb / peer_mb:.2f} "
          f"(goal <= +25 MB: {'met' if app_mb - peer_mb <= 25 else 'missed'})")
    print_mappings(*mappings.values())
    print_idle(idle)


def print_mappings(app_rounds, peer_rounds, shown=14):
    """The mappings where the app's resident size differs most from the minimal window's (medians
    over the rounds; a mapping a round lacks counts 0 there)."""
    def medians(rounds):
        names = set().union(*rounds)
        return {name: statistics.median(r.get(name, 0) for r in rounds) for name in names}

    app, peer = medians(app_rounds), medians(peer_rounds)
    differences = {name: app.get(name, 0) - peer.get(name, 0) for name in set(app) | set(peer)}
    print("  resident by mapping, the app minus the minimal window (MB):")
    for name, kb in sorted(differences.items(), key=lambda item: -abs(item[1]))[:shown]:
        print(f"    {name:40} {kb / 1024:+6.1f}   (app {app.get(name, 0) / 1024:5.1f})")


def print_idle(idle):
    seconds = os.environ.get("RAVO_BENCH_IDLE", "30")
    print(f"Idle over {seconds} s, window shown but in the last row: CPU of the program's process "
          "(% of one core), frames shown")
    peer = idle["minimal window"][0]
    for name, (share, fps) in idle.items():
        print(f"  {name:22} {100 * share:5.1f} %   {fps:5.1f} frames/s")
    for name, goal in (("RavoVPN disconnected", 3), ("RavoVPN connected", 5)):
        share = 100 * idle[name][0]
        print(f"  {name} {share - 100 * peer:+.1f} points over the minimal window "
              f"(goal <= {goal} %: {'met' if share <= goal else 'missed'})")


if __name__ == "__main__":
    main()
