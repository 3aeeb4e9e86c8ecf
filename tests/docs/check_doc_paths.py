#!/usr/bin/env python3
"""Docs name only what exists: every path into the tree that README.md or
docs/*.md names (in `code`, in a code block, or as a link) must be there.

  check_doc_paths.py [ROOT]   exit 1 and one line per missing path

A path counts when its first part is a top-level folder of ROOT. Placeholders
(`assets/materials/NAME.json`) and build outputs (`build/...`) are not paths
into the tree; a pattern (`tools/wardgen/*.py`) must match a file.
"""
import glob
import os
import re
import sys

CODE = re.compile(r"`([^`\n]+)`")
FENCE = re.compile(r"^```.*?^```", re.S | re.M)
LINK = re.compile(r"\]\(([^)\s#]+)")
TOKEN = re.compile(r"[A-Za-z0-9_.*/-]+/[A-Za-z0-9_.*/-]*")
PLACEHOLDER = re.compile(r"^[A-Z][A-Z0-9_]*(\.[a-z]+)?$")


def top_folders(root):
    return {d for d in os.listdir(root)
            if os.path.isdir(os.path.join(root, d)) and not d.startswith(".") and d != "build"}


def candidates(text):
    spans = CODE.findall(text) + FENCE.findall(text)
    for span in spans:
        yield from TOKEN.findall(span)


def missing(root, doc, folders):
    text = open(doc, encoding="utf-8").read()
    found = set()
    for token in candidates(text):
        path = token.rstrip(".,:;")
        if path.split("/")[0] in folders:
            found.add(path)
    base = os.path.dirname(os.path.relpath(doc, root))
    for target in LINK.findall(text):
        if "://" not in target and not target.startswith("mailto:"):
            found.add(os.path.normpath(os.path.join(base, target)))
    for path in sorted(found):
        parts = path.split("/")
        while parts and PLACEHOLDER.match(parts[-1]):
            parts.pop()  # NAME.json: its folder must exist
        full = os.path.join(root, *parts) if parts else root
        if "*" in path:
            ok = bool(glob.glob(full))
        else:
            ok = os.path.exists(full)
        if not ok:
            yield path


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
    folders = top_folders(root)
    docs = [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    bad = 0
    checked = 0
    for doc in docs:
        if not os.path.exists(doc):
            continue
        checked += 1
        for path in missing(root, doc, folders):
            print(f"{os.path.relpath(doc, root)} names {path}, which does not exist")
            bad += 1
    if bad:
        return 1
    print(f"{checked} documents: every path they name exists")
    return 0


if __name__ == "__main__":
    sys.exit(main())
