#!/usr/bin/env python3
"""Checks of the loopback web service itself, over real HTTP: the protocol
the program speaks, the shape checks, the faults and the control record."""
import hashlib
import http.client
import os
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
CODE = "VvbfvroFqjEkmmbv34593996"


class ServiceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.proc = subprocess.Popen([sys.executable, os.path.join(HERE, "vlservice.py"), "--parent-pid",
                                     str(os.getpid()), "--idle", "120"], stdout=subprocess.PIPE, text=True)
        cls.port = int(cls.proc.stdout.readline().split()[1])

    @classmethod
    def tearDownClass(cls):
        cls.proc.terminate()
        cls.proc.wait(10)
        cls.proc.stdout.close()

    def setUp(self):
        self.get("/_control/reset")
        self.get("/_control/user?name=Ann&pwd=pw")

    def conn(self):
        return http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)

    def get(self, path):
        c = self.conn()
        c.request("GET", path)
        r = c.getresponse()
        return r.status, dict(r.getheaders()), r.read()

    def post(self, path, xml, body=b"", headers=None, in_body=False):
        c = self.conn()
        h = dict(headers or {})
        if in_body:
            h["VLXML"] = "<XMLBody/>"
            body = xml.encode("utf-16-le")
        else:
            h["VLXML"] = xml
        c.request("POST", path, body=body, headers=h)
        r = c.getresponse()
        data = r.read()
        try:
            return ET.fromstring(data)
        except ET.ParseError:
            return data

    def login(self):
        reply = self.post("/Login.aspx", '<Login UserName="ann" PWD="pw" VLCode="%s"/>' % CODE)
        if isinstance(reply, bytes):
            return reply
        self.token = reply.get("Token")
        self.cookie = {"VLSession": reply.get("CookieValue"),
                       "Cookie": "VLSession=%s" % reply.get("CookieValue")}
        return reply

    def synch(self, action, body=b"", in_body=False):
        return self.post("/synch.aspx", '<Synch Token="%s">%s</Synch>' % (self.token, action), body,
                         self.cookie, in_body)

    def test_links_page_names_this_service(self):
        status, headers, data = self.get("/VLLinksInfoQuery.html")
        links = ET.fromstring(data)
        self.assertEqual(status, 200)
        self.assertTrue(links.get("SynchURL").endswith(":%d/synch.aspx" % self.port))
        self.get("/_control/links?omit=SynchURL,VLJPEGQUALITY")
        links = ET.fromstring(self.get("/VLLinksInfoQuery.html")[2])
        self.assertIsNone(links.get("SynchURL"))
        self.assertIsNone(links.get("VLJPEGQUALITY"))

    def test_login_refused_and_accepted(self):
        bad = self.post("/Login.aspx", '<Login UserName="ann" PWD="no" VLCode="%s"/>' % CODE)
        self.assertEqual(bad.get("Token"), "")
        self.assertTrue(self.login().get("Token"))
        shape = self.post("/Login.aspx", '<Login UserName="ann" PWD="pw"/>')
        self.assertEqual(shape.get("Status"), "F")
        self.assertIn("VLCode", shape.get("Error"))

    def test_a_forgotten_session_is_refused_until_the_next_login(self):
        self.login()
        category = '<Action Name="A" Entity="C"><C Name="Trips" Notes=""/></Action>'
        self.get("/_control/logout?user=someone")
        self.assertEqual(self.synch(category).get("Status"), "S")
        self.get("/_control/logout?user=ANN")
        refused = self.synch(category)
        self.assertEqual((refused.get("Status"), refused.get("Error")), ("F", "NotLoggedIn"))
        self.login()
        self.assertEqual(self.synch(category).get("Status"), "S")
        self.get("/_control/logout")
        self.assertEqual(self.synch(category).get("Error"), "NotLoggedIn")

    def test_tree_operations_and_download(self):
        self.login()
        cat = self.synch('<Action Name="A" Entity="C"><C Name="Trips" Notes=""/></Action>')
        cuid = cat.get("UID")
        album = self.synch('<Action Name="A" Entity="A" CUID="%s" UID="0"><A Name="Rome" Notes="" Date="" '
                           'Place="" Keywords="" Persons=""/></Action>' % cuid)
        auid = album.get("UID")
        picture = b"\xff\xd8" + os.urandom(500)
        photo = self.synch('<Action Name="A" Entity="P" AUID="%s"><P Name="a" Notes="" Date="" Place="" '
                           'Keywords="" Persons="" ImageType="JPG"/></Action>' % auid, picture)
        self.assertEqual(photo.get("Status"), "S")
        full = self.post("/synch.aspx", '<Synch Token="%s" Type="O" Action="ALL"/>' % self.token, b"", self.cookie)
        self.assertEqual(full.find("C/A/P").get("UID"), photo.get("UID"))
        detail = self.post("/synch.aspx", '<Synch Token="%s" Type="O" Action="Detail" AUIDS="%s" PUIDS="" '
                           'FUIDS="%s"/>' % (self.token, auid, photo.get("UID")), b"", self.cookie)
        path = detail.find("Files/F").get("Path")
        status, headers, data = self.get(path[path.index("/files"):])
        self.assertEqual((status, headers.get("VLStatus"), data), (200, "S", picture))
        gone = self.synch('<Action Name="D" Entity="C" UID="%s"/>' % cuid)
        self.assertEqual(gone.get("Status"), "S")
        self.assertIsNone(ET.fromstring(self.get("/_control/state")[2]).find("User/P"))

    def test_put_and_remove_shape_the_tree_directly(self):
        self.login()
        cuid = ET.fromstring(self.get("/_control/put?user=Ann&kind=C&name=Trips")[2]).get("UID")
        auid = ET.fromstring(self.get("/_control/put?user=ann&kind=A&name=Rome&parent=%s" % cuid)[2]).get("UID")
        c = self.conn()
        c.request("POST", "/_control/put?user=ann&kind=P&name=a&parent=%s" % auid, body=b"one")
        puid = ET.fromstring(c.getresponse().read()).get("UID")
        full = self.post("/synch.aspx", '<Synch Token="%s" Type="O" Action="ALL"/>' % self.token, b"", self.cookie)
        photo = full.find("C/A/P")
        self.assertEqual(photo.get("UID"), puid)
        # A new picture renews both stamps, a new name only the album's.
        c = self.conn()
        c.request("POST", "/_control/put?user=ann&kind=P&uid=%s" % puid, body=b"two")
        c.getresponse().read()
        self.get("/_control/put?user=ann&kind=A&uid=%s&name=Roma" % auid)
        again = self.post("/synch.aspx", '<Synch Token="%s" Type="O" Action="ALL"/>' % self.token, b"", self.cookie)
        self.assertNotEqual(again.find("C/A/P").get("FUD"), photo.get("FUD"))
        self.assertNotEqual(again.find("C/A").get("IUD"), full.find("C/A").get("IUD"))
        self.assertEqual(self.get("/files/%s.jpg" % puid)[2], b"two")
        self.get("/_control/remove?user=ann&kind=C&uid=%s" % cuid)
        empty = self.post("/synch.aspx", '<Synch Token="%s" Type="O" Action="ALL"/>' % self.token, b"", self.cookie)
        self.assertEqual(len(list(empty)), 0)

    def test_shape_errors_are_refused_and_recorded(self):
        self.login()
        cases = [
            '<Action Name="A" Entity="C"><C Name="x"/></Action>',                       # Notes missing
            '<Action Name="A" Entity="P" AUID="1"><P Name="a"/></Action>',             # attributes missing
            '<Action Name="D" Entity="A" UID="x"/>',                                     # not a number
            '<Action Name="A" Entity="Q"><Q/></Action>',                                 # unknown entity
        ]
        for action in cases:
            reply = self.synch(action)
            self.assertEqual(reply.get("Status"), "F", action)
            self.assertTrue(reply.get("Error").startswith("Shape:"), action)
        received = ET.fromstring(self.get("/_control/received")[2])
        self.assertEqual(sum(1 for r in received if r.get("Shape")), len(cases))

    def test_xml_in_the_body_and_parts_recorded(self):
        self.login()
        reply = self.synch('<Action Name="A" Entity="C"><C Name="%s" Notes=""/></Action>' % ("x" * 1200),
                           in_body=True)
        self.assertEqual(reply.get("Status"), "S")
        received = ET.fromstring(self.get("/_control/received?clear=1")[2])
        last = received[-1]
        self.assertEqual(last.get("Via"), "body")
        self.assertEqual(last.find("Xml/Synch/Action/C").get("Name"), "x" * 1200)

    def test_faults(self):
        self.get("/_control/fault?path=/Login.aspx&kind=refuse&error=Busy")
        self.assertEqual(self.login().get("Error"), "Busy")
        self.get("/_control/fault?path=/Login.aspx&kind=notxml")
        self.assertIsInstance(self.login(), bytes)
        self.get("/_control/fault?path=/VLLinksInfoQuery.html&kind=404")
        self.assertEqual(self.get("/VLLinksInfoQuery.html")[0], 404)
        c = self.conn()
        c.request("POST", "/_control/file?path=/files/x.jpg", body=b"\xff\xd8abc")
        c.getresponse().read()
        self.get("/_control/fault?path=/files/x.jpg&kind=nostatus")
        self.assertNotIn("VLStatus", self.get("/files/x.jpg")[1])
        self.get("/_control/fault?path=/files/x.jpg&kind=notjpeg")
        self.assertFalse(self.get("/files/x.jpg")[2].startswith(b"\xff\xd8"))
        self.get("/_control/fault?path=/Login.aspx&kind=close")
        with self.assertRaises((http.client.HTTPException, ConnectionError)):
            self.login()
        self.assertTrue(self.login().get("Token"))  # each fault hits one request

    def test_video_check_and_upload_split_the_body(self):
        self.login()
        video, frame = os.urandom(3000), os.urandom(700)
        attrs = ('Type="V" Action="Upload" VLCUID="" VLAUID="" VLUID="" CName="" AName="Holiday" Name="v" '
                 'TakeTime="" TakePlace="" Keywords="" Persons="" Notes="" Size="3000" Width="320" Height="240"')
        reply = self.post("/synch.aspx", '<Synch Token="%s" %s/>' % (self.token, attrs), video + frame, self.cookie)
        self.assertEqual(reply.get("Status"), "S")
        parts = ET.fromstring(self.get("/_control/received")[2])[-1].findall("Part")
        self.assertEqual([p.get("Sha256") for p in parts],
                         [hashlib.sha256(video).hexdigest(), hashlib.sha256(frame).hexdigest()])
        check = self.post("/synch.aspx", '<Synch Token="%s" Type="V" Action="Check" VLUID="%s" Size="1"/>'
                          % (self.token, reply.get("VLUID")), b"", self.cookie)
        self.assertEqual(check.get("Error"), "EX")


if __name__ == "__main__":
    unittest.main()
