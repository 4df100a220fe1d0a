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
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from headless_page import chromium, recorded_page, report, run, shown_in_turn  # noqa: E402

# The saver's answers as the page asks for them.
ANSWER = r"""
    var name = request.getAttribute("Name") || "", uid = request.getAttribute("UID") || "";
    log.push(name + ":" + uid);
    if (name === "BasePath") return parse(answers.BasePath);
    if (name === "Loaded") return parse(answers.Loaded);
    if (name === "Album") return parse(answers.albums[uid]);
    if (name === "Photo") {
      var answer = parse(answers.photos[uid]);
      if (answer) answer.setAttribute("Path", folder + answer.getAttribute("Path"));
      return answer;
    }
    return null;
"""

KEYS = (("Escape", {"key": "Escape", "code": 27, "ctrl": False, "after": 400}),
        ("F5", {"key": "F5", "code": 116, "ctrl": False, "after": 400}),
        ("Ctrl+O", {"key": "o", "code": 79, "ctrl": True, "after": 400}))


def requests_of(dom):
    title = re.search(r"<title>(.*?)</title>", dom, re.S)
    return title.group(1).split(",") if title and title.group(1) != "VLSaver" else []


def main():
    template, recording, out = (os.path.abspath(a) for a in sys.argv[1:4])
    os.makedirs(out, exist_ok=True)
    browser = chromium()
    failures = []

    page, answers = recorded_page(template, recording, out, "saver-page", ANSWER)
    albums = re.findall(r'<Album UID="(\d+)"', answers["Loaded"])
    photos = []
    for album in albums:
        photos += [(uid, name) for uid, name in
                   re.findall(r'<Photo UID="(\d+)" Name="([^"]*)"', answers["albums"][album])]
    if len(albums) < 2 or len(photos) < 2:
        sys.exit("FAIL: the recording holds %d albums and %d photos" % (len(albums), len(photos)))
    want = ["BasePath:", "Loaded:"] + ["Album:" + a for a in albums] + ["Photo:" + photos[0][0]]

    steps = (("first", 600, photos[0][0]), ("second", 1500, photos[1][0]))
    doms, shots = shown_in_turn(browser, page, out, "saver-page", steps, failures)
    for name, dom in doms.items():
        requests = requests_of(dom)
        if requests[:len(want)] != want:
            failures.append("the page's first requests were %s, not %s" % (requests[:len(want)], want))
        if name == "second" and "Photo:" + photos[1][0] not in requests:
            failures.append("the page did not ask for the second photo: %s" % requests)
        if name == "first":
            caption = re.search(r'<div id="caption">(.*?)</div>', dom, re.S)
            if not caption or caption.group(1).strip() != photos[0][1]:
                failures.append("the photo's name is not shown: %s" % (caption.group(1) if caption else dom[:200]))

    for label, key in KEYS:
        page, _ = recorded_page(template, recording, out, "saver-page-key", ANSWER, key)
        # Long enough for two more photos had the show gone on.
        requests = requests_of(run(browser, page, out, 2600, ["--dump-dom"]))
        if "Close:" not in requests:
            failures.append("%s did not send Close: %s" % (label, requests))
        elif any(r.startswith("Photo:") for r in requests[requests.index("Close:"):]):
            failures.append("the show went on after %s sent Close: %s" % (label, requests))

    return report(failures, shots)


if __name__ == "__main__":
    sys.exit(main())
