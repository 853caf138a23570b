#!/usr/bin/env python3
"""Real clients of the proxy listener, and the WebSocket origin they talk to; each prints what it got.

wsorigin                 a WebSocket echo server (the websockets library). Prints "PORT <n>".
requests --proxy URL --url URL
                         python requests through an HTTP proxy (credentials in the proxy URL become
                         Proxy-Authorization). Prints "STATUS <code>" and "BODY <text>".
websocket --proxy PORT --url ws://HOST:PORT/PATH
                         a WebSocket upgrade sent to the proxy as a plain-proxy GET (absolute
                         target), then one text message. Prints "STATUS <line>" and "ECHO <text>".
socks --proxy PORT --target HOST:PORT --methods 2,0 [--split | --together]
                         a SOCKS5 client offering the given methods: with --split the greeting
                         goes in two writes, with --together the request follows it in the same
                         write. Prints "METHOD <hex>"; once connected "REPLY <hex>" and the
                         origin's "BODY <last line>".
"""
import argparse
import asyncio
import base64
import os
import socket
import struct
import time


def wsorigin(args):
    import websockets

    async def echo(websocket, *_):
        async for message in websocket:
            await websocket.send(message)

    async def serve():
        async with websockets.serve(echo, "127.0.0.1", 0) as server:
            print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
            await asyncio.Future()

    asyncio.run(serve())


def requests_client(args):
    import requests

    response = requests.get(args.url, proxies={"http": args.proxy}, timeout=30)
    print("STATUS %d" % response.status_code)
    print("BODY %s" % response.text.strip())


def read_head(sock):
    head = b""
    while b"\r\n\r\n" not in head:
        data = sock.recv(4096)
        if not data:
            break
        head += data
    return head


def websocket(args):
    host_port = args.url.split("/")[2]
    sock = socket.create_connection(("127.0.0.1", args.proxy), timeout=30)
    key = base64.b64encode(os.urandom(16))
    target = args.url.replace("ws://", "http://", 1).encode()
    sock.sendall(b"GET %s HTTP/1.1\r\nHost: %s\r\nProxy-Connection: keep-alive\r\nConnection: keep-alive, Upgrade\r\n"
                 b"Upgrade: websocket\r\nSec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n"
                 % (target, host_port.encode(), key))
    head = read_head(sock)
    print("STATUS %s" % head.split(b"\r\n")[0].decode(errors="replace"), flush=True)
    payload = b"hello through the proxy"
    mask = os.urandom(4)
    sock.sendall(bytes([0x81, 0x80 | len(payload)]) + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))
    frame = head.split(b"\r\n\r\n", 1)[1]
    while len(frame) < 2 + len(payload):
        data = sock.recv(4096)
        if not data:
            break
        frame += data
    print("ECHO %s" % frame[2:2 + frame[1]].decode(errors="replace"))


def socks(args):
    host, port = args.target.rsplit(":", 1)
    methods = bytes(int(m) for m in args.methods.split(","))
    greeting = bytes([5, len(methods)]) + methods
    request = b"\x05\x01\x00\x03" + bytes([len(host)]) + host.encode() + struct.pack("!H", int(port))
    sock = socket.create_connection(("127.0.0.1", args.proxy), timeout=30)
    if args.split:
        sock.sendall(greeting[:1])
        time.sleep(0.2)
        sock.sendall(greeting[1:])
    elif args.together:
        sock.sendall(greeting + request)
    else:
        sock.sendall(greeting)
    choice = sock.recv(2)
    print("METHOD %s" % choice.hex(), flush=True)
    if choice != b"\x05\x00":
        return
    if not args.together:
        sock.sendall(request)
    reply = sock.recv(10)
    print("REPLY %s" % reply.hex(), flush=True)
    sock.sendall(b"GET /socks HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n" % host.encode())
    answer = b""
    while True:
        data = sock.recv(65536)
        if not data:
            break
        answer += data
    print("BODY %s" % answer.split(b"\r\n")[-1].decode(errors="replace"))


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    sub.add_parser("wsorigin")
    p = sub.add_parser("requests")
    p.add_argument("--proxy", required=True)
    p.add_argument("--url", required=True)
    p = sub.add_parser("websocket")
    p.add_argument("--proxy", type=int, required=True)
    p.add_argument("--url", required=True)
    p = sub.add_parser("socks")
    p.add_argument("--proxy", type=int, required=True)
    p.add_argument("--target", required=True)
    p.add_argument("--methods", required=True)
    p.add_argument("--split", action="store_true")
    p.add_argument("--together", action="store_true")
    args = parser.parse_args()
    {"wsorigin": wsorigin, "requests": requests_client, "websocket": websocket, "socks": socks}[args.command](args)


if __name__ == "__main__":
    main()
