"""A show page template in headless Chromium, as the page tests run it: a
window.external of the test's own goes in before the page's script; the page
runs for a budget of virtual time; its document or a screenshot comes back.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile


def chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    sys.exit("FAIL: no Chromium on this machine (Debian package chromium; scripts/setup.sh installs it)")


def run(browser, page, out, budget, extra):
    """The page's standard output after budget milliseconds (extra: --dump-dom or --screenshot=...).

    Each run has a fresh profile: one kept from an earlier run once made the browser
    dump pages whose scripts had not run.
    """
    profile = tempfile.mkdtemp(prefix="profile-", dir=out)
    command = [browser, "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--no-first-run", "--hide-scrollbars",
               "--mute-audio", "--allow-file-access-from-files", "--window-size=800,600",
               "--virtual-time-budget=%d" % budget, "--user-data-dir=" + profile] + extra
    try:
        result = subprocess.run(command + ["file://" + page], capture_output=True, text=True, timeout=120)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    return result.stdout


# The page's window.external: answers from the recording (answers.json, the
# pictures beside it), a log of the requests in the page's title, and the key
# the test presses. %(answer)s is the body of answer(request), which logs the
# request and returns its answer element (parse() makes one from XML text).
SHIM = r"""
(function () {
  var answers = %(answers)s;
  var folder = %(folder)s;
  var log = [];
  function parse(xml) {
    return xml ? new DOMParser().parseFromString(xml, "application/xml").documentElement : null;
  }
  function answer(request) {
%(answer)s
  }
  var external = {
    VLCallBack: function (request) {
      if (arguments.length !== 1) throw new Error("VLCallBack takes one element");
      var result = answer(request);
      document.title = log.join(",");
      return result;
    }
  };
  Object.defineProperty(window, "external", { value: external, configurable: true });
  var key = %(key)s;
  if (key) {
    setTimeout(function () {
      var event = new KeyboardEvent("keydown", { key: key.key, ctrlKey: !!key.ctrl, bubbles: true });
      Object.defineProperty(event, "keyCode", { get: function () { return key.code; } });
      document.dispatchEvent(event);
    }, key.after);
  }
})();
"""


def recorded_page(template, recording, out, name, answer, key=None):
    """The template answered from the recording (see SHIM), written to out as name.html;
    key: None or {"key", "code", "ctrl", "after" (ms)}. The page and the recorded answers."""
    with open(os.path.join(recording, "answers.json"), encoding="utf-8") as f:
        answers = json.load(f)
    shim = SHIM % {"answers": json.dumps(answers), "folder": json.dumps(recording + "/"), "answer": answer,
                   "key": json.dumps(key)}
    return make_page(template, shim, out, name), answers


# The browser runs CSS transitions on the real clock, not on the virtual one
# the budget counts: the pages' fades would be caught part-way, nearly
# black on a busy machine. They are left out, so that a screenshot shows
# the page as far as its timers have brought it.
NO_FADES = "<style>* { transition: none !important; animation: none !important; }</style>"


def make_page(template, shim, out, name):
    """The template with the shim's script first in its head (and without fades, see NO_FADES),
    written to out as name.html."""
    with open(os.path.join(out, name + ".js"), "w", encoding="utf-8") as f:
        f.write(shim)
    with open(template, encoding="utf-8") as f:
        text = f.read()
    text = text.replace("<head>", '<head>\n<script src="%s"></script>\n%s' % (name + ".js", NO_FADES), 1)
    page = os.path.join(out, name + ".html")
    with open(page, "w", encoding="utf-8") as f:
        f.write(text)
    return page


def shown_photo(dom):
    """The data-uid of the picture on top of the stage."""
    found = re.findall(r'<img[^>]*data-uid="(\d+)"', dom)
    return found[-1] if found else None


def pixel_differences(a, b):
    result = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    try:
        return float(result.stderr.split()[0])
    except (ValueError, IndexError):
        return -1.0


def coloured_pixels(shot):
    """Pixels brighter than the pages' black background."""
    result = subprocess.run(["convert", shot, "-colorspace", "Gray", "-threshold", "10%", "-format",
                             "%[fx:mean*w*h]", "info:"], capture_output=True, text=True)
    try:
        return float(result.stdout.strip())
    except ValueError:
        return 0.0


def shown_in_turn(browser, page, out, prefix, steps, failures):
    """Runs the page once for each step (name, budget in ms, the photo expected on top): its document
    and a screenshot out/prefix-name.png. Adds a failure when another photo is on top, a screenshot
    shows no picture, or the first two show the same. The documents by name, and the screenshots."""
    doms, shots = {}, []
    for name, budget, expected in steps:
        dom = run(browser, page, out, budget, ["--dump-dom"])
        shot = os.path.join(out, "%s-%s.png" % (prefix, name))
        if os.path.exists(shot):
            os.remove(shot)
        run(browser, page, out, budget, ["--screenshot=" + shot])
        shots.append(shot)
        doms[name] = dom
        if shown_photo(dom) != expected:
            failures.append("after %d ms the page shows %s, not photo %s" % (budget, shown_photo(dom), expected))
        if not os.path.exists(shot) or coloured_pixels(shot) < 5000:
            failures.append("the %s screenshot shows no picture" % name)
    if len(shots) >= 2 and pixel_differences(shots[0], shots[1]) < 1000:
        failures.append("the first and second screenshots show the same picture")
    return doms, shots


def report(failures, shots):
    """Prints the failures and the screenshots; the test's exit status."""
    for failure in failures:
        print("FAIL:", failure)
    print("screenshots:", ", ".join(shots))
    return 1 if failures else 0
