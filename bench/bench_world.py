"""What the app's benchmarks share: the Release tree, and a world to run the app in (a private
Xvfb, home folders and a service emulator the app's settings point at, a device signed in once)."""
import os
import signal
import subprocess
import sys
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
START_TIMEOUT = 60
DRIVER = "tests/e2e/shutdown/libravo_e2e_driver.so"


def build_tree(targets):
    """The build folder given as the first argument, else the Release tree (RAVO_BENCH_BUILD_DIR,
    default build-release) with the targets built."""
    if len(sys.argv) > 1:
        return os.path.abspath(sys.argv[1])
    build = os.environ.get("RAVO_BENCH_BUILD_DIR", os.path.join(TOP, "build-release"))
    env = dict(os.environ, RAVO_BUILD_DIR=build, RAVO_BUILD_TYPE="Release")
    subprocess.run([os.path.join(TOP, "scripts", "build.sh"), "--target", *targets], env=env, check=True,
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

    # Ports chosen by the system; a private network namespace can take the demo's (its admin
    # port is where the builds' DNS-over-HTTPS providers point).
    def __init__(self, build, root, service_ports=("0", "0")):
        self.build = build
        self.root = root
        self.processes = []
        self.env = dict(os.environ, QT_QPA_PLATFORM="xcb", RAVO_STANDIN_DESKTOP="off",
                        XDG_CONFIG_HOME=f"{root}/config", XDG_DATA_HOME=f"{root}/data",
                        XDG_STATE_HOME=f"{root}/state", XDG_RUNTIME_DIR=f"{root}/runtime")
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        for name in ("LD_PRELOAD", "WAYLAND_DISPLAY", "QT_QUICK_BACKEND", "QSG_RHI_BACKEND"):
            self.env.pop(name, None)
        self.env["DISPLAY"] = self._start_xvfb()
        self._start_service(root, service_ports)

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

    def _start_service(self, root, ports):
        service = self._start([f"{self.build}/tools/ravo-service/ravo-service", "--port", ports[0], "--admin-port", ports[1],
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
                          env=dict(self.env, LD_PRELOAD=f"{self.build}/{DRIVER}",
                                   RAVO_E2E_DRIVE="home", QT_QPA_PLATFORM="offscreen"))
        home = wait_for_line(app.stdout, "ravo-e2e: home", START_TIMEOUT)
        stop(app)
        if home is None:
            sys.exit("the first launch did not reach the home frame")

    def close(self):
        for process in reversed(self.processes):
            stop(process)
