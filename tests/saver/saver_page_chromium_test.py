#!/usr/bin/env python3
"""The screen saver's show page in a real browser engine: headless Chromium
loads the SR template with a window.external that answers what the saver
answered (recorded by saver_show_page_test into "saver-page-recording").

Checks: the page asks BasePath, Loaded, each album, then the first photo and,
on its timer, the next one; the two photos are on the screen in turn
(screenshots saved beside the test) with the first one's name; a key
(Escape, F5, Ctrl+O: the ones the program's other pages never get) sends
Close and the show stops asking for photos.

usage: saver_page_chromium_test.py SR.html RECORDING-FOLDER OUTPUT-FOLDER
"""
import json
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import headless_page  # noqa: E402
from headless_page import chromium, coloured_pixels, pixel_differences, run, shown_photo  # noqa: E402

SHIM = r"""
(function () {
  var answers = %(answers)s;
  var folder = %(folder)s;
  var log = [];
  function parse(xml) {
    return xml ? new DOMParser().parseFromString(xml, "application/xml").documentElement : null;
  }
  var external = {
    VLCallBack: function (request) {
      if (arguments.length !== 1) throw new Error("VLCallBack takes one element");
      var name = request.getAttribute("Name") || "", uid = request.getAttribute("UID") || "";
      log.push(name + ":" + uid);
      document.title = log.join(",");
      if (name === "BasePath") return parse(answers.BasePath);
      if (name === "Loaded") return parse(answers.Loaded);
      if (name === "Album") return parse(answers.albums[uid]);
      if (name === "Photo") {
        var answer = parse(answers.photos[uid]);
        if (answer) answer.setAttribute("Path", folder + answer.getAttribute("Path"));
        return answer;
      }
      return null;
    }
  };
  Object.defineProperty(window, "external", { value: external, configurable: true });
  var key = %(key)s;
  if (key) {
    setTimeout(function () {
      var event = new KeyboardEvent("keydown", { key: key.key, ctrlKey: key.ctrl, bubbles: true });
      Object.defineProperty(event, "keyCode", { get: function () { return key.code; } });
      document.dispatchEvent(event);
    }, 400);
  }
})();
"""

KEYS = (("Escape", {"key": "Escape", "code": 27, "ctrl": False}),
        ("F5", {"key": "F5", "code": 116, "ctrl": False}),
        ("Ctrl+O", {"key": "o", "code": 79, "ctrl": True}))


def make_page(template, recording, out, name, key):
    with open(os.path.join(recording, "answers.json"), encoding="utf-8") as f:
        answers = json.load(f)
    shim = SHIM % {"answers": json.dumps(answers), "folder": json.dumps(recording + "/"),
                   "key": json.dumps(key)}
    # The test's window.external goes in before the page's own script.
    return headless_page.make_page(template, shim, out, name), answers


def requests_of(dom):
    title = re.search(r"<title>(.*?)</title>", dom, re.S)
    return title.group(1).split(",") if title and title.group(1) != "VLSaver" else []


def main():
    template, recording, out = (os.path.abspath(a) for a in sys.argv[1:4])
    os.makedirs(out, exist_ok=True)
    browser = chromium()
    failures = []

    page, answers = make_page(template, recording, out, "saver-page", None)
    albums = re.findall(r'<Album UID="(\d+)"', answers["Loaded"])
    photos = []
    for album in albums:
        photos += [(uid, name) for uid, name in
                   re.findall(r'<Photo UID="(\d+)" Name="([^"]*)"', answers["albums"][album])]
    if len(albums) < 2 or len(photos) < 2:
        sys.exit("FAIL: the recording holds %d albums and %d photos" % (len(albums), len(photos)))
    want = ["BasePath:", "Loaded:"] + ["Album:" + a for a in albums] + ["Photo:" + photos[0][0]]

    shots = []
    for name, budget, expected in (("first", 600, photos[0][0]), ("second", 1500, photos[1][0])):
        dom = run(browser, page, out, budget, ["--dump-dom"])
        shot = os.path.join(out, "saver-page-%s.png" % name)
        if os.path.exists(shot):
            os.remove(shot)
        run(browser, page, out, budget, ["--screenshot=" + shot])
        shots.append(shot)
        if shown_photo(dom) != expected:
            failures.append("after %d ms the page shows %s, not photo %s" % (budget, shown_photo(dom), expected))
        if not os.path.exists(shot) or coloured_pixels(shot) < 5000:
            failures.append("the %s screenshot shows no picture" % name)
        requests = requests_of(dom)
        if requests[:len(want)] != want:
            failures.append("the page's first requests were %s, not %s" % (requests[:len(want)], want))
        if name == "second" and "Photo:" + photos[1][0] not in requests:
            failures.append("the page did not ask for the second photo: %s" % requests)
        if name == "first":
            caption = re.search(r'<div id="caption">(.*?)</div>', dom, re.S)
            if not caption or caption.group(1).strip() != photos[0][1]:
                failures.append("the photo's name is not shown: %s" % (caption.group(1) if caption else dom[:200]))
    if len(shots) == 2 and pixel_differences(shots[0], shots[1]) < 1000:
        failures.append("the first and second screenshots show the same picture")

    for label, key in KEYS:
        page, _ = make_page(template, recording, out, "saver-page-key", key)
        # Long enough for two more photos had the show gone on.
        requests = requests_of(run(browser, page, out, 2600, ["--dump-dom"]))
        if "Close:" not in requests:
            failures.append("%s did not send Close: %s" % (label, requests))
        elif any(r.startswith("Photo:") for r in requests[requests.index("Close:"):]):
            failures.append("the show went on after %s sent Close: %s" % (label, requests))

    for failure in failures:
        print("FAIL:", failure)
    print("screenshots:", ", ".join(shots))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
