#!/usr/bin/env python3
"""Serves the browser build's static site (scripts/serve-web.sh): each file as the build wrote it,
or its brotli (.br) or gzip (.gz) copy where the browser accepts that encoding, with the file's own
Content-Type, Content-Encoding, Vary: Accept-Encoding, and revalidation (ETag, Last-Modified,
Cache-Control: no-cache; the service worker keeps the offline copy), and the page's
Content-Security-Policy as a header.

    serve.py SITE_DIR PORT [ADDRESS]
"""
import email.utils
import html
import http.server
import os
import re
import sys

TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
    ".data": "application/octet-stream", ".png": "image/png", ".webmanifest": "application/manifest+json",
}


def page_policy(site):
    """The Content-Security-Policy the build wrote into the page (web/make_site.py), sent as a header
    too, with what only a header can say: no other site may frame the game."""
    with open(os.path.join(site, "index.html"), encoding="utf-8") as f:
        found = re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)">', f.read())
    if not found:
        sys.exit("serve-web: %s/index.html has no Content-Security-Policy" % site)
    return html.unescape(found.group(1)) + "; frame-ancestors 'none'"


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # connections kept open, as real servers do

    def log_message(self, fmt, *args):
        sys.stderr.write("serve-web: %s %s\n" % (self.address_string(), fmt % args))

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?")[0].endswith("/"):
                return super().send_head()  # the redirect to the folder's slash
            path = os.path.join(path, "index.html")
        if path.endswith((".gz", ".br")) or not os.path.isfile(path):
            self.send_error(404, "File not found")
            return None
        accepted = [e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")]
        chosen, encoding = path, None
        for name, suffix in (("br", ".br"), ("gzip", ".gz")):
            if name in accepted and os.path.isfile(path + suffix):
                chosen, encoding = path + suffix, name
                break
        stat = os.stat(chosen)
        etag = '"%x-%x%s"' % (int(stat.st_mtime_ns // 1000), stat.st_size, "-" + encoding if encoding else "")
        if self.headers.get("If-None-Match") == etag:
            self.send_response(304)
            self.send_header("ETag", etag)
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return None
        f = open(chosen, "rb")
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1], "application/octet-stream"))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(stat.st_size))
        self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
        self.send_header("ETag", etag)
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Content-Security-Policy", self.policy)
        self.end_headers()
        return f


def main():
    site, port = sys.argv[1], int(sys.argv[2])
    address = sys.argv[3] if len(sys.argv) > 3 else "127.0.0.1"
    Handler.policy = page_policy(site)
    handler = lambda *a, **k: Handler(*a, directory=site, **k)
    with http.server.ThreadingHTTPServer((address, port), handler) as server:
        server.serve_forever()


if __name__ == "__main__":
    main()
