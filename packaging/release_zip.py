"""Writes a ZIP of one folder whose bytes depend on the folder's contents alone.

    python3 release_zip.py --epoch SECONDS --out FILE.zip DIR NAME

packs DIR/NAME as NAME/... in FILE.zip. Nothing of the machine or the moment
reaches the archive: entries in the order of their names, every entry dated
SECONDS (UTC), modes fixed (folders 755, programs and libraries 755, other
files 644; the umask and the owner are not recorded), no extra fields (no
access or change times, no owner ids), maximum deflate.
"""

import argparse
import os
import sys
import time
import zipfile

FOLDER_MODE = 0o40755
PROGRAM_MODE = 0o100755
FILE_MODE = 0o100644
MSDOS_DIRECTORY = 0x10
# The ZIP format's "made by" system: Unix, so that the modes above are read.
MADE_BY_UNIX = 3


def entry(name, mode, date_time, is_folder):
    """A ZipInfo that carries nothing but its name, date and mode."""
    info = zipfile.ZipInfo(name, date_time)
    info.create_system = MADE_BY_UNIX
    info.external_attr = (mode << 16) | (MSDOS_DIRECTORY if is_folder else 0)
    info.compress_type = zipfile.ZIP_STORED if is_folder else zipfile.ZIP_DEFLATED
    return info


def tree_entries(base, name):
    """Every folder and file below base/name as archive names, sorted by their
    UTF-8 bytes; folders end with '/'. A link or special file is refused: a
    release holds plain files."""
    names = []
    root = os.path.join(base, name)
    if not os.path.isdir(root):
        sys.exit(f"release_zip: no folder {root}")
    for folder, subfolders, files in os.walk(root):
        relative = os.path.relpath(folder, base).replace(os.sep, "/")
        names.append(relative + "/")
        for file in files:
            path = os.path.join(folder, file)
            if os.path.islink(path) or not os.path.isfile(path):
                sys.exit(f"release_zip: {path} is not a plain file")
            names.append(relative + "/" + file)
        for sub in subfolders:
            if os.path.islink(os.path.join(folder, sub)):
                sys.exit(f"release_zip: {os.path.join(folder, sub)} is a link")
    return sorted(names, key=lambda n: n.encode("utf-8"))


def write_zip(out, base, name, epoch):
    # DOS times hold even seconds from 1980 on.
    date_time = time.gmtime(max(epoch, 315532800))[:6]
    temporary = out + ".part"
    with zipfile.ZipFile(temporary, "w") as archive:
        for archive_name in tree_entries(base, name):
            if archive_name.endswith("/"):
                archive.writestr(entry(archive_name, FOLDER_MODE, date_time, True), b"")
                continue
            mode = PROGRAM_MODE if archive_name.lower().endswith((".exe", ".dll")) else FILE_MODE
            with open(os.path.join(base, archive_name), "rb") as file:
                data = file.read()
            archive.writestr(entry(archive_name, mode, date_time, False), data, compresslevel=9)
    os.replace(temporary, out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--epoch", type=int, required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("base")
    parser.add_argument("name")
    args = parser.parse_args()
    write_zip(args.out, args.base, args.name, args.epoch)


if __name__ == "__main__":
    main()
