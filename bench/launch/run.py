#!/usr/bin/env python3
"""Launch of the app against the minimal Qt Quick window, in one run on this machine.

    bench/launch/run.py [build folder]

Without a folder it builds the Release tree the test command also builds (RAVO_BENCH_BUILD_DIR,
default build-release). Both programs run under one private Xvfb with the same platform (xcb) and
scene-graph backend; a probe preloaded into each reports the first frame with content and, after
the frame a user waits for (the app: its home frame, signed in against the service emulator) has
settled, the resident size. Prints medians over RAVO_BENCH_ROUNDS rounds (default 5), the ratios
and the goals: first frame at most 1.3 x the minimal window's, resident size at most its + 25 MB.
Exits non-zero when a run fails, not when a goal is missed."""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from bench_world import START_TIMEOUT, World, build_tree, stop, wait_for_line  # noqa: E402

TARGETS = ["RavoVPN", "ravo-service", "ravo_launch_probe", "ravo-minimal-window", "ravo_e2e_driver"]
SETTLE_MS = 1500


def launch(world, argv, ready_item=None):
    """(ms from the start to the first frame, resident kB once ready) of one launch."""
    env = dict(world.env, LD_PRELOAD=f"{world.build}/bench/launch/libravo_launch_probe.so",
               RAVO_LAUNCH_SETTLE=str(SETTLE_MS))
    if ready_item:
        env["RAVO_LAUNCH_READY"] = ready_item
    started = time.time() * 1000
    process = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        first = wait_for_line(process.stdout, "ravo-launch: first-frame", START_TIMEOUT)
        ready = wait_for_line(process.stdout, "ravo-launch: ready", START_TIMEOUT)
    finally:
        stop(process)
    if first is None or ready is None:
        sys.exit(f"{os.path.basename(argv[0])}: no {'first frame' if first is None else 'ready frame'} came")
    return float(first) - started, int(ready.split()[1])


def main():
    build = build_tree(TARGETS)
    rounds = int(os.environ.get("RAVO_BENCH_ROUNDS", "5"))
    programs = {"RavoVPN (home frame)": ([f"{build}/host/RavoVPN"], "connectButton"),
                "minimal window": ([f"{build}/bench/launch/ravo-minimal-window"], None)}
    figures = {name: ([], []) for name in programs}
    with tempfile.TemporaryDirectory() as root:
        world = World(build, root)
        try:
            world.sign_in()
            for _ in range(rounds):
                for name, (argv, ready_item) in programs.items():
                    frame_ms, rss_kb = launch(world, argv, ready_item)
                    figures[name][0].append(frame_ms)
                    figures[name][1].append(rss_kb)
        finally:
            world.close()

    print(f"Launch, median of {rounds} (Xvfb, xcb, {build})")
    medians = {name: (statistics.median(f), statistics.median(r) / 1024) for name, (f, r) in figures.items()}
    for name, (frame_ms, rss_mb) in medians.items():
        print(f"  {name:22} first frame {frame_ms:7.0f} ms   resident {rss_mb:6.1f} MB")
    (app_ms, app_mb), (peer_ms, peer_mb) = medians.values()
    print(f"  first frame ratio {app_ms / peer_ms:.2f} (goal <= 1.30: {'met' if app_ms <= 1.3 * peer_ms else 'missed'})")
    print(f"  resident difference {app_mb - peer_mb:+.1f} MB, ratio {app_mb / peer_mb:.2f} "
          f"(goal <= +25 MB: {'met' if app_mb - peer_mb <= 25 else 'missed'})")


if __name__ == "__main__":
    main()
