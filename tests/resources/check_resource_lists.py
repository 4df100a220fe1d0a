#!/usr/bin/env python3
"""Checks that the lists which must agree, but cannot share one source, do.

- Every command of the translated menu in the resource script has its text
  in the language list (key "<command id>").
- Every dialog of the resource script has its caption there
  ("IDD_<dialog>_TITLE"), and every control that shows a text of its own
  has one ("IDD_<dialog>_<control>").
- Every tab bitmap the language list names is one the build draws.

A template named by a quoted string (a child template that a system dialog
takes in) has no id and no translation of its own: the code sets its texts.

Ids are read from the resource id header, the one list of them. Exit status
1 and one line per disagreement.
"""
import os
import re
import sys

# Ids the resource script takes from the platform's headers.
PLATFORM_IDS = {"IDOK": 1, "IDCANCEL": 2, "IDABORT": 3, "IDRETRY": 4, "IDIGNORE": 5, "IDYES": 6, "IDNO": 7}
# Controls whose text is not a fixed caption (an edit field's text is the
# program's, a drop-down or plain list's its items'; an icon or a control
# with an empty caption has none).
NO_CAPTION = {"EDITTEXT", "ICON", "COMBOBOX", "LISTBOX"}


def resource_ids(path):
    ids = dict(PLATFORM_IDS)
    for line in open(path, encoding="utf-8"):
        m = re.match(r"\s*#\s*define\s+(\w+)\s+(\d+)\b", line)
        if m:
            ids[m.group(1)] = int(m.group(2))
    return ids


def language_keys(path):
    keys, bitmaps = set(), []
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        keys.add(fields[0])
        if fields[0].startswith("TAB"):
            bitmaps += [(fields[0], f) for f in fields[1:] if f.lower().endswith(".bmp")]
    return keys, bitmaps


def value_of(token, ids):
    token = token.strip()
    if re.fullmatch(r"-?\d+", token):
        return int(token)
    return ids.get(token)


def blocks(lines, start):
    """The lines of the BEGIN ... END block that starts at or after start."""
    depth, out = 0, []
    for line in lines[start:]:
        word = line.strip()
        if word == "BEGIN":
            depth += 1
            if depth == 1:
                continue
        elif word == "END":
            depth -= 1
            if depth == 0:
                return out
        if depth >= 1:
            out.append(line)
    return out


def check_script(script, ids, keys, errors):
    lines = open(script, encoding="utf-8").read().split("\n")
    menus = dialogs = 0
    for i, line in enumerate(lines):
        menu = re.match(r"(\w+)\s+MENU\b", line)
        if menu:
            menus += 1
            for item in blocks(lines, i):
                m = re.match(r'\s*MENUITEM\s+"[^"]*"\s*,\s*(\w+)', item)
                if not m:
                    continue
                command = value_of(m.group(1), ids)
                if command is None:
                    errors.append("menu %s: command %s has no id" % (menu.group(1), m.group(1)))
                elif str(command) not in keys:
                    errors.append("menu %s: command %s (%d) has no language text" %
                                  (menu.group(1), m.group(1), command))
        dialog = re.match(r"(\w+)\s+DIALOGEX?\b", line)
        if dialog:
            dialogs += 1
            number = value_of(dialog.group(1), ids)
            if number is None:
                errors.append("dialog %s has no id" % dialog.group(1))
                continue
            # A dialog without a caption bar (a full-screen one) shows no title.
            header = lines[i + 1:i + 4]
            has_caption = any(re.match(r"\s*CAPTION\b", h) for h in header)
            if has_caption and "IDD_%d_TITLE" % number not in keys:
                errors.append("dialog %s (%d) has no language caption" % (dialog.group(1), number))
            for item in blocks(lines, i):
                m = re.match(r'\s*(\w+)\s+(?:"[^"]*"|\w+)\s*,\s*(-?\w+)', item)
                if not m or m.group(1) in NO_CAPTION or re.match(r'\s*\w+\s+""', item):
                    continue
                # A control with an empty text (a picture, a frame) shows none of its own.
                if re.match(r'\s*\w+\s+""', item):
                    continue
                control = value_of(m.group(2), ids)
                if control is None:
                    errors.append("dialog %s: control %s has no id" % (dialog.group(1), m.group(2)))
                elif control > 0 and "IDD_%d_%d" % (number, control) not in keys:
                    errors.append("dialog %s (%d): control %s (%d) has no language text" %
                                  (dialog.group(1), number, m.group(2), control))
    if not menus or not dialogs:
        errors.append("%s: read %d menus and %d dialogs; the reader no longer understands the script" %
                      (script, menus, dialogs))


def drawn_bitmaps(path):
    names = set()
    for line in open(path, encoding="utf-8"):
        if line.strip() and not line.startswith("#"):
            names.add(line.split()[0])
    return names


def main(root):
    res = os.path.join(root, "resources")
    ids = resource_ids(os.path.join(res, "resource.h"))
    keys, bitmaps = language_keys(os.path.join(res, "language", "Texts.txt"))
    errors = []
    check_script(os.path.join(res, "Vellumar.rc"), ids, keys, errors)
    drawn = drawn_bitmaps(os.path.join(res, "images", "TabBitmaps.txt"))
    if not bitmaps:
        errors.append("the language list names no tab bitmaps")
    for key, name in bitmaps:
        if name not in drawn:
            errors.append("language text %s names %s, which the build does not draw" % (key, name))
    for error in errors:
        print(error)
    if errors:
        return 1
    print("resource lists agree")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")))
