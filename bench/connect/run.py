#!/usr/bin/env python3
"""Press -> "已連線" of the real app on a machine that looks like a desktop.

    bench/connect/run.py [build folder]

Without a folder it builds the Release tree the test command also builds (RAVO_BENCH_BUILD_DIR,
default build-release). As root it runs in a private network namespace (scripts/private_network.sh)
with the demo's emulator ports, elsewhere on the machine's network with ports of the system's
choice. Before the runs it tops the processes the machine shows up to RAVO_BENCH_PROCESSES
(default 300) with idle ones, as on a desktop; it prints what a port listing with lsof (every
process's descriptors) takes there, which the engine no longer runs at a press: it binds.

Each of RAVO_BENCH_ROUNDS rounds (default 5) starts the app (signed in, straight to its home
frame) and, through the end-to-end driver preloaded into it, after RAVO_BENCH_IDLE seconds
(default 3, a user finding the button) presses the button: the first connect after a start. Then,
connected, two node changes from the nodes screen (tap -> "已連線"), then RAVO_BENCH_PRESSES
(default 4) disconnect / connect pairs RAVO_BENCH_GAP seconds apart (default 1): the warm presses.
With RAVO_BENCH_DISK_BUSY=<MB> a writer puts that much data on the app's disk from each start on
(dd, no sync: the kernel flushes it as it comes, the way a build beside the app keeps the disk
busy): whatever waits on the way for a flush to disk then waits behind it.

There is no peer to compare with: the figures are medians over all rounds next to their goals
(warm <= 150 ms, first after a start <= 1 s, node change <= 400 ms). Exits non-zero when a run
fails, not when a goal is missed."""
import glob
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from bench_world import DRIVER, START_TIMEOUT, TOP, World, build_tree, stop, wait_for_line  # noqa: E402

TARGETS = ["RavoVPN", "ravo-service", "ravo_e2e_driver"]
NODES = ["香港 01", "台灣 01"]  # the trial account's nodes besides the recommended one
GOALS = {"warm": 150, "first": 1000, "node": 400}
INSIDE = "RAVO_BENCH_IN_NAMESPACE"


def setting(name, default):
    return type(default)(os.environ.get(name, default))


def in_private_network():
    """Runs this script again inside a private network namespace, when root may make one."""
    if os.environ.get(INSIDE) or os.geteuid() != 0:
        return False
    namespace = [os.path.join(TOP, "scripts", "private_network.sh")]
    if subprocess.run(namespace + ["true"], stderr=subprocess.DEVNULL).returncode != 0:
        return False
    env = dict(os.environ, **{INSIDE: "1"})
    sys.exit(subprocess.run(namespace + [sys.executable, *sys.argv], env=env).returncode)


def process_count():
    return len(glob.glob("/proc/[0-9]*"))


def idle_processes(target):
    """Idle processes until the machine shows `target` of them; those started."""
    started = []
    for _ in range(max(0, target - process_count())):
        started.append(subprocess.Popen(["sleep", "infinity"]))
    return started


def port_listing_ms(rounds=5):
    """The median wall time of an lsof listing of listening ports, for comparison with binding."""
    times = []
    for _ in range(rounds):
        began = time.monotonic()
        subprocess.run(["lsof", "-i4TCP", "-P", "-n", "-s", "TCP:LISTEN", "-Fn"], stdout=subprocess.DEVNULL)
        times.append((time.monotonic() - began) * 1000)
    return statistics.median(times)


class DrivenApp:
    """The app with the end-to-end driver in it: one command a line, one answer each."""

    def __init__(self, world):
        env = dict(world.env, LD_PRELOAD=f"{world.build}/{DRIVER}", RAVO_E2E_DRIVE="home")
        self.process = subprocess.Popen([f"{world.build}/host/RavoVPN"], env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if wait_for_line(self.process.stdout, "ravo-e2e: home", START_TIMEOUT) is None:
            self.close()
            sys.exit("the app did not reach its home frame")

    def ask(self, command):
        """The answer's words after the command's name."""
        verb = command.split()[0]
        self.process.stdin.write(command.encode() + b"\n")
        self.process.stdin.flush()
        answer = wait_for_line(self.process.stdout, f"ravo-e2e: {verb}", START_TIMEOUT * 2)
        if answer is None:
            self.close()
            sys.exit(f"no answer to {command!r}")
        return answer.split()

    def timed(self, command):
        """ms of a driver step that reports them; exits when the step failed."""
        answer = self.ask(command)
        took = int(answer[0])
        if took < 0:
            self.close()
            sys.exit(f"{command!r} failed: {' '.join(answer[1:]) or 'the button did not change'}")
        return took

    def close(self):
        stop(self.process)


def disk_writer(folder, megabytes):
    """A process writing that much into the folder, or None."""
    if megabytes <= 0:
        return None
    return subprocess.Popen(["dd", "if=/dev/zero", f"of={folder}/busy-disk", "bs=1M", f"count={megabytes}",
                             "status=none"])


def one_round(world, idle, presses, gap, busy):
    """(first connect, [node changes], [warm connects]) in ms of one start of the app."""
    writer = disk_writer(world.root, busy)
    app = DrivenApp(world)
    try:
        time.sleep(idle)
        first = app.timed("connect")
        nodes = [app.timed(f"pick {name}") for name in NODES]
        warm = []
        for _ in range(presses):
            time.sleep(gap)
            app.timed("disconnect")
            time.sleep(gap)
            warm.append(app.timed("connect"))
        app.timed("disconnect")
    finally:
        app.close()
        if writer:
            stop(writer)
    return first, nodes, warm


def report(label, figures, goal):
    median = statistics.median(figures)
    verdict = "met" if median <= goal else "missed"
    print(f"  {label:28} median {median:6.0f} ms  (goal <= {goal} ms: {verdict})   "
          f"of {', '.join(str(f) for f in sorted(figures))}")


def main():
    in_private_network()
    build = build_tree(TARGETS)
    rounds = setting("RAVO_BENCH_ROUNDS", 5)
    idle = setting("RAVO_BENCH_IDLE", 3.0)
    presses = setting("RAVO_BENCH_PRESSES", 4)
    gap = setting("RAVO_BENCH_GAP", 1.0)
    busy = setting("RAVO_BENCH_DISK_BUSY", 0)
    namespace = bool(os.environ.get(INSIDE))
    idlers = idle_processes(setting("RAVO_BENCH_PROCESSES", 300))
    shown = process_count()
    first, nodes, warm = [], [], []
    try:
        listing = port_listing_ms()
        with tempfile.TemporaryDirectory() as root:
            world = World(build, root, ("18443", "18080") if namespace else ("0", "0"))
            try:
                world.sign_in()
                for _ in range(rounds):
                    took_first, took_nodes, took_warm = one_round(world, idle, presses, gap, busy)
                    first.append(took_first)
                    nodes += took_nodes
                    warm += took_warm
            finally:
                world.close()
    finally:
        for idler in idlers:
            idler.kill()
            idler.wait()

    where = "a private network namespace" if namespace else "the machine's network"
    print(f"Press to 已連線, {rounds} starts of the app ({where}, Xvfb, {build})")
    if busy:
        print(f"  the disk busy: {busy} MB written from each start on")
    print(f"  {shown} processes shown; an lsof port listing would take {listing:.0f} ms (median of 5)")
    report(f"first after a start ({idle:g} s)", first, GOALS["first"])
    report("node change", nodes, GOALS["node"])
    report(f"warm ({gap:g} s apart)", warm, GOALS["warm"])


if __name__ == "__main__":
    main()
