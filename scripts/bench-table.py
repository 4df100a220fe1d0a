#!/usr/bin/env python3
"""One table of every benchmark row of a `make bench` run.

    scripts/bench-table.py LOG

LOG is the whole output of the run. Every benchmark prints, beside its own
report, one line per row of this table, in this form (fields split at "|",
blanks around a field are dropped, a Windows program's carriage return too):

    BENCH-ROW|WHAT|OURS|UNIT|ANCHOR NAME|ANCHOR|GOAL

  WHAT         what is measured, with what each side does where it differs
               (the table shows it as it stands).
  OURS         our figure, a plain number in UNIT.
  UNIT         the unit of both figures: "ms" or "s" for times (lower is
               better), "MB/s" or "photos/s" for rates (higher is better).
  ANCHOR NAME  the public tool or loop we are measured against; "-" for a
               figure that stands alone.
  ANCHOR       the anchor's figure in UNIT, measured in the same run; "-"
               when there is none.
  GOAL         "<= X" or ">= X": on the ratio OURS / ANCHOR;
               "ours <= X" or "ours >= X": on our figure itself, in UNIT;
               "-": no goal, the row is there to be seen.

A benchmark that prints such lines joins the table without a change here;
only the list of what `make bench` is expected to measure (EXPECTED below)
names topics, so that one missing from a run shows as missing.
"""
import re
import sys

PREFIX = "BENCH-ROW|"

# What a run of `make bench` should measure, each as a pattern a row's WHAT
# matches; a topic no row matches is listed under the table.
EXPECTED = [
    ("thumbnail", r"^thumbnail"),
    ("fresh decode", r"^decode, fresh"),
    ("reused decode", r"^decode into reused"),
    ("encode", r"^encode"),
    ("resample", r"^resample"),
    ("turns", r"^turns"),
    ("codecs", r"^codecs"),
    ("album query", r"^album query"),
    ("tab switch", r"^tab switch"),
    ("first screen's query", r"^first screen's query"),
    ("grid fill", r"^grid fill"),
    ("grid answers", r"^grid worst answer"),
    ("import", r"^import"),
    ("editor actions", r"^editor actions"),
    ("uploads", r"^upload"),
    ("download", r"^download"),
    ("ciphers", r"^cipher"),
    ("slide show next picture", r"^slide show"),
    ("Motion-JPEG compress", r"^Motion-JPEG"),
    ("render", r"^render"),
    ("MPEG read", r"^MPEG read"),
    ("camera recording", r"^camera recording"),
]


def number(text):
    try:
        return float(text)
    except ValueError:
        return None


def parse(line):
    fields = [f.strip() for f in line.strip().replace("\r", "")[len(PREFIX):].split("|")]
    if len(fields) != 6:
        return None
    what, ours, unit, anchor_name, anchor, goal = fields
    return {"what": what, "ours": number(ours), "unit": unit, "anchor_name": anchor_name,
            "anchor": number(anchor), "goal": goal}


def verdict(row, ratio):
    goal = row["goal"]
    m = re.fullmatch(r"(ours\s*)?(<=|>=)\s*([0-9.]+)", goal)
    if not m:
        return "no goal" if goal in ("", "-") else "goal unread"
    value = row["ours"] if m.group(1) else ratio
    if value is None:
        return "not measured"
    limit = float(m.group(3))
    return "holds" if (value <= limit if m.group(2) == "<=" else value >= limit) else "NOT met"


def figure(value, unit):
    if value is None:
        return "-"
    if value >= 100:
        return f"{value:.0f} {unit}"
    if value >= 1:
        return f"{value:.2f} {unit}"
    return f"{value:.3g} {unit}"


def main():
    rows = []
    unread = []
    with open(sys.argv[1], errors="replace") as log:
        for line in log:
            at = line.find(PREFIX)
            if at >= 0:
                row = parse(line[at:])
                if row:
                    rows.append(row)
                else:
                    unread.append(line[at:].strip())
    table = []
    for row in rows:
        ratio = None
        if row["ours"] is not None and row["anchor"]:
            ratio = row["ours"] / row["anchor"]
        anchor = "-" if row["anchor_name"] in ("", "-") else f"{row['anchor_name']}: {figure(row['anchor'], row['unit'])}"
        table.append((row["what"], figure(row["ours"], row["unit"]), anchor,
                      "-" if ratio is None else f"{ratio:.2f}", row["goal"] or "-", verdict(row, ratio)))
    heads = ("measured", "ours", "anchor", "ratio", "goal", "")
    widths = [max(len(h), *(len(r[i]) for r in table)) if table else len(h) for i, h in enumerate(heads)]
    print("== every benchmark row of this run (ratio = ours / anchor: for times below 1 is faster, for rates "
          "above 1 is faster)")
    print("  ".join(h.ljust(w) for h, w in zip(heads, widths)).rstrip())
    for r in table:
        print("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())
    for line in unread:
        print("a row not of six fields (a \"|\" in a text?): " + line)
    missing = [name for name, pattern in EXPECTED if not any(re.search(pattern, r["what"]) for r in rows)]
    if missing:
        print("not measured in this run: " + ", ".join(missing))
    held = sum(1 for r in table if r[5] == "holds")
    failed = [r[0] for r in table if r[5] == "NOT met"]
    print(f"{held} rows hold their goal, {len(failed)} do not" + (": " + "; ".join(failed) if failed else ""))


if __name__ == "__main__":
    main()
