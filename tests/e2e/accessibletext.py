"""Looks through the accessibility tree of the desktop's applications, as a screen reader
reads it, for a node whose name or text holds the words given; exits 0 once one does."""
import sys
import time

import pyatspi


def holds(node, words):
    try:
        if words in (node.name or ""):
            return True
        text = node.queryText()
        return words in text.getText(0, min(text.characterCount, 20000))
    except Exception:
        return False


def search(node, words, depth=0):
    if holds(node, words):
        return True
    if depth > 60:
        return False
    try:
        count = node.childCount
    except Exception:
        return False
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        if child is not None and search(child, words, depth + 1):
            return True
    return False


def main():
    words, seconds = sys.argv[1], float(sys.argv[2])
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            if application is not None and search(application, words):
                print("found in", application.name)
                return 0
        time.sleep(0.5)
    print("not found")
    return 1


sys.exit(main())
