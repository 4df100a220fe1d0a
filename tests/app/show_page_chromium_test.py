#!/usr/bin/env python3
"""The show page in a real browser engine: headless Chromium loads the SS
template with a window.external that answers what the program's dispatcher
answered (recorded by app_page_show_program_test into "page-recording").

Checks: the page asks BasePath, Language, Loaded "SS", then the first picture
(Popup "DP") and the next one (Slide "D") on its timer; the first and the
second photo are on the screen in turn (screenshots saved beside the test);
Escape sends Popup "Close".

usage: show_page_chromium_test.py SS.html RECORDING-FOLDER OUTPUT-FOLDER
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from headless_page import chromium, recorded_page, report, run, shown_in_turn  # noqa: E402

# The dispatcher's answers as the page asks for them.
ANSWER = r"""
    var tag = request.nodeName, action = request.getAttribute("Action") || request.getAttribute("Name") || "";
    log.push(tag + ":" + action + ":" + (request.getAttribute("UID") || ""));
    if (tag === "BasePath") return parse(answers.BasePath);
    if (tag === "Language") return parse(answers.Language);
    if (tag === "Loaded" && action === "SS") return parse(answers.Loaded);
    if ((tag === "Popup" && action === "DP") || (tag === "Slide" && action === "D")) {
      var answer = parse(answers.photos[request.getAttribute("UID")]);
      if (answer) answer.setAttribute("Path", folder + answer.getAttribute("Path"));
      return answer;
    }
    return null;
"""


def make_page(template, recording, out, name, escape):
    key = {"key": "Escape", "code": 27, "after": escape} if escape >= 0 else None
    return recorded_page(template, recording, out, name, ANSWER, key)


def main():
    template, recording, out = (os.path.abspath(a) for a in sys.argv[1:4])
    os.makedirs(out, exist_ok=True)
    browser = chromium()
    failures = []

    page, answers = make_page(template, recording, out, "show-page", -1)
    slide = answers["Loaded"]
    order = re.findall(r'<Photo UID="(\d+)"', slide)
    first = re.search(r'<Slide[^>]* UID="(\d+)"', slide) or re.search(r'<Slide UID="(\d+)"', slide)
    first = first.group(1) if first else order[0]
    second = order[(order.index(first) + 1) % len(order)]

    doms, shots = shown_in_turn(browser, page, out, "show-page", (("first", 600, first), ("second", 2300, second)),
                                failures)
    for name, dom in doms.items():
        title = re.search(r"<title>(.*?)</title>", dom, re.S)
        requests = title.group(1).split(",") if title else []
        want = ["BasePath::", "Language::", "Loaded:SS:", "Popup:DP:" + first]
        if requests[:4] != want:
            failures.append("the page's first requests were %s, not %s" % (requests[:4], want))
        if name == "second" and "Slide:D:" + second not in requests:
            failures.append("the page did not ask for the second photo: %s" % requests)
        if name == "first":
            caption = re.search(r'<div id="caption">(.*?)</div>', dom, re.S)
            if not caption or not caption.group(1).strip():
                failures.append("the photo's title is not shown")

    page, _ = make_page(template, recording, out, "show-page-escape", 400)
    dom = run(browser, page, out, 900, ["--dump-dom"])
    title = re.search(r"<title>(.*?)</title>", dom, re.S)
    if not title or "Popup:Close:" not in title.group(1).split(","):
        failures.append("Escape did not send Popup Close: %s" % (title.group(1) if title else dom[:200]))

    return report(failures, shots)


if __name__ == "__main__":
    sys.exit(main())
