"""A show page template in headless Chromium, as the page tests run it: a
window.external of the test's own goes in before the page's script; the page
runs for a budget of virtual time; its document or a screenshot comes back.
"""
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


def make_page(template, shim, out, name):
    """The template with the shim's script first in its head, written to out as name.html."""
    with open(os.path.join(out, name + ".js"), "w", encoding="utf-8") as f:
        f.write(shim)
    with open(template, encoding="utf-8") as f:
        text = f.read()
    text = text.replace("<head>", '<head>\n<script src="%s"></script>' % (name + ".js"), 1)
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
