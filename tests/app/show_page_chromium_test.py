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
      var tag = request.nodeName, action = request.getAttribute("Action") || request.getAttribute("Name") || "";
      log.push(tag + ":" + action + ":" + (request.getAttribute("UID") || ""));
      document.title = log.join(",");
      if (tag === "BasePath") return parse(answers.BasePath);
      if (tag === "Language") return parse(answers.Language);
      if (tag === "Loaded" && action === "SS") return parse(answers.Loaded);
      if ((tag === "Popup" && action === "DP") || (tag === "Slide" && action === "D")) {
        var answer = parse(answers.photos[request.getAttribute("UID")]);
        if (answer) answer.setAttribute("Path", folder + answer.getAttribute("Path"));
        return answer;
      }
      return null;
    }
  };
  Object.defineProperty(window, "external", { value: external, configurable: true });
  var escapeAfter = %(escape)d;
  if (escapeAfter >= 0) {
    setTimeout(function () {
      var key = new KeyboardEvent("keydown", { key: "Escape", bubbles: true });
      Object.defineProperty(key, "keyCode", { get: function () { return 27; } });
      document.dispatchEvent(key);
    }, escapeAfter);
  }
})();
"""


def make_page(template, recording, out, name, escape):
    with open(os.path.join(recording, "answers.json"), encoding="utf-8") as f:
        answers = json.load(f)
    shim = SHIM % {"answers": json.dumps(answers), "folder": json.dumps(recording + "/"), "escape": escape}
    # The test's window.external goes in before the page's own script.
    return headless_page.make_page(template, shim, out, name), answers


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

    shots = []
    for name, budget, expected in (("first", 600, first), ("second", 2300, second)):
        dom = run(browser, page, out, budget, ["--dump-dom"])
        shot = os.path.join(out, "show-page-%s.png" % name)
        if os.path.exists(shot):
            os.remove(shot)
        run(browser, page, out, budget, ["--screenshot=" + shot])
        shots.append(shot)
        if shown_photo(dom) != expected:
            failures.append("after %d ms the page shows %s, not photo %s" % (budget, shown_photo(dom), expected))
        if not os.path.exists(shot) or coloured_pixels(shot) < 5000:
            failures.append("the %s screenshot shows no picture" % name)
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
    if len(shots) == 2 and pixel_differences(shots[0], shots[1]) < 1000:
        failures.append("the first and second screenshots show the same picture")

    page, _ = make_page(template, recording, out, "show-page-escape", 400)
    dom = run(browser, page, out, 900, ["--dump-dom"])
    title = re.search(r"<title>(.*?)</title>", dom, re.S)
    if not title or "Popup:Close:" not in title.group(1).split(","):
        failures.append("Escape did not send Popup Close: %s" % (title.group(1) if title else dom[:200]))

    for failure in failures:
        print("FAIL:", failure)
    print("screenshots:", ", ".join(shots))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
