#!/usr/bin/env python3
"""Opens many CONNECT tunnels through a proxy and holds them open at once.

tunnels.py --proxy PORT --target PORT --count N --pid PID
tunnels.py --proxy PORT --target PORT --count N --hold

Every tunnel is opened (CONNECT, "200" answer) before any is used; with all of them open the
proxy's resident memory is read from /proc/PID/status; then each tunnel carries one HTTP request
to the target and must get a "200" response. Prints one line of key=value figures. With --hold
the tunnels stay open and idle once opened ("held=<n> errors=<n>" is printed) until the process
is ended.
"""
import argparse
import asyncio


def rss_kib(pid):
    if not pid:
        return 0
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


async def open_tunnel(proxy, target):
    reader, writer = await asyncio.open_connection("127.0.0.1", proxy)
    writer.write(b"CONNECT 127.0.0.1:%d HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % (target, target))
    head = await asyncio.wait_for(reader.readuntil(b"\r\n\r\n"), 30)
    if b" 200 " not in head.split(b"\r\n")[0]:
        raise RuntimeError("refused: %r" % head[:60])
    return reader, writer


async def use_tunnel(tunnel):
    reader, writer = tunnel
    writer.write(b"GET /small.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
    head = await asyncio.wait_for(reader.readuntil(b"\r\n\r\n"), 30)
    if not head.startswith(b"HTTP/1.1 200"):
        raise RuntimeError("bad response: %r" % head[:60])
    await asyncio.wait_for(reader.read(), 30)
    writer.close()


async def main(args):
    before = rss_kib(args.pid)
    tunnels, errors = [], 0
    for start in range(0, args.count, 100):
        batch = await asyncio.gather(*(open_tunnel(args.proxy, args.target) for _ in range(start, min(args.count, start + 100))),
                                     return_exceptions=True)
        for result in batch:
            if isinstance(result, Exception):
                errors += 1
            else:
                tunnels.append(result)
    await asyncio.sleep(0.5)
    if args.hold:
        print("held=%d errors=%d" % (len(tunnels), errors), flush=True)
        await asyncio.Future()
    held = rss_kib(args.pid)
    results = await asyncio.gather(*(use_tunnel(t) for t in tunnels), return_exceptions=True)
    used = sum(1 for r in results if not isinstance(r, Exception))
    errors += len(results) - used
    print("opened=%d used=%d errors=%d rss_before_kib=%d rss_open_kib=%d" % (len(tunnels), used, errors, before, held))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--proxy", type=int, required=True)
    parser.add_argument("--target", type=int, required=True)
    parser.add_argument("--count", type=int, default=1000)
    parser.add_argument("--pid", type=int, default=0)
    parser.add_argument("--hold", action="store_true")
    asyncio.run(main(parser.parse_args()))
