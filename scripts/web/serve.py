#!/usr/bin/env python3
"""Serves the web build's site folder on localhost, with the app's time endpoint.

Usage: serve.py SITE_DIR [--port PORT]   (port 0 picks a free one)
Prints "Velnor: http://127.0.0.1:PORT/" once it listens. GET /time answers the
server's clock as Unix milliseconds in plain text, which the app takes as the
network time.
"""

import argparse
import functools
import http.server
import sys
import time

TYPES = {".wasm": "application/wasm", ".webmanifest": "application/manifest+json", ".data": "application/octet-stream",
         ".js": "text/javascript", ".svg": "image/svg+xml"}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def end_headers(self):
        # The service worker decides what is kept; the browser asks each time.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def do_GET(self):
        if self.path.split("?", 1)[0] == "/time":
            body = str(time.time_ns() // 1_000_000).encode()
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            super().end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def log_message(self, format, *args):
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site")
    parser.add_argument("--port", type=int, default=8080)
    options = parser.parse_args()
    handler = functools.partial(Handler, directory=options.site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", options.port), handler)
    # One write, so that a reader sees the whole line at once.
    sys.stdout.write(f"Velnor: http://127.0.0.1:{server.server_address[1]}/\n")
    sys.stdout.flush()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
