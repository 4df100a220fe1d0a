#!/usr/bin/env python3
"""The album web service, as the tests need it: a stateful loopback HTTP/1.1
server that speaks the program's XML protocol.

Requests reach it as POSTs whose request document rides in the VLXML header
(or, when the header says <XMLBody/>, in the body as UTF-16) and whose body
carries uploaded files; downloads are GETs answered with a VLStatus header.
It keeps users, tokens, cookies, the category/album/photo tree of each user
with service ids and update stamps, and the stored files. Every request is
checked for the shape the program must send; a wrong shape is refused with
Error="Shape: ..." and recorded.

Control endpoints on the same port (all under /_control/) let a test inject
faults and read back what the service received, so tests assert on the wire
rather than on the program's own reading of it:

  GET  /_control/reset                      forget everything
  GET  /_control/user?name=&pwd=            add a user
  GET  /_control/logout[?user=]             forget the sessions (of that user), as a
                                             restart of the service does: their
                                             requests get Error="NotLoggedIn"
  GET  /_control/fault?path=&kind=&count=&error=&ms=&skip=
       kind: refuse (Status="F" with Error; a refused synchronisation request
       changes nothing), close (no reply at all),
       notxml, nolength (no Content-Length), nostatus (no VLStatus),
       404 (with a body), notjpeg (a file that is not a JPEG), delay (ms),
       attrs (the reply's attributes overridden by error="Name:value,..."),
       body (the reply's body is the error text as it stands)
       path: the request path the fault applies to ("*" for any);
       count: how many requests it hits (default 1, -1 for all)
       skip: how many matching requests pass untouched before it hits
  GET  /_control/clearfaults                forget the faults not yet used up
  GET  /_control/links?omit=A,B&set=Name:value,...  shape the links page
  GET  /_control/received[?clear=1]         XML record of the requests (Connection:
                                             the client's address and port)
  GET  /_control/state                      XML dump of the users' trees
  POST /_control/file?path=/x.jpg           store a file served by GET
  GET  /_control/signature?user=&ud=&path=  the user's signature on the service
  GET  /_control/video?limit=&space=        video size limit and free space
  GET  /_control/put?user=&kind=C|A|P&uid=&name=&parent=&count=   (POST for P: the picture;
                                             count=N makes N photos sharing it)
       a category, album or photo of the user's tree as if uploaded; with
       the uid of an existing one it is changed: new information stamp, and
       for a photo with a body a new file stamp; answers its UID
  GET  /_control/remove?user=&kind=C|A|P&uid=  removes it (and what it holds)

Run: vlservice.py [--port N] [--parent-pid PID] [--idle SECONDS] [--discard]
It prints "PORT <n>" on its first line and stops by itself when its parent
process ends or when no request came for the idle time.
"""

import argparse
import hashlib
import http.server
import os
import socketserver
import sys
import threading
import time
import urllib.parse
import xml.etree.ElementTree as ET

CLIENT_CODE = "VvbfvroFqjEkmmbv34593996"
COOKIE_NAME = "VLSession"
JPEG_STUB = (b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")

LINK_NAMES = ["ArchiveURL", "CelebrityURL", "LoginURL", "RegisterURL", "ShareURL", "ECardURL",
              "PrintURL", "GiftURL", "WebViewURL", "SynchURL", "SearchURL", "OnlineHelpURL",
              "SoftwareUpdateURL", "UserFeedbackURL"]
LINK_PAGES = {"ArchiveURL": "/Archive.aspx", "CelebrityURL": "/Celebrity.aspx", "LoginURL": "/Login.aspx",
              "RegisterURL": "/Register.aspx", "ShareURL": "/share.aspx", "ECardURL": "/ecard.aspx",
              "PrintURL": "/print.aspx", "GiftURL": "/gift.aspx", "WebViewURL": "/webview.aspx",
              "SynchURL": "/synch.aspx", "SearchURL": "/search.aspx", "OnlineHelpURL": "/help.aspx",
              "SoftwareUpdateURL": "/SoftwareUpdate.aspx", "UserFeedbackURL": "/UserFeedback.aspx"}

# The attributes each operation's entity child must carry.
ENTITY_ATTRS = {
    ("A", "C"): ["Name", "Notes"],
    ("A", "A"): ["Name", "Notes", "Date", "Place", "Keywords", "Persons"],
    ("U", "A"): ["Name", "Notes", "Date", "Place", "Keywords", "Persons"],
    ("A", "P"): ["Name", "Notes", "Date", "Place", "Keywords", "Persons", "ImageType"],
    ("U", "P"): ["Name", "Notes", "Date", "Place", "Keywords", "Persons", "ImageType"],
    ("E", "P"): [],
}
VIDEO_ATTRS = ["Type", "Action", "VLCUID", "VLAUID", "VLUID", "CName", "AName", "Name", "TakeTime",
               "TakePlace", "Keywords", "Persons", "Notes", "Size", "Width", "Height"]


class ShapeError(Exception):
    pass


class Service:
    """All state of the service; one lock guards it."""

    def __init__(self):
        self.lock = threading.RLock()
        self.port = 0
        self.keep = True   # keep request records and uploaded pictures
        self.reset()

    def reset(self):
        with self.lock:
            self.users = {}          # lower-case name -> {"name", "pwd"}
            self.tokens = {}         # token -> lower-case user name
            self.cookies = {}        # cookie value -> token
            self.trees = {}          # lower-case user -> {"cats": {...}, ...}
            self.files = {}          # path -> bytes
            self.faults = []         # dicts: path, kind, count, error, ms
            self.received = []
            self.link_omit = set()
            self.link_set = {}
            self.signatures = {}     # lower-case user -> (ud, path)
            self.video_limit = 50 * 1024 * 1024
            self.video_space = 1 << 40
            self.next_id = 1000
            self.stamp_serial = 0

    def new_id(self):
        self.next_id += 1
        return self.next_id

    def new_stamp(self):
        self.stamp_serial += 1
        return "2024-01-01 00:%02d:%02d.%d" % (self.stamp_serial // 60 % 60, self.stamp_serial % 60,
                                                self.stamp_serial)

    def tree(self, user):
        return self.trees.setdefault(user, {"cats": {}, "albums": {}, "photos": {}, "videos": {},
                                             "valbums": {}})

    def take_fault(self, path):
        with self.lock:
            for fault in self.faults:
                if fault["path"] in ("*", path) and fault["count"] != 0:
                    if fault["skip"] > 0:
                        fault["skip"] -= 1
                        continue
                    if fault["count"] > 0:
                        fault["count"] -= 1
                    return dict(fault)
        return None

    def base(self):
        return "http://127.0.0.1:%d" % self.port


SERVICE = Service()


def el(tag, **attrs):
    e = ET.Element(tag)
    for k, v in attrs.items():
        e.set(k, str(v))
    return e


def require(element, names, what):
    missing = [n for n in names if element.get(n) is None]
    if missing:
        raise ShapeError("%s lacks %s" % (what, ",".join(missing)))


def require_int(element, name, what, allow_empty=False):
    value = element.get(name)
    if value is None:
        raise ShapeError("%s lacks %s" % (what, name))
    if value == "" and allow_empty:
        return 0
    try:
        return int(value)
    except ValueError:
        raise ShapeError("%s: %s=%r is not a number" % (what, name, value))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "VLService/1.0"
    # A reply goes out as header and body writes; with Nagle's delay each
    # kept-alive request would wait for the client's delayed ACK.
    disable_nagle_algorithm = True

    def log_message(self, fmt, *args):
        pass

    # ---- replies ---------------------------------------------------------
    def reply(self, code, body, ctype="text/xml", length=True, extra=None):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        if length:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def reply_element(self, element, fault=None):
        body = ET.tostring(element, encoding="unicode").encode("utf-8")
        if fault and fault["kind"] == "notxml":
            body = b"<html><body>Service unavailable"
        if fault and fault["kind"] == "body":
            body = fault["error"].encode("utf-8")
        self.reply(200, body, length=not (fault and fault["kind"] == "nolength"))

    def drop(self):
        self.close_connection = True
        try:
            self.connection.shutdown(2)
        except OSError:
            pass

    def read_body(self, length):
        # Straight into one buffer: large uploads arrive at loopback speed.
        if length <= 0:
            return b""
        buffer = bytearray(length)
        view = memoryview(buffer)
        got = 0
        while got < length:
            n = self.rfile.readinto(view[got:])
            if not n:
                break
            got += n
        return bytes(view[:got])

    # ---- entry points ----------------------------------------------------
    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")

    def handle_any(self, method):
        SERVICE.last_request = time.time()
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        length = int(self.headers.get("Content-Length") or 0)
        body = self.read_body(length)
        if url.path.startswith("/_control/"):
            return self.control(url.path[len("/_control/"):], query, body)
        record = {"method": method, "path": url.path, "query": url.query,
                  "headers": list(self.headers.items()), "body": body, "xml": None, "via": "none",
                  "xml_chars": 0, "parts": [], "shape": "", "user": "",
                  "connection": "%s:%d" % self.client_address[:2]}
        with SERVICE.lock:
            if SERVICE.keep:
                SERVICE.received.append(record)
        fault = SERVICE.take_fault(url.path)
        if fault and fault["kind"] == "delay":
            time.sleep(fault["ms"] / 1000.0)
            fault = None
        if fault and fault["kind"] == "close":
            return self.drop()
        if fault and fault["kind"] == "404":
            return self.reply(404, b"<html><body>404 Not Found</body></html>", "text/html")
        try:
            if method == "GET":
                return self.serve_get(url.path, fault)
            return self.serve_post(url.path, record, fault)
        except ShapeError as e:
            record["shape"] = str(e)
            return self.reply_element(el("Result", Status="F", Error="Shape: %s" % e))

    # ---- GET: the links page and files ------------------------------------
    def serve_get(self, path, fault):
        if path.lower() == "/vllinksinfoquery.html":
            links = el("Links")
            for name in LINK_NAMES:
                if name not in SERVICE.link_omit:
                    links.set(name, SERVICE.base() + LINK_PAGES[name])
            for name, value in (("VLJPEGQUALITY", "80"), ("VIDEOLIMIT", str(SERVICE.video_limit)),
                                ("VideoViewURL", SERVICE.base() + "/videowebview.aspx")):
                if name not in SERVICE.link_omit:
                    links.set(name, value)
            for name, value in SERVICE.link_set.items():
                links.set(name, value)
            return self.reply_element(links, fault)
        with SERVICE.lock:
            data = SERVICE.files.get(path)
        if data is None:
            return self.reply(404, b"<html><body>No such file</body></html>", "text/html")
        if fault and fault["kind"] == "notjpeg":
            data = b"<html><body>This is not a picture</body></html>"
        extra = {} if (fault and fault["kind"] == "nostatus") else {"VLStatus": "S"}
        if fault and fault["kind"] == "refuse":
            extra = {"VLStatus": "F"}
        self.reply(200, data, "image/jpeg", length=not (fault and fault["kind"] == "nolength"), extra=extra)

    # ---- POST: login and synchronisation ----------------------------------
    def request_document(self, record):
        text = self.headers.get("VLXML")
        if text is None:
            raise ShapeError("no VLXML header")
        if text == "<XMLBody/>":
            body = record["body"]
            if len(body) % 2:
                raise ShapeError("XML body of odd length")
            text = body.decode("utf-16-le")
            record["via"] = "body"
            record["body_is_xml"] = True
        else:
            record["via"] = "header"
        record["xml_chars"] = len(text)
        record["xml"] = text
        try:
            return ET.fromstring(text)
        except ET.ParseError as e:
            raise ShapeError("request is not XML: %s" % e)

    def serve_post(self, path, record, fault):
        root = self.request_document(record)
        if record["via"] == "body":
            record["parts"] = []
        else:
            record["parts"] = [record["body"]] if record["body"] else []
        if path.lower() == "/login.aspx":
            reply = self.login(root, record)
        elif path.lower() == "/synch.aspx":
            # A refused request changes nothing on the service.
            if fault and fault["kind"] == "refuse":
                reply = el("Result")
            else:
                reply = self.synch(root, record)
        else:
            return self.reply(404, b"<html><body>No such page</body></html>", "text/html")
        if fault and fault["kind"] == "refuse":
            reply = el(reply.tag, Status="F", Error=fault["error"])
        if fault and fault["kind"] == "nostatus" and "Status" in reply.attrib:
            del reply.attrib["Status"]
        if fault and fault["kind"] == "attrs":
            for pair in fault["error"].split(","):
                name, _, value = pair.partition(":")
                reply.set(name, value)
        self.reply_element(reply, fault)

    def login(self, root, record):
        if root.tag != "Login":
            raise ShapeError("login root is %s" % root.tag)
        require(root, ["UserName", "PWD", "VLCode"], "Login")
        if root.get("VLCode") != CLIENT_CODE:
            raise ShapeError("wrong VLCode")
        with SERVICE.lock:
            user = SERVICE.users.get(root.get("UserName").lower())
            if not user or user["pwd"] != root.get("PWD"):
                return el("Login", Token="", CookieName="", CookieValue="", Error="Wrong user name or password")
            token = "T%d" % SERVICE.new_id()
            cookie = "C%d" % SERVICE.new_id()
            SERVICE.tokens[token] = root.get("UserName").lower()
            SERVICE.cookies[cookie] = token
        return el("Login", Token=token, CookieName=COOKIE_NAME, CookieValue=cookie)

    def check_cookie(self, token, record):
        # Both the session's own header line and WinINet's cookie must name
        # the login that the token belongs to.
        value = self.headers.get(COOKIE_NAME)
        if value is None:
            raise ShapeError("no %s header" % COOKIE_NAME)
        if SERVICE.cookies.get(value) != token:
            raise ShapeError("%s header of another login" % COOKIE_NAME)
        cookie = self.headers.get("Cookie") or ""
        if "%s=%s" % (COOKIE_NAME, value) not in cookie:
            raise ShapeError("no session cookie")

    def synch(self, root, record):
        if root.tag != "Synch":
            raise ShapeError("synch root is %s" % root.tag)
        require(root, ["Token"], "Synch")
        with SERVICE.lock:
            user = SERVICE.tokens.get(root.get("Token"))
            if user is None:
                return el("Result", Status="F", Error="NotLoggedIn")
            self.check_cookie(root.get("Token"), record)
            record["user"] = user
            tree = SERVICE.tree(user)
            if root.get("Type", "").upper() == "V" and root.get("Action") in ("Upload", "Check"):
                return self.video(root, record, tree)
            if root.get("Action") in ("ALL", "Detail"):
                return self.download(root, tree, user)
            actions = list(root)
            if len(actions) != 1 or actions[0].tag != "Action":
                raise ShapeError("Synch must hold one Action")
            return self.action(actions[0], record, tree, user)

    def action(self, action, record, tree, user):
        require(action, ["Name", "Entity"], "Action")
        op, entity = action.get("Name"), action.get("Entity")
        children = list(action)
        if op == "D":
            uid = require_int(action, "UID", "Delete")
            table = {"C": "cats", "A": "albums", "P": "photos"}.get(entity)
            if table is None:
                raise ShapeError("delete of entity %r" % entity)
            if children:
                raise ShapeError("delete carries a child")
            if uid not in tree[table]:
                return el("Result", Status="F", Error="NoSuch")
            self.delete(tree, table, uid)
            return el("Result", Status="S")
        if op == "AU" and entity == "S":
            if action.get("ImageType") != "JPG":
                raise ShapeError("signature without ImageType JPG")
            if not record["parts"]:
                raise ShapeError("signature without a file")
            ud = SERVICE.new_stamp()
            path = "/files/sig-%s-%d.jpg" % (user, SERVICE.new_id())
            SERVICE.files[path] = record["parts"][0]
            SERVICE.signatures[user] = (ud, SERVICE.base() + path)
            return el("Result", Status="S", UD=ud)
        needed = ENTITY_ATTRS.get((op, entity))
        if needed is None:
            raise ShapeError("unknown operation %s/%s" % (op, entity))
        if len(children) != 1 or children[0].tag != entity:
            raise ShapeError("operation %s/%s needs one %s child" % (op, entity, entity))
        data = children[0]
        require(data, needed, "%s/%s child" % (op, entity))
        if op == "E" and data.attrib:
            raise ShapeError("replace child carries attributes")
        info = {k: data.get(k) for k in needed}
        stamp = SERVICE.new_stamp()
        if (op, entity) == ("A", "C"):
            uid = SERVICE.new_id()
            tree["cats"][uid] = dict(info, UID=uid, UD=stamp)
            return el("Result", Status="S", UID=uid, UD=stamp)
        if entity == "A":
            cuid = require_int(action, "CUID", "album", allow_empty=True)
            uid = require_int(action, "UID", "album", allow_empty=True)
            if cuid not in tree["cats"]:
                return el("Result", Status="F", Error="NoSuchCategory")
            if op == "A":
                uid = SERVICE.new_id()
            elif uid not in tree["albums"]:
                return el("Result", Status="F", Error="NoSuchAlbum")
            tree["albums"][uid] = dict(info, UID=uid, CUID=cuid, UD=stamp)
            return el("Result", Status="S", UID=uid, UD=stamp)
        # photos
        if op == "A":
            auid = require_int(action, "AUID", "photo upload")
            if not record["parts"]:
                raise ShapeError("photo upload without a file")
            if auid not in tree["albums"]:
                return el("Result", Status="F", Error="NoSuchAlbum")
            uid = SERVICE.new_id()
            path = "/files/%d.jpg" % uid
            SERVICE.files[path] = record["parts"][0] if SERVICE.keep else b""
            tree["photos"][uid] = dict(info, UID=uid, AUID=auid, UD=stamp, FUD=stamp, Path=path)
            return el("Result", Status="S", UID=uid, UD=stamp)
        uid = require_int(action, "UID", "photo")
        if uid not in tree["photos"]:
            return el("Result", Status="F", Error="NoSuchPhoto")
        photo = tree["photos"][uid]
        if op == "U":
            auid = require_int(action, "AUID", "photo update")
            photo.update(info, AUID=auid, UD=stamp)
            return el("Result", Status="S", UID=uid, UD=stamp)
        if not record["parts"]:
            raise ShapeError("picture replacement without a file")
        SERVICE.files[photo["Path"]] = record["parts"][0]
        photo["FUD"] = stamp
        return el("Result", Status="S", UID=uid, UD=stamp)

    def delete(self, tree, table, uid):
        if table == "cats":
            for auid in [a for a, v in tree["albums"].items() if v["CUID"] == uid]:
                self.delete(tree, "albums", auid)
        if table == "albums":
            for puid in [p for p, v in tree["photos"].items() if v["AUID"] == uid]:
                self.delete(tree, "photos", puid)
        if table == "photos":
            SERVICE.files.pop(tree["photos"][uid]["Path"], None)
        del tree[table][uid]

    def video(self, root, record, tree):
        if root.get("Action") == "Check":
            require(root, ["Type", "Action", "VLUID", "Size"], "video check")
            size = require_int(root, "Size", "video check")
            vluid = require_int(root, "VLUID", "video check", allow_empty=True)
            if vluid and vluid in tree["videos"]:
                return el("Result", Status="F", Error="EX")
            if size > SERVICE.video_space:
                return el("Result", Status="F", Error="OV")
            return el("Result", Status="S")
        require(root, VIDEO_ATTRS, "video upload")
        size = require_int(root, "Size", "video upload")
        for name in ("Width", "Height"):
            require_int(root, name, "video upload", allow_empty=True)
        body = record["body"]
        if size > len(body):
            raise ShapeError("Size %d beyond the body of %d bytes" % (size, len(body)))
        record["parts"] = [body[:size], body[size:]]
        if size > SERVICE.video_limit:
            return el("Result", Status="F", Error="OV")
        vauid = require_int(root, "VLAUID", "video upload", allow_empty=True)
        if not vauid or vauid not in tree["valbums"]:
            vauid = SERVICE.new_id()
            tree["valbums"][vauid] = {"Name": root.get("AName")}
        vluid = SERVICE.new_id()
        SERVICE.files["/files/v%d.flv" % vluid] = record["parts"][0]
        SERVICE.files["/files/v%d.jpg" % vluid] = record["parts"][1]
        tree["videos"][vluid] = {k: root.get(k) for k in VIDEO_ATTRS}
        tree["videos"][vluid]["AUID"] = vauid
        return el("Result", Status="S", VLAUID=vauid, VLUID=vluid)

    def download(self, root, tree, user):
        require(root, ["Type", "Action"], "download")
        result = el("Result", Status="S")
        if root.get("Action") == "ALL":
            sig = SERVICE.signatures.get(user)
            if sig:
                result.append(el("Signature", UD=sig[0], Path=sig[1]))
            for cuid, cat in sorted(tree["cats"].items()):
                c = el("C", UID=cuid, Name=cat["Name"])
                for auid, album in sorted(tree["albums"].items()):
                    if album["CUID"] != cuid:
                        continue
                    a = el("A", UID=auid, IUD=album["UD"])
                    for puid, photo in sorted(tree["photos"].items()):
                        if photo["AUID"] == auid:
                            a.append(el("P", UID=puid, IUD=photo["UD"], FUD=photo["FUD"]))
                    c.append(a)
                result.append(c)
            return result
        require(root, ["AUIDS", "PUIDS", "FUIDS"], "detail")

        def ids(name):
            text = root.get(name)
            if text.endswith(",") or ",," in text:
                raise ShapeError("%s=%r has an empty entry" % (name, text))
            try:
                return [int(x) for x in text.split(",")] if text else []
            except ValueError:
                raise ShapeError("%s=%r is not a list of numbers" % (name, text))
        auids, puids, fuids = ids("AUIDS"), ids("PUIDS"), ids("FUIDS")
        if auids:
            holder = el("Album")
            album = tree["albums"].get(auids[0])
            if album:
                holder.append(el("A", UID=auids[0], Name=album["Name"], Notes=album["Notes"],
                                 Date=album["Date"], Place=album["Place"], LastUpdate=album["UD"],
                                 Keywords=album["Keywords"], Persons=album["Persons"]))
            result.append(holder)
        if puids:
            holder = el("Photos")
            for puid in puids:
                p = tree["photos"].get(puid)
                if p:
                    holder.append(el("P", UID=puid, Name=p["Name"], Notes=p["Notes"], Date=p["Date"],
                                     Place=p["Place"], LastUpdate=p["UD"], W=100, H=100,
                                     Keywords=p["Keywords"], Persons=p["Persons"]))
            result.append(holder)
        if fuids:
            holder = el("Files")
            for puid in fuids:
                p = tree["photos"].get(puid)
                if p:
                    holder.append(el("F", UID=puid, Path=SERVICE.base() + p["Path"], LastUpdateF=p["FUD"]))
            result.append(holder)
        return result

    # ---- control -----------------------------------------------------------
    def control(self, what, query, body):
        ok = el("OK")
        with SERVICE.lock:
            if what == "reset":
                SERVICE.reset()
            elif what == "user":
                SERVICE.users[query["name"].lower()] = {"name": query["name"], "pwd": query.get("pwd", "")}
            elif what == "logout":
                gone = [t for t, u in SERVICE.tokens.items() if query.get("user", u).lower() == u]
                for token in gone:
                    del SERVICE.tokens[token]
                SERVICE.cookies = {c: t for c, t in SERVICE.cookies.items() if t not in gone}
            elif what == "fault":
                SERVICE.faults.append({"path": query.get("path", "*"), "kind": query["kind"],
                                       "count": int(query.get("count", "1")), "error": query.get("error", ""),
                                       "ms": int(query.get("ms", "0")), "skip": int(query.get("skip", "0"))})
            elif what == "clearfaults":
                SERVICE.faults = []
            elif what == "links":
                SERVICE.link_omit = set(x for x in query.get("omit", "").split(",") if x)
                SERVICE.link_set = dict(x.split(":", 1) for x in query.get("set", "").split(",") if x)
            elif what == "file":
                SERVICE.files[query["path"]] = body
            elif what == "signature":
                SERVICE.signatures[query["user"].lower()] = (query["ud"], query["path"])
            elif what == "video":
                SERVICE.video_limit = int(query.get("limit", SERVICE.video_limit))
                SERVICE.video_space = int(query.get("space", SERVICE.video_space))
            elif what == "put":
                ok = self.put(query, body)
            elif what == "remove":
                tree = SERVICE.tree(query["user"].lower())
                table = {"C": "cats", "A": "albums", "P": "photos"}[query["kind"]]
                self.delete(tree, table, int(query["uid"]))
            elif what == "received":
                ok = self.received_document()
                if query.get("clear") == "1":
                    SERVICE.received = []
            elif what == "state":
                ok = self.state_document()
            else:
                return self.reply(404, b"<html><body>No such control</body></html>", "text/html")
        self.reply_element(ok)

    def put(self, query, body):
        # count=N puts N photos that share one picture (for the download
        # benchmark: thousands of photos without thousands of copies).
        count = int(query.get("count", "1"))
        if query["kind"] == "P" and count > 1 and not query.get("uid"):
            first = self.put(dict(query, count="1"), body)
            for _ in range(count - 1):
                self.put(dict(query, count="1"), body)
            first.set("Count", str(count))
            return first
        tree = SERVICE.tree(query["user"].lower())
        kind = query["kind"]
        table = {"C": "cats", "A": "albums", "P": "photos"}[kind]
        uid = int(query.get("uid") or 0)
        item = tree[table].get(uid)
        stamp = SERVICE.new_stamp()
        if item is None:
            uid = SERVICE.new_id()
            item = {"UID": uid, "Name": "", "Notes": "", "Date": "2023-05-01", "Place": "", "Keywords": "",
                    "Persons": ""}
            if kind == "A":
                item["CUID"] = int(query["parent"])
            if kind == "P":
                item["AUID"] = int(query["parent"])
                item["Path"] = "/files/%d.jpg" % uid
                item["FUD"] = stamp
                SERVICE.files[item["Path"]] = body
            tree[table][uid] = item
        elif kind == "P" and body:
            SERVICE.files[item["Path"]] = body
            item["FUD"] = stamp
        if "name" in query:
            item["Name"] = query["name"]
        item["UD"] = stamp
        return el("OK", UID=uid)

    def received_document(self):
        out = el("Received")
        for r in SERVICE.received:
            req = el("Request", Method=r["method"], Path=r["path"], Query=r["query"], Via=r["via"],
                     XmlChars=r["xml_chars"], BodyLength=len(r["body"]), Shape=r["shape"], User=r["user"],
                     Connection=r["connection"])
            for name, value in r["headers"]:
                req.append(el("Header", Name=name, Value=value))
            if r["xml"] is not None:
                holder = el("Xml")
                try:
                    holder.append(ET.fromstring(r["xml"]))
                except ET.ParseError:
                    holder.text = r["xml"]
                req.append(holder)
            for part in r["parts"]:
                req.append(el("Part", Length=len(part), Sha256=hashlib.sha256(part).hexdigest()))
            out.append(req)
        return out

    def state_document(self):
        out = el("State")
        for user, tree in sorted(SERVICE.trees.items()):
            u = el("User", Name=user)
            for table, tag in (("cats", "C"), ("albums", "A"), ("photos", "P"), ("videos", "V"),
                               ("valbums", "VA")):
                for uid, item in sorted(tree[table].items()):
                    e = el(tag, UID=uid)
                    for k, v in item.items():
                        if k != "UID" and v is not None:
                            e.set(k, str(v))
                    if table == "photos":
                        data = SERVICE.files.get(item["Path"], b"")
                        e.set("FileLength", str(len(data)))
                        e.set("Sha256", hashlib.sha256(data).hexdigest())
                    u.append(e)
            out.append(u)
        return out


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64

    def handle_error(self, request, client_address):
        # A client killed mid-request (the kill tests do it on purpose)
        # is no fault of the service's.
        if isinstance(sys.exc_info()[1], (ConnectionResetError, BrokenPipeError)):
            return
        super().handle_error(request, client_address)


def watch(parent_pid, idle):
    while True:
        time.sleep(0.5)
        if parent_pid and os.getppid() != parent_pid:
            os._exit(0)
        if idle and time.time() - SERVICE.last_request > idle:
            os._exit(0)


def main():
    parser = argparse.ArgumentParser(description="Loopback album web service for the tests")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--parent-pid", type=int, default=0,
                        help="stop when this process is no longer the parent")
    parser.add_argument("--idle", type=float, default=900, help="stop after this many seconds without requests")
    parser.add_argument("--discard", action="store_true",
                        help="keep neither request records nor uploaded pictures (for benchmarks)")
    args = parser.parse_args()
    SERVICE.keep = not args.discard
    server = Server(("127.0.0.1", args.port), Handler)
    SERVICE.port = server.server_address[1]
    SERVICE.last_request = time.time()
    threading.Thread(target=watch, args=(args.parent_pid, args.idle), daemon=True).start()
    print("PORT %d" % SERVICE.port, flush=True)
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
