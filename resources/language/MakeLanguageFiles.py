"""Writes the built-in language files from Texts.txt.

usage: MakeLanguageFiles.py Texts.txt out-folder
Multi_eng.ini is written in code page 1252, Multi_ch.ini in code page 936,
each with its [Setting] name and the [String] section in the list's order.
"""
import sys


def main():
    source, out = sys.argv[1], sys.argv[2]
    rows = []
    seen = set()
    with open(source, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 3 or not fields[0]:
                sys.exit(f"{source}:{number}: want key, English and Chinese separated by tabs")
            if fields[0] in seen:
                sys.exit(f"{source}:{number}: {fields[0]} stands twice")
            seen.add(fields[0])
            rows.append(fields)
    for name, language, column, encoding in (("Multi_eng.ini", "English", 1, "cp1252"),
                                             ("Multi_ch.ini", "Chinese", 2, "cp936")):
        text = "[Setting]\r\nLanguage=%s\r\n[String]\r\n" % language
        text += "".join("%s=%s\r\n" % (row[0], row[column]) for row in rows)
        with open("%s/%s" % (out, name), "wb") as f:
            f.write(text.encode(encoding))


if __name__ == "__main__":
    main()
