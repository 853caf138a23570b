#!/usr/bin/env python3
"""Opens a page in headless Chromium and presses a button on it, as a user would.

    chromium_press.py URL SELECTOR EXPECTED_TEXT

Chromium is driven over its DevTools pipe (file descriptors 3 and 4): the page loads, the
first element matching SELECTOR is clicked, and the script waits until the page that follows
contains EXPECTED_TEXT. It prints that page's text; exit status 0 only when the text came.
"""
import json
import os
import subprocess
import sys
import tempfile
import time


class DevTools:
    def __init__(self, to_browser, from_browser):
        self.to_browser = to_browser
        self.from_browser = from_browser
        self.next_id = 0
        self.buffer = b""

    def call(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            reply = self.read()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})

    def read(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_browser, 65536)
            if not chunk:
                raise RuntimeError("chromium closed its pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def evaluate(self, session, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True}, session)
        return result.get("result", {}).get("value")


def wait_until(check, timeout=30):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(0.1)
    return None


def main():
    url, selector, expected = sys.argv[1:4]
    commands_read, commands_write = os.pipe()
    replies_read, replies_write = os.pipe()

    def pipes_as_3_and_4():
        # Copies first: either end may already sit at 3 or 4.
        commands, replies = os.dup(commands_read), os.dup(replies_write)
        os.dup2(commands, 3, inheritable=True)
        os.dup2(replies, 4, inheritable=True)

    with tempfile.TemporaryDirectory() as profile:
        browser = subprocess.Popen(
            ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
             "--disable-background-networking", "--no-first-run", "--no-proxy-server",
             "--user-data-dir=" + profile, "--remote-debugging-pipe", "about:blank"],
            preexec_fn=pipes_as_3_and_4, close_fds=False,
            stdout=subprocess.DEVNULL, stderr=None if os.environ.get("CHROMIUM_LOG") else subprocess.DEVNULL)
        os.close(commands_read)
        os.close(replies_write)
        tools = DevTools(commands_write, replies_read)
        try:
            target = tools.call("Target.createTarget", {"url": url})["targetId"]
            session = tools.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
            found = json.dumps(selector)
            if not wait_until(lambda: tools.evaluate(
                    session, f"document.readyState === 'complete' && !!document.querySelector({found})")):
                print("no " + selector + " on the page", file=sys.stderr)
                return 1
            tools.evaluate(session, f"document.querySelector({found}).click()")
            text = wait_until(lambda: tools.evaluate(
                session, f"document.body && document.body.innerText.includes({json.dumps(expected)})"
                         " ? document.body.innerText : ''"))
            if not text:
                print("the page never said " + expected, file=sys.stderr)
                return 1
            print(text)
            return 0
        finally:
            try:
                tools.call("Browser.close")
            except RuntimeError:
                pass
            try:
                browser.wait(10)
            except subprocess.TimeoutExpired:
                browser.kill()


if __name__ == "__main__":
    sys.exit(main())
