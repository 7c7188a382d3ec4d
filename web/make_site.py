#!/usr/bin/env python3
"""Writes the browser build's page, service worker and manifest into the site folder, beside the
linked brawlora.js / .wasm / .data and the icons, and a gzip (and, where the brotli encoder is
there, a brotli) copy of every file a server sends compressed.

    make_site.py WEB_DIR SITE_DIR STAMP

The version is a hash of what the site ships: the service worker's cache is named after it, so a
changed build replaces the old files. The page learns each download's size for its progress bar.
"""
import base64
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

GAME = ["brawlora.js", "brawlora.wasm", "brawlora.data"]
ICONS = ["icon-192.png", "icon-512.png", "icon-maskable-512.png"]
COMPRESSED = GAME + ["index.html", "sw.js", "manifest.webmanifest"]


CSP_MARKER = "@CONTENT-SECURITY-POLICY@"


def sha256_source(text):
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(text).digest()).decode()


def content_security_policy(page, game_script):
    """The page's policy: its own files, no eval ('wasm-unsafe-eval' only lets WebAssembly compile),
    the inline script and style of the page and the game's script (which the page runs from the
    bytes it downloaded) by their hashes; WebSocket connections anywhere (the online duel's relay
    is the player's to choose). serve.py sends the same policy as a header."""
    assert CSP_MARKER in page, "web/index.html lost its " + CSP_MARKER + " marker"
    inline = lambda tag: page.split("<%s>" % tag, 1)[1].split("</%s>" % tag, 1)[0].encode()
    return "; ".join([
        "default-src 'self'",
        "script-src 'self' 'wasm-unsafe-eval' %s %s" % (sha256_source(inline("script")), sha256_source(game_script)),
        "style-src 'self' %s" % sha256_source(inline("style")),
        "img-src 'self'", "connect-src 'self' ws: wss:", "worker-src 'self'", "manifest-src 'self'",
        "object-src 'none'", "base-uri 'none'", "form-action 'none'",
    ])


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def brotli_encoder():
    try:
        import brotli  # Debian's python3-brotli

        return lambda data: brotli.compress(data, quality=11)
    except ImportError:
        pass
    if shutil.which("brotli"):
        return lambda data: subprocess.run(["brotli", "-c", "-q", "11"], input=data, stdout=subprocess.PIPE, check=True).stdout
    return None


def main():
    web, site, stamp = sys.argv[1], sys.argv[2], sys.argv[3]
    read = lambda path: open(path, "rb").read()
    manifest = read(os.path.join(web, "manifest.webmanifest"))
    page = read(os.path.join(web, "index.html")).decode()
    worker = read(os.path.join(web, "sw.js")).decode()

    digest = hashlib.sha256()
    sizes = {}
    for name in GAME + ICONS:
        data = read(os.path.join(site, name))
        digest.update(name.encode() + b"\0" + data)
        if name in GAME:
            sizes[name] = len(data)
    for text in (manifest, page.encode(), worker.encode()):
        digest.update(text)
    version = digest.hexdigest()[:12]

    info = json.dumps({"version": version, "files": sizes}, sort_keys=True)
    marker = "/*@SITE@*/ { version: 'dev', files: {} }"
    assert marker in page, "web/index.html lost its /*@SITE@*/ marker"
    page = page.replace(marker, info)
    files = ["./", "index.html", "manifest.webmanifest"] + GAME + ICONS
    for marker, value in (("/*@VERSION@*/ 'dev'", json.dumps(version)), ("/*@FILES@*/ ", "")):
        assert marker in worker, "web/sw.js lost its " + marker + " marker"
    worker = worker.replace("/*@VERSION@*/ 'dev'", json.dumps(version))
    start = worker.index("/*@FILES@*/ ")
    end = worker.index("\n", start)
    worker = worker[:start] + json.dumps(files) + ";" + worker[end:]

    page = page.replace(CSP_MARKER, content_security_policy(page, read(os.path.join(site, "brawlora.js"))))
    write_if_changed(os.path.join(site, "index.html"), page.encode())
    write_if_changed(os.path.join(site, "sw.js"), worker.encode())
    write_if_changed(os.path.join(site, "manifest.webmanifest"), manifest)

    encode_br = brotli_encoder()
    for name in COMPRESSED:
        data = read(os.path.join(site, name))
        write_if_changed(os.path.join(site, name + ".gz"), gzip.compress(data, compresslevel=9, mtime=0))
        if encode_br:
            write_if_changed(os.path.join(site, name + ".br"), encode_br(data))
        elif os.path.exists(os.path.join(site, name + ".br")):
            os.remove(os.path.join(site, name + ".br"))
    # The build's record that all of the above is done (written last).
    with open(stamp, "w") as f:
        f.write(version + "\n")


if __name__ == "__main__":
    main()
