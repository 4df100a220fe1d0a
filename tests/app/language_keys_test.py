"""Every language key the program looks up is in both built-in language files,
and the Chinese file says it in Chinese.

usage: language_keys_test.py <source folder> <work folder>
The keys come from three places: the list of required keys kept beside the
texts, every key the code names as a string literal, and every command of the
translated menu (its texts are looked up by command id; a pop-up inside a
pop-up by "-1"). The files are written from Texts.txt as the build does.
A Chinese text holds Chinese characters unless it is a picture's file name,
has no word at all (a number), or is the program's name.
"""
import os
import re
import subprocess
import sys

KEY_LITERAL = re.compile(
    r'"((?:IDS|IDD|IDC|AD|BMP|IMPORT|LISTVIEW|SORT_LISTVIEW|PROGRESS|CATEGORY|UPLOAD|TREE|COMPRESSVIDEO|DX|MSG)_'
    r'[A-Z0-9_]*[A-Z0-9]|TAB[0-9]?_[A-Z]+|(?:MEDIAPLAY|NOMEDIA)_ERROR_MSG|SCREENSAVE_TOOLTIP|ONLINE_HELP|'
    r'SOFTWARE_SETTING|VISIT_VELLUMAR_SITE|USER_LOGIN_PIC|BACK_VIEWS_TOOLTIP)"')
CODE_FOLDERS = ("app", "ui", "web", "browser", "import", "edit", "saver")


PICTURE_FILE = re.compile(r"^[\w.-]+\.(?:bmp|jpg|ico|gif)$", re.I)
WORD = re.compile(r"[A-Za-z]{2,}")
CHINESE = re.compile("[\u3400-\u9fff]")
NAMES_THAT_STAY = {"Vellumar"}


def read_ini_texts(path, encoding):
    texts = {}
    in_strings = False
    with open(path, encoding=encoding) as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line.startswith("["):
                in_strings = line == "[String]"
            elif in_strings and "=" in line and not line.startswith("//"):
                key, text = line.split("=", 1)
                texts.setdefault(key, text)
    return texts


def untranslated(texts):
    """The keys whose Chinese text is words without a Chinese character."""
    return sorted(key for key, text in texts.items()
                  if WORD.search(text) and not CHINESE.search(text) and not PICTURE_FILE.match(text)
                  and text not in NAMES_THAT_STAY)


def required_keys(source):
    with open(os.path.join(source, "resources/language/RequiredKeys.txt"), encoding="utf-8") as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


def code_keys(source):
    found = {}
    for folder in CODE_FOLDERS:
        for root, _, files in os.walk(os.path.join(source, folder)):
            for name in files:
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for key in KEY_LITERAL.findall(f.read()):
                        found.setdefault(key, os.path.relpath(path, source))
    return found


def menu_keys(source):
    with open(os.path.join(source, "resources/resource.h"), encoding="utf-8") as f:
        ids = dict(re.findall(r"#define\s+(\w+)\s+(\d+)", f.read()))
    with open(os.path.join(source, "resources/Vellumar.rc"), encoding="utf-8") as f:
        script = f.read()
    block = re.search(r"^IDR_TRAYMENU MENU\s*\nBEGIN\n(.*?)^END$", script, re.S | re.M)
    if not block:
        sys.exit("the translated menu is missing from Vellumar.rc")
    keys = set()
    depth = 0
    for line in block.group(1).splitlines():
        line = line.strip()
        if line.startswith("POPUP"):
            if depth >= 1:
                keys.add("-1")
        elif line == "BEGIN":
            depth += 1
        elif line == "END":
            depth -= 1
        elif line.startswith("MENUITEM") and "SEPARATOR" not in line:
            name = line.rsplit(",", 1)[1].strip()
            keys.add(ids.get(name, name))
    return keys


def main():
    source, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    subprocess.check_call([sys.executable, os.path.join(source, "resources/language/MakeLanguageFiles.py"),
                           os.path.join(source, "resources/language/Texts.txt"), work])
    chinese = read_ini_texts(os.path.join(work, "Multi_ch.ini"), "cp936")
    files = {"Multi_eng.ini": set(read_ini_texts(os.path.join(work, "Multi_eng.ini"), "cp1252")),
             "Multi_ch.ini": set(chinese)}
    wanted = {key: "the list of required keys" for key in required_keys(source)}
    wanted.update({key: where for key, where in code_keys(source).items() if key not in wanted})
    wanted.update({key: "the translated menu" for key in menu_keys(source) if key not in wanted})
    failed = 0
    for key in sorted(wanted):
        for name, keys in files.items():
            if key not in keys:
                print("%s: %s (from %s) is missing" % (name, key, wanted[key]))
                failed += 1
    not_chinese = untranslated(chinese)
    for key in not_chinese:
        print("Multi_ch.ini: %s is not in Chinese: %s" % (key, chinese[key]))
    failed += len(not_chinese)
    passed = len(wanted) * len(files) + len(chinese) - failed
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
