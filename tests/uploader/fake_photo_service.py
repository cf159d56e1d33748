#!/usr/bin/env python3
"""A fake photo service for the tests of tessaport.

Serves the legacy REST calls (flickr.test.echo, flickr.auth.getFrob,
flickr.auth.getToken, flickr.auth.checkToken, flickr.photos.getInfo) and the
multipart upload on 127.0.0.1, checks every api_sig with the shared secret,
and keeps what it received in the folder given with --store:

  requests.log          one line per request: "METHOD PATH-WITH-QUERY VERSION",
                        a tab and the User-Agent header
  upload-N.headers      the raw request head of upload N
  upload-N.body         the raw request body of upload N
  upload-N.data         the bytes of the file part "photo"
  upload-N.meta         "filename=..." and "content_type=..." lines

Prints the port it listens on as its first line of output.

Failures on purpose, set with GET /control?mode=NAME[&delay=S][&length=N]
[&failupload=K] (control requests are not logged; the settings hold until
the next control; failupload=K cuts the K-th upload after the control
half-way through its body and resets the connection, whatever the mode):
  normal       answers as the service would
  status404    every call answers 404
  status500    every call answers 500
  err          every call answers an "err" element, code 105
  malformed    every call answers text that is not well-formed XML
  slow         waits `delay` seconds before answering
  cut          reads `length` bytes of an upload's body (or nothing of a
               call) and then resets the connection
  long         pads every good answer with a comment to about `length` bytes
  badcode      every call answers an "err" element whose code is not a number
  drip         answers as normal, but one byte every `delay` seconds, status
               line and headers included
"""

import argparse
import hashlib
import os
import socket
import struct
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qsl, urlsplit

USER_NSID = "12345678@N00"
USER_NAME = "fake user"


class State:
    def __init__(self, api_key, secret, store):
        self.api_key = api_key
        self.secret = secret
        self.store = store
        self.lock = threading.Lock()
        self.mode = "normal"
        self.delay = 0.0
        self.length = 0
        self.fail_upload = 0
        self.uploads_seen = 0
        self.frobs = set()
        self.tokens = {}
        self.photos = {}
        self.next_number = 1

    def number(self):
        with self.lock:
            n = self.next_number
            self.next_number += 1
            return n

    def signature(self, params):
        text = self.secret + "".join(name + value for name, value in sorted(params.items()) if name != "api_sig")
        return hashlib.md5(text.encode("utf-8")).hexdigest()

    def log(self, line):
        with self.lock:
            with open(os.path.join(self.store, "requests.log"), "a", encoding="utf-8") as f:
                f.write(line + "\n")


def rsp_ok(inner):
    return '<?xml version="1.0" encoding="utf-8" ?>\n<rsp stat="ok">\n' + inner + "\n</rsp>\n"


def rsp_err(code, msg):
    return '<?xml version="1.0" encoding="utf-8" ?>\n<rsp stat="fail">\n\t<err code="%s" msg="%s" />\n</rsp>\n' % (
        code, msg)


def auth_xml(token):
    return ('<auth>\n\t<token>%s</token>\n\t<perms>write</perms>\n\t<user nsid="%s" username="%s" fullname="Fake User" />\n'
            "</auth>" % (token, USER_NSID, USER_NAME))


class RecordingReader:
    """Passes reads through and keeps the lines read, to see the raw head."""

    def __init__(self, inner):
        self.inner = inner
        self.lines = []

    def readline(self, *args):
        line = self.inner.readline(*args)
        self.lines.append(line)
        return line

    def read(self, *args):
        return self.inner.read(*args)


class Handler(BaseHTTPRequestHandler):
    server_version = "FakePhotoService/1.0"
    protocol_version = "HTTP/1.0"

    def parse_request(self):
        reader = RecordingReader(self.rfile)
        self.rfile = reader
        try:
            return super().parse_request()
        finally:
            self.rfile = reader.inner
            self.raw_head = self.raw_requestline + b"".join(reader.lines)

    def log_message(self, *args):
        pass

    @property
    def state(self):
        return self.server.state

    # -- plumbing ---------------------------------------------------------
    def answer(self, status, text, content_type="text/xml; charset=utf-8", plain=False):
        body = text.encode("utf-8")
        if self.state.mode == "drip" and not plain:
            self.drip(status, content_type, body)
            return
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def drip(self, status, content_type, body):
        head = "HTTP/1.0 %d %s\r\nContent-Type: %s\r\nContent-Length: %d\r\n\r\n" % (
            status, self.responses.get(status, ("",))[0], content_type, len(body))
        try:
            for byte in head.encode("ascii") + body:
                self.wfile.write(bytes([byte]))
                self.wfile.flush()
                time.sleep(self.state.delay)
        except OSError:
            pass  # the client gave up, as it should

    def reset_connection(self):
        self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.close_connection = True
        self.wfile = open(os.devnull, "wb")

    def failure_first(self):
        """Answers for the failure modes; True when the request is dealt with."""
        mode = self.state.mode
        if mode == "slow":
            time.sleep(self.state.delay)
            return False
        if mode == "status404":
            self.answer(404, "<html><body>Not Found</body></html>", "text/html")
        elif mode == "status500":
            self.answer(500, "<html><body>Internal Server Error</body></html>", "text/html")
        elif mode == "err":
            self.answer(200, rsp_err(105, "Service currently unavailable"))
        elif mode == "badcode":
            self.answer(200, rsp_err("x7", "Not a number"))
        elif mode == "malformed":
            self.answer(200, '<rsp stat="ok"><frob>unclosed</rsp')
        else:
            return False
        return True

    def good(self, inner):
        text = rsp_ok(inner)
        if self.state.mode == "long" and self.state.length > len(text):
            pad = "<!-- " + "x" * (self.state.length - len(text)) + " -->"
            text = text.replace('<rsp stat="ok">\n', '<rsp stat="ok">\n' + pad + "\n", 1)
        self.answer(200, text)

    def log_request_line(self):
        self.state.log("%s %s %s\t%s" % (self.command, self.path, self.request_version,
                                          self.headers.get("User-Agent", "")))

    # -- control ----------------------------------------------------------
    def control(self, params):
        with self.state.lock:
            self.state.mode = params.get("mode", "normal")
            self.state.delay = float(params.get("delay", "0"))
            self.state.length = int(params.get("length", "0"))
            self.state.fail_upload = int(params.get("failupload", "0"))
            self.state.uploads_seen = 0
        self.answer(200, "ok\n", "text/plain", plain=True)

    # -- REST -------------------------------------------------------------
    def do_GET(self):
        url = urlsplit(self.path)
        params = dict(parse_qsl(url.query, keep_blank_values=True))
        if url.path == "/control":
            self.control(params)
            return
        self.log_request_line()
        if self.state.mode == "cut":
            self.reset_connection()
            return
        if self.failure_first():
            return
        if url.path != "/services/rest/":
            self.answer(404, "<html><body>Not Found</body></html>", "text/html")
            return
        self.rest(params)

    def rest(self, params):
        st = self.state
        method = params.get("method", "")
        if params.get("api_key") != st.api_key:
            self.good_or_err(rsp_err(100, "Invalid API Key (Key not found)"))
            return
        if method == "flickr.test.echo":
            self.good("<method>flickr.test.echo</method>\n<api_key>%s</api_key>" % st.api_key)
            return
        if "api_sig" not in params:
            self.good_or_err(rsp_err(97, "Missing signature"))
            return
        if params["api_sig"] != st.signature(params):
            self.good_or_err(rsp_err(96, "Invalid signature"))
            return
        if method == "flickr.auth.getFrob":
            frob = "72157600000000%03d-abcdef0123456789-%d" % (st.number(), os.getpid() % 1000)
            with st.lock:
                st.frobs.add(frob)
            self.good("<frob>%s</frob>" % frob)
        elif method == "flickr.auth.getToken":
            frob = params.get("frob", "")
            with st.lock:
                known = frob in st.frobs
                if known:
                    st.frobs.discard(frob)
            if not known:
                self.good_or_err(rsp_err(108, "Invalid frob"))
                return
            token = "72157600000000%03d-0123456789abcdef" % st.number()
            with st.lock:
                st.tokens[token] = USER_NSID
            self.good(auth_xml(token))
        elif method == "flickr.auth.checkToken":
            token = params.get("auth_token", "")
            with st.lock:
                known = token in st.tokens
            if not known:
                self.good_or_err(rsp_err(98, "Invalid auth token"))
                return
            self.good(auth_xml(token))
        elif method == "flickr.photos.getInfo":
            with st.lock:
                known = params.get("auth_token", "") in st.tokens
                posted = st.photos.get(params.get("photo_id", ""))
            if not known:
                self.good_or_err(rsp_err(98, "Invalid auth token"))
            elif posted is None:
                self.good_or_err(rsp_err(1, "Photo not found"))
            else:
                self.good('<photo id="%s" secret="f00d" server="1" isfavorite="0">\n\t<title>x</title>\n'
                          '\t<dates posted="%s" taken="2006-01-01 00:00:00" lastupdate="%s" />\n</photo>'
                          % (params["photo_id"], posted, posted))
        else:
            self.good_or_err(rsp_err(112, 'Method "%s" not found' % method))

    def good_or_err(self, text):
        self.answer(200, text)

    # -- upload -----------------------------------------------------------
    def do_POST(self):
        st = self.state
        self.log_request_line()
        length = int(self.headers.get("Content-Length", "0"))
        with st.lock:
            st.uploads_seen += 1
            cut_this = st.fail_upload > 0 and st.uploads_seen == st.fail_upload
        if st.mode == "cut" or cut_this:
            remaining = length // 2 if cut_this else min(length, st.length)
            while remaining > 0:
                chunk = self.rfile.read(min(remaining, 65536))
                if not chunk:
                    break
                remaining -= len(chunk)
            self.reset_connection()
            return
        body = b""
        while len(body) < length:
            chunk = self.rfile.read(min(length - len(body), 1 << 20))
            if not chunk:
                return  # the client went away; nothing is kept
            body += chunk
        if self.failure_first():
            return
        if urlsplit(self.path).path != "/services/upload/":
            self.answer(404, "<html><body>Not Found</body></html>", "text/html")
            return
        content_type = self.headers.get("Content-Type", "")
        if not content_type.startswith("multipart/form-data;boundary="):
            self.answer(200, rsp_err(5, "Filetype was not recognised"))
            return
        boundary = content_type.split("boundary=", 1)[1].encode("ascii")
        fields, files = parse_multipart(body, boundary)
        if fields.get("api_key") != st.api_key:
            self.answer(200, rsp_err(100, "Invalid API Key (Key not found)"))
            return
        params = {"api_key": fields.get("api_key", ""), "auth_token": fields.get("auth_token", "")}
        if fields.get("api_sig") != st.signature(params):
            self.answer(200, rsp_err(96, "Invalid signature"))
            return
        with st.lock:
            known = params["auth_token"] in st.tokens
        if not known:
            self.answer(200, rsp_err(98, "Invalid auth token"))
            return
        if "photo" not in files:
            self.answer(200, rsp_err(2, "No photo specified"))
            return
        filename, part_type, data = files["photo"]
        n = st.number()
        photo_id = "%d" % (4000000000 + n)
        base = os.path.join(st.store, "upload-%d" % n)
        with open(base + ".headers", "wb") as f:
            f.write(self.raw_head)
        with open(base + ".body", "wb") as f:
            f.write(body)
        with open(base + ".data", "wb") as f:
            f.write(data)
        with open(base + ".meta", "w", encoding="utf-8") as f:
            f.write("filename=%s\ncontent_type=%s\nphoto_id=%s\n" % (filename, part_type, photo_id))
        with st.lock:
            st.photos[photo_id] = str(1700000000 + n)
        self.good("<photoid>%s</photoid>" % photo_id)


def parse_multipart(body, boundary):
    """Fields as text and files as (filename, type, bytes) of a form body."""
    fields, files = {}, {}
    delimiter = b"--" + boundary
    for part in body.split(delimiter)[1:]:
        if part.startswith(b"--"):
            break
        part = part[2:] if part.startswith(b"\r\n") else part
        head, _, content = part.partition(b"\r\n\r\n")
        if content.endswith(b"\r\n"):
            content = content[:-2]
        name = filename = None
        part_type = ""
        for line in head.decode("utf-8", "replace").split("\r\n"):
            key, _, value = line.partition(":")
            if key.strip().lower() == "content-disposition":
                for item in value.split(";"):
                    k, _, v = item.strip().partition("=")
                    if k == "name":
                        name = v.strip('"')
                    elif k == "filename":
                        filename = v[1:-1] if v.startswith('"') else v
            elif key.strip().lower() == "content-type":
                part_type = value.strip()
        if name is None:
            continue
        if filename is None:
            fields[name] = content.decode("utf-8", "replace")
        else:
            files[name] = (filename, part_type, content)
    return fields, files


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that give up (time-out tests) are expected


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--api-key", required=True)
    parser.add_argument("--secret", required=True)
    parser.add_argument("--store", required=True)
    args = parser.parse_args()
    os.makedirs(args.store, exist_ok=True)
    server = Server(("127.0.0.1", args.port), Handler)
    server.state = State(args.api_key, args.secret, args.store)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
