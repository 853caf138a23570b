#!/usr/bin/env python3
"""Peers for the proxy listener's integration tests, each a separate process on 127.0.0.1.

socks5           a SOCKS5 server (no authentication, CONNECT) that sends every destination name to
                 127.0.0.1 at the requested port and relays with half-close: one side's end is
                 passed on to the other while the other direction keeps flowing. Prints
                 "PORT <n>", then "CONNECT <host> <port>" for every request. A name given with
                 --unknown-host is answered "host unreachable" (reply 4), as a server whose
                 resolver does not know it would.
origin           a TCP server that reads each connection to its end, then answers
                 "got <count> <sha256>" and closes. Prints "PORT <n>".
bulk <bytes>     a TCP server that sends <bytes> of a fixed pattern on each connection, then
                 closes. Prints "PORT <n>".
client ...       a client that goes through the proxy listener (CONNECT or SOCKS5), sends
                 <bytes> of the pattern, ends its sending side and prints what comes back, with
                 "<count> <sha256>" of it. With --early the payload and the end follow the request
                 at once, before the proxy has answered. With --read-delay-ms it reads slowly.

Servers keep a long listen queue: a test may open hundreds of connections at once, and a full
queue silently drops the last step of a handshake the client already thinks is done.
"""
import argparse
import asyncio
import hashlib
import struct
import sys


def pattern(count):
    block = bytes(range(256)) * 256
    out = bytearray()
    while len(out) < count:
        out += block[: count - len(out)]
    return bytes(out)


def announce(server):
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)


async def pipe(reader, writer):
    try:
        while True:
            data = await reader.read(65536)
            if not data:
                break
            writer.write(data)
            await writer.drain()
        if writer.can_write_eof():
            writer.write_eof()
    except (ConnectionError, OSError):
        writer.close()


async def socks5(args):
    async def handle(reader, writer):
        try:
            head = await reader.readexactly(2)
            await reader.readexactly(head[1])
            writer.write(b"\x05\x00")
            ver, cmd, _, atyp = await reader.readexactly(4)
            if atyp == 3:
                host = (await reader.readexactly((await reader.readexactly(1))[0])).decode()
            elif atyp == 1:
                host = ".".join(str(b) for b in await reader.readexactly(4))
            else:
                writer.close()
                return
            port = struct.unpack("!H", await reader.readexactly(2))[0]
            print("CONNECT %s %d" % (host, port), flush=True)
            if host == args.unknown_host:
                writer.write(b"\x05\x04\x00\x01\x00\x00\x00\x00\x00\x00")
                await writer.drain()
                writer.close()
                return
            if args.delay_ms:
                await asyncio.sleep(args.delay_ms / 1000)
            try:
                up_reader, up_writer = await asyncio.open_connection("127.0.0.1", port)
            except OSError:
                writer.write(b"\x05\x05\x00\x01\x00\x00\x00\x00\x00\x00")
                await writer.drain()
                writer.close()
                return
            writer.write(b"\x05\x00\x00\x01\x7f\x00\x00\x01" + struct.pack("!H", port))
            await asyncio.gather(pipe(reader, up_writer), pipe(up_reader, writer))
            up_writer.close()
            writer.close()
        except (asyncio.IncompleteReadError, ConnectionError, OSError):
            writer.close()

    server = await asyncio.start_server(handle, "127.0.0.1", 0, backlog=4096)
    announce(server)
    await server.serve_forever()


async def origin(args):
    async def handle(reader, writer):
        digest = hashlib.sha256()
        count = 0
        while True:
            data = await reader.read(65536)
            if not data:
                break
            count += len(data)
            digest.update(data)
        writer.write(b"got %d %s\n" % (count, digest.hexdigest().encode()))
        await writer.drain()
        writer.close()

    server = await asyncio.start_server(handle, "127.0.0.1", 0, backlog=4096)
    announce(server)
    await server.serve_forever()


async def bulk(args):
    payload = pattern(min(args.bytes, 1 << 20))

    async def handle(reader, writer):
        left = args.bytes
        try:
            while left > 0:
                chunk = payload[: min(left, len(payload))]
                writer.write(chunk)
                await writer.drain()
                left -= len(chunk)
            writer.write_eof()
            await reader.read()
        except (ConnectionError, OSError):
            pass
        writer.close()

    server = await asyncio.start_server(handle, "127.0.0.1", 0, backlog=4096)
    announce(server)
    await server.serve_forever()


async def client(args):
    reader, writer = await asyncio.open_connection("127.0.0.1", args.proxy)
    host, port = args.target.rsplit(":", 1)
    port = int(port)
    payload = pattern(args.bytes)
    if args.mode == "connect":
        writer.write(b"CONNECT %s:%d HTTP/1.1\r\nHost: %s:%d\r\n\r\n" % (host.encode(), port, host.encode(), port))
        if not args.early:
            await writer.drain()
            head = await reader.readuntil(b"\r\n\r\n")
            print("REPLY %r" % head, flush=True)
    else:
        writer.write(b"\x05\x01\x00")
        await writer.drain()
        await reader.readexactly(2)
        writer.write(b"\x05\x01\x00\x03" + bytes([len(host)]) + host.encode() + struct.pack("!H", port))
        await writer.drain()
        await reader.readexactly(10)
    writer.write(payload)
    await writer.drain()
    writer.write_eof()
    if args.mode == "connect" and args.early:
        head = await reader.readuntil(b"\r\n\r\n")
        print("REPLY %r" % head, flush=True)
    digest = hashlib.sha256()
    count = 0
    body = b""
    while True:
        data = await reader.read(65536)
        if not data:
            break
        count += len(data)
        digest.update(data)
        if len(body) < 200:
            body += data[: 200 - len(body)]
        if args.read_delay_ms:
            await asyncio.sleep(args.read_delay_ms / 1000)
    print("BODY %s" % body.decode(errors="replace").strip(), flush=True)
    print("RECEIVED %d %s" % (count, digest.hexdigest()), flush=True)
    writer.close()


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("socks5")
    p.add_argument("--delay-ms", type=int, default=0)
    p.add_argument("--unknown-host")
    sub.add_parser("origin")
    p = sub.add_parser("bulk")
    p.add_argument("bytes", type=int)
    p = sub.add_parser("client")
    p.add_argument("--proxy", type=int, required=True)
    p.add_argument("--mode", choices=["connect", "socks"], required=True)
    p.add_argument("--target", required=True)
    p.add_argument("--bytes", type=int, default=0)
    p.add_argument("--early", action="store_true")
    p.add_argument("--read-delay-ms", type=int, default=0)
    args = parser.parse_args()
    try:
        asyncio.run(globals()[args.command](args))
    except KeyboardInterrupt:
        pass
    sys.stdout.flush()


if __name__ == "__main__":
    main()
