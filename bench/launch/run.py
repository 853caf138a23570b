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
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TARGETS = ["RavoVPN", "ravo-service", "ravo_launch_probe", "ravo-minimal-window", "ravo_e2e_driver"]
SETTLE_MS = 1500
START_TIMEOUT = 60


def build_tree():
    if len(sys.argv) > 1:
        return os.path.abspath(sys.argv[1])
    build = os.environ.get("RAVO_BENCH_BUILD_DIR", os.path.join(TOP, "build-release"))
    env = dict(os.environ, RAVO_BUILD_DIR=build, RAVO_BUILD_TYPE="Release")
    subprocess.run([os.path.join(TOP, "scripts", "build.sh"), "--target", *TARGETS], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    return build


def wait_for_line(stream, prefix, timeout):
    """The rest of the first line starting with prefix; None at the end or when the time is up."""
    deadline = time.monotonic() + timeout
    os.set_blocking(stream.fileno(), False)
    pending = b""
    while time.monotonic() < deadline:
        chunk = stream.read()
        if chunk:
            pending += chunk
            *lines, pending = pending.split(b"\n")
            for line in lines:
                text = line.decode(errors="replace")
                if text.startswith(prefix):
                    return text[len(prefix):].strip()
        elif chunk == b"":
            return None
        time.sleep(0.01)
    return None


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class World:
    """A private display, home and service emulator for the runs."""

    def __init__(self, build, root):
        self.build = build
        self.processes = []
        self.env = dict(os.environ, QT_QPA_PLATFORM="xcb", RAVO_STANDIN_DESKTOP="off",
                        XDG_CONFIG_HOME=f"{root}/config", XDG_DATA_HOME=f"{root}/data",
                        XDG_STATE_HOME=f"{root}/state", XDG_RUNTIME_DIR=f"{root}/runtime")
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        for name in ("LD_PRELOAD", "WAYLAND_DISPLAY", "QT_QUICK_BACKEND", "QSG_RHI_BACKEND"):
            self.env.pop(name, None)
        self.env["DISPLAY"] = self._start_xvfb()
        self._start_service(root)

    def _start(self, argv, **kwargs):
        process = subprocess.Popen(argv, **{"env": self.env, **kwargs})
        self.processes.append(process)
        return process

    def _start_xvfb(self):
        read, write = os.pipe()
        self._start(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                    pass_fds=[write], stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as display:
            number = display.readline().strip()
        if not number:
            sys.exit("Xvfb did not start")
        return ":" + number

    def _start_service(self, root):
        service = self._start([f"{self.build}/tools/ravo-service/ravo-service", "--port", "0", "--admin-port", "0",
                               "--state-dir", f"{root}/service"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        announced = {}
        deadline = time.monotonic() + START_TIMEOUT
        while "ready" not in announced and time.monotonic() < deadline:
            line = service.stdout.readline().decode().strip()
            if not line and service.poll() is not None:
                break
            key, _, value = line.partition("=")
            announced[key] = value
        if "ready" not in announced:
            sys.exit("the service emulator did not start")
        subprocess.run([f"{TOP}/scripts/point_at_emulator.py",
                        f"{self.env['XDG_CONFIG_HOME']}/Ravo/RavoVPN/preferences.json",
                        announced["base_url"], announced["secure_url"]], check=True)

    def sign_in(self):
        """A first launch registers this device through the guide; later ones go straight home."""
        app = self._start([f"{self.build}/host/RavoVPN"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          env=dict(self.env, LD_PRELOAD=f"{self.build}/tests/e2e/shutdown/libravo_e2e_driver.so",
                                   RAVO_E2E_DRIVE="home", QT_QPA_PLATFORM="offscreen"))
        home = wait_for_line(app.stdout, "ravo-e2e: home", START_TIMEOUT)
        stop(app)
        if home is None:
            sys.exit("the first launch did not reach the home frame")

    def launch(self, argv, ready_item=None):
        """(ms from the start to the first frame, resident kB once ready) of one launch."""
        env = dict(self.env, LD_PRELOAD=f"{self.build}/bench/launch/libravo_launch_probe.so",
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

    def close(self):
        for process in reversed(self.processes):
            stop(process)


def main():
    build = build_tree()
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
                    frame_ms, rss_kb = world.launch(argv, ready_item)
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
