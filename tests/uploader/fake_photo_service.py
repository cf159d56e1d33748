#!/usr/bin/env python3
"""A fake photo service for the tests of tessaport.

Serves on 127.0.0.1 both sign-ins of the service:
- legacy: the REST calls flickr.test.echo, flickr.auth.getFrob,
  flickr.auth.getToken, flickr.auth.checkToken, flickr.photos.getInfo and
  flickr.auth.oauth.getAccessToken (the one-time exchange of a legacy token
  for an OAuth one) and the multipart upload, each api_sig checked with the
  shared secret;
- OAuth 1.0a: /services/oauth/request_token, /services/oauth/authorize (the
  user says yes at once: a redirect to the callback with the verifier, or
  with oauth_callback=oob a page that shows the code in <code>...</code>),
  /services/oauth/access_token, the REST calls flickr.test.login and
  flickr.photos.getInfo and the upload signed with the access token. Every
  HMAC-SHA1 signature is checked (RFC 5849; the upload's signature covers its
  text fields, not the photo), and so are the timestamp (within 10 minutes)
  and the nonce (never twice). Refused signatures are listed in
  oauth-refused.log ("PATH<TAB>problem").

It keeps what it received in the folder given with --store:

  requests.log          one line per request: "METHOD PATH-WITH-QUERY VERSION",
                        a tab and the User-Agent header
  upload-N.headers      the raw request head of upload N
  upload-N.body         the raw request body of upload N
  upload-N.data         the bytes of the file part "photo"
  upload-N.meta         "filename=...", "content_type=...", "photo_id=..." and
                        "host=..." (the Host header) lines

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
  revoke       (a one-time action, mode stays as it was) forgets every token
               it issued, legacy and OAuth
  noexchange   flickr.auth.oauth.getAccessToken answers "method not found"
  drip         answers as normal, but one byte every `delay` seconds, status
               line and headers included
"""

import argparse
import base64
import hashlib
import hmac
import os
import socket
import struct
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qsl, quote, urlsplit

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
        self.exchange = True
        self.request_tokens = {}  # token -> dict(secret, callback, verifier)
        self.access_tokens = {}   # token -> secret
        self.nonces = set()

    def number(self):
        with self.lock:
            n = self.next_number
            self.next_number += 1
            return n

    def signature(self, params):
        text = self.secret + "".join(name + value for name, value in sorted(params.items()) if name != "api_sig")
        return hashlib.md5(text.encode("utf-8")).hexdigest()

    def refused(self, path, problem):
        with self.lock:
            with open(os.path.join(self.store, "oauth-refused.log"), "a", encoding="utf-8") as f:
                f.write("%s\t%s\n" % (path, problem))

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


def enc(text):
    """Percent-encoding of RFC 3986 as RFC 5849 uses it."""
    return quote(text, safe="~")


def oauth_signature(method, base_uri, pairs, consumer_secret, token_secret):
    normalized = "&".join("%s=%s" % p for p in sorted((enc(n), enc(v)) for n, v in pairs if n != "oauth_signature"))
    base = "&".join([method.upper(), enc(base_uri), enc(normalized)])
    key = enc(consumer_secret) + "&" + enc(token_secret)
    return base64.b64encode(hmac.new(key.encode(), base.encode(), hashlib.sha1).digest()).decode()


def form(pairs):
    return "&".join("%s=%s" % (enc(n), enc(v)) for n, v in pairs)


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
            if params.get("mode") == "revoke":
                self.state.tokens.clear()
                self.state.access_tokens.clear()
                self.answer(200, "ok\n", "text/plain", plain=True)
                return
            if params.get("mode") == "noexchange":
                self.state.exchange = False
                self.answer(200, "ok\n", "text/plain", plain=True)
                return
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
        pairs = parse_qsl(url.query, keep_blank_values=True)
        if url.path == "/services/oauth/request_token":
            self.request_token(url.path, pairs)
        elif url.path == "/services/oauth/authorize":
            self.authorize(params)
        elif url.path == "/services/oauth/access_token":
            self.access_token(url.path, pairs)
        elif url.path != "/services/rest/":
            self.answer(404, "<html><body>Not Found</body></html>", "text/html")
        elif "oauth_signature" in params or "oauth_consumer_key" in params:
            self.oauth_rest(url.path, pairs)
        else:
            self.rest(params)

    # -- OAuth ------------------------------------------------------------
    def check_oauth(self, method, path, pairs, token_secret_of):
        """The problem with a signed request, or None; token_secret_of maps
        the oauth_token (None when the request carries none) to its secret
        or None when unknown."""
        st = self.state
        params = {}
        for name, value in pairs:
            if name.startswith("oauth_") and name in params:
                return "parameter_rejected"
            params[name] = value
        for required in ("oauth_consumer_key", "oauth_signature_method", "oauth_signature", "oauth_timestamp",
                         "oauth_nonce"):
            if required not in params:
                return "parameter_absent"
        if params["oauth_consumer_key"] != st.api_key:
            return "consumer_key_unknown"
        if params["oauth_signature_method"] != "HMAC-SHA1":
            return "signature_method_rejected"
        if params.get("oauth_version", "1.0") != "1.0":
            return "version_rejected"
        try:
            stamp = int(params["oauth_timestamp"])
        except ValueError:
            return "timestamp_refused"
        if abs(stamp - time.time()) > 600:
            return "timestamp_refused"
        token_secret = token_secret_of(params.get("oauth_token"))
        if token_secret is None:
            return "token_rejected"
        base_uri = "http://%s%s" % (self.headers.get("Host", "").lower(), path)
        expected = oauth_signature(method, base_uri, pairs, st.secret, token_secret)
        if not hmac.compare_digest(expected, params["oauth_signature"]):
            return "signature_invalid"
        nonce = (params["oauth_consumer_key"], params.get("oauth_token", ""), params["oauth_timestamp"],
                 params["oauth_nonce"])
        with st.lock:
            if nonce in st.nonces:
                return "nonce_used"
            st.nonces.add(nonce)
        return None

    def oauth_refuse(self, path, problem):
        self.state.refused(path, problem)
        self.answer(401, "oauth_problem=" + problem, "text/plain; charset=utf-8")

    def request_token(self, path, pairs):
        st = self.state
        problem = self.check_oauth("GET", path, pairs, lambda token: "" if token is None else None)
        callback = dict(pairs).get("oauth_callback", "")
        if problem is None and not callback:
            problem = "parameter_absent"
        if problem:
            self.oauth_refuse(path, problem)
            return
        n = st.number()
        token = "72157%012d-rt%04x" % (n, n)
        secret = hashlib.sha1(b"rts%d" % n).hexdigest()[:16]
        with st.lock:
            st.request_tokens[token] = {"secret": secret, "callback": callback, "verifier": None}
        self.answer(200, form([("oauth_callback_confirmed", "true"), ("oauth_token", token),
                               ("oauth_token_secret", secret)]), "text/plain; charset=utf-8")

    def authorize(self, params):
        st = self.state
        token = params.get("oauth_token", "")
        with st.lock:
            entry = st.request_tokens.get(token)
            if entry is not None:
                entry["verifier"] = hashlib.sha1(b"v" + token.encode()).hexdigest()[:16]
        if entry is None or params.get("perms") != "write":
            self.answer(400, "<html><body>Oops! Flickr doesn't recognise the permission set.</body></html>",
                        "text/html")
            return
        if entry["callback"] == "oob":
            self.answer(200, "<html><body><p>Your code:</p><code>%s</code></body></html>" % entry["verifier"],
                        "text/html")
            return
        separator = "&" if "?" in entry["callback"] else "?"
        self.send_response(302)
        self.send_header("Location", entry["callback"] + separator +
                         form([("oauth_token", token), ("oauth_verifier", entry["verifier"])]))
        self.send_header("Content-Length", "0")
        self.end_headers()

    def access_token(self, path, pairs):
        st = self.state
        params = dict(pairs)
        token = params.get("oauth_token")
        with st.lock:
            entry = st.request_tokens.get(token) if token else None

        problem = self.check_oauth("GET", path, pairs, lambda t: entry["secret"] if entry else None)
        if problem is None and (entry["verifier"] is None or params.get("oauth_verifier") != entry["verifier"]):
            problem = "verifier_invalid"
        if problem:
            self.oauth_refuse(path, problem)
            return
        with st.lock:
            del st.request_tokens[token]  # temporary credentials work once
        self.issue_access_token()

    def new_access_token(self):
        st = self.state
        n = st.number()
        token = "72157%012d-at%04x" % (n, n)
        secret = hashlib.sha1(b"ats%d" % n).hexdigest()[:16]
        with st.lock:
            st.access_tokens[token] = secret
        return token, secret

    def issue_access_token(self):
        token, secret = self.new_access_token()
        self.answer(200, form([("fullname", "Fake User"), ("oauth_token", token), ("oauth_token_secret", secret),
                               ("user_nsid", USER_NSID), ("username", USER_NAME)]), "text/plain; charset=utf-8")

    def access_secret(self, token):
        with self.state.lock:
            return self.state.access_tokens.get(token) if token else None

    def oauth_rest(self, path, pairs):
        problem = self.check_oauth("GET", path, pairs, self.access_secret)
        if problem:
            self.state.refused(path, problem)
            code, msg = {"token_rejected": (98, "Invalid auth token"),
                         "signature_invalid": (96, "Invalid signature"),
                         "consumer_key_unknown": (100, "Invalid API Key (Key not found)")}.get(
                             problem, (97, "Missing signature"))
            self.good_or_err(rsp_err(code, msg))
            return
        params = dict(pairs)
        method = params.get("method", "")
        if method == "flickr.test.login":
            self.good('<user id="%s">\n\t<username>%s</username>\n</user>' % (USER_NSID, USER_NAME))
        elif method == "flickr.photos.getInfo":
            self.photo_info(params)
        else:
            self.good_or_err(rsp_err(112, 'Method "%s" not found' % method))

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
            if not known:
                self.good_or_err(rsp_err(98, "Invalid auth token"))
            else:
                self.photo_info(params)
        elif method == "flickr.auth.oauth.getAccessToken" and st.exchange:
            token = params.get("auth_token", "")
            with st.lock:
                known = st.tokens.pop(token, None) is not None  # the legacy token is used up
            if not known:
                self.good_or_err(rsp_err(98, "Invalid auth token"))
                return
            access, secret = self.new_access_token()
            self.good('<auth>\n\t<access_token oauth_token="%s" oauth_token_secret="%s" />\n</auth>'
                      % (access, secret))
        else:
            self.good_or_err(rsp_err(112, 'Method "%s" not found' % method))

    def photo_info(self, params):
        with self.state.lock:
            posted = self.state.photos.get(params.get("photo_id", ""))
        if posted is None:
            self.good_or_err(rsp_err(1, "Photo not found"))
        else:
            self.good('<photo id="%s" secret="f00d" server="1" isfavorite="0">\n\t<title>x</title>\n'
                      '\t<dates posted="%s" taken="2006-01-01 00:00:00" lastupdate="%s" />\n</photo>'
                      % (params["photo_id"], posted, posted))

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
        if "oauth_signature" in fields or "oauth_consumer_key" in fields:
            path = urlsplit(self.path).path
            problem = self.check_oauth("POST", path, list(fields.items()), self.access_secret)
            if problem:
                self.state.refused(path, problem)
                self.answer(200, rsp_err(96 if problem == "signature_invalid" else 98,
                                         "Invalid signature" if problem == "signature_invalid"
                                         else "Invalid auth token"))
                return
            self.keep_upload(body, files)
            return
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
        self.keep_upload(body, files)

    def keep_upload(self, body, files):
        st = self.state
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
            f.write("filename=%s\ncontent_type=%s\nphoto_id=%s\nhost=%s\n" % (filename, part_type, photo_id,
                                                                           self.headers.get("Host", "")))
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

    def server_bind(self):
        # A fixed, small receive buffer (inherited by every connection)
        # instead of the kernel's auto-tuned one, which on loopback grows to
        # tens of megabytes: a body cut half-way must really be cut while
        # the client is still sending, however slow the machine.
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 64 * 1024)
        super().server_bind()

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
