#!/usr/bin/env python3
"""Checks that every #include between the source folders follows the layers.

Each folder below may include headers of its own and of the folders listed
for it, nothing else; a sub-folder that is not listed belongs to its
parent (image/codecs is part of image). The table itself must be free of
cycles. Tests, benchmarks and fuzz targets may include whatever they link;
no other code includes them.

Exit status 1 and one line per offending include when a rule is broken.
"""
import os
import re
import sys

# folder: the folders its files may include (besides its own).
ALLOWED = {
    "framework": [],
    "platform/native": ["framework"],
    "platform/skin": [],
    "platform/process": [],
    "platform/converters": ["platform/process"],
    "resources": [],
    "crypt": [],
    "image": [],
    "sqlite": ["framework"],
    "base": ["framework", "platform/native", "resources"],
    "picture": ["base", "image", "framework"],
    "library": ["sqlite", "base", "framework", "resources"],
    "media": ["base", "image", "framework"],
    "ui": ["media", "base", "image", "framework"],
    "web/page": ["base", "crypt", "image", "framework"],
    "web": ["web/page", "ui", "library", "picture", "sqlite", "base", "crypt", "image",
            "framework", "resources"],
    "browser": ["web/page", "ui", "library", "picture", "sqlite", "base", "crypt", "image", "framework",
                "resources", "platform/process"],
    "import": ["media", "ui", "library", "picture", "sqlite", "base", "image", "framework"],
    "edit": ["media", "import", "ui", "library", "picture", "sqlite", "base", "crypt", "image", "framework",
             "resources", "platform/process"],
    "saver": ["web/page", "library", "sqlite", "base", "crypt", "image", "framework", "resources"],
    "app": ["browser", "import", "edit", "web", "web/page", "media", "ui", "library", "picture", "sqlite",
            "base", "crypt", "image", "framework", "platform/skin", "resources"],
}
# Folders whose files may include any of the above (they link what they use).
FREE = ["tests", "bench", "fuzz"]
SOURCE_SUFFIXES = (".h", ".cpp", ".c", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def owner(path):
    """The table's folder that a repository path belongs to, or None."""
    best = None
    for folder in list(ALLOWED) + FREE:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def table_cycles():
    seen, stack, cycles = set(), [], []

    def visit(node):
        if node in stack:
            cycles.append(stack[stack.index(node):] + [node])
            return
        if node in seen:
            return
        seen.add(node)
        stack.append(node)
        for nxt in ALLOWED.get(node, []):
            visit(nxt)
        stack.pop()

    for node in ALLOWED:
        visit(node)
    return cycles


def main(root):
    errors = []
    for cycle in table_cycles():
        errors.append("the layer table has a cycle: " + " -> ".join(cycle))
    for node, targets in ALLOWED.items():
        for target in targets:
            if target not in ALLOWED:
                errors.append(f"the layer table names an unknown folder: {node} -> {target}")
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        dirnames[:] = [d for d in dirnames if not d.startswith(".") and not (rel_dir == "." and d == "build")]
        for name in filenames:
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.normpath(os.path.join(rel_dir, name))
            src = owner(path)
            if src is None:
                errors.append(f"{path}: not in any folder of the layer table")
                continue
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    inc = m.group(1)
                    # A path relative to the including file, else to the root.
                    local = os.path.normpath(os.path.join(os.path.dirname(path), inc))
                    target_path = local if os.path.exists(os.path.join(root, local)) else os.path.normpath(inc)
                    if not os.path.exists(os.path.join(root, target_path)):
                        continue  # generated or a system header
                    dst = owner(target_path)
                    if dst == src or src in FREE:
                        continue
                    if dst in FREE:
                        errors.append(f"{path}:{number}: includes {inc}: only tests, benchmarks and fuzz "
                                      "targets use them")
                    elif dst not in ALLOWED[src]:
                        errors.append(f"{path}:{number}: {src} may not include {dst} ({inc})")
    for error in errors:
        print(error)
    if errors:
        print(f"check-layers: {len(errors)} include(s) break the layers")
        return 1
    print("check-layers: every include follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
