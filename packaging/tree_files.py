"""The files of a folder tree, as the release's scripts name them."""

import os


def tree_files(top):
    """Every file below top, by its path relative to top with forward slashes,
    sorted by code point (the order of their UTF-8 bytes)."""
    names = []
    for folder, _, files in os.walk(top):
        for name in files:
            names.append(os.path.relpath(os.path.join(folder, name), top).replace(os.sep, "/"))
    return sorted(names)
