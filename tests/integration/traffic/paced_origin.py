#!/usr/bin/env python3
"""An HTTP origin on 127.0.0.1 that answers every request with a body sent at a steady rate:

    paced_origin.py <bytes per second> <seconds>

Prints "PORT <n>" once it listens. The body goes out in slices of 20 ms, each sent when its
time has come, so what leaves the origin is as steady as a network link's."""
import asyncio
import sys
import time

SLICE_S = 0.02


async def main(rate, seconds):
    size = int(rate * seconds)
    piece = int(rate * SLICE_S)

    async def handle(reader, writer):
        await reader.readuntil(b"\r\n\r\n")
        writer.write(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % size)
        started, sent = time.monotonic(), 0
        try:
            while sent < size:
                chunk = min(piece, size - sent)
                writer.write(bytes(chunk))
                await writer.drain()
                sent += chunk
                await asyncio.sleep(max(0.0, started + sent / rate - time.monotonic()))
        except (ConnectionError, OSError):
            pass
        writer.close()

    server = await asyncio.start_server(handle, "127.0.0.1", 0)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()


if __name__ == "__main__":
    asyncio.run(main(float(sys.argv[1]), float(sys.argv[2])))
