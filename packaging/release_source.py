"""Writes the release's source archive, the same bytes from the same sources.

    python3 release_source.py --epoch SECONDS --prefix Vek-4.6.0-src --out FILE.tar.gz DIR

packs the sources of DIR as PREFIX/...: in a git checkout the files git
tracks (never an untracked one: an editor's backup, a stray key), else every
file but .git and the build folders (DIR is then itself a source archive,
unpacked). PREFIX/COMMIT names the commit of the checkout, followed by
" with local changes" when a tracked file differs from it (an unpacked archive
keeps its own COMMIT); --commit-out FILE writes the same line to FILE. Entries in the order of their names, every one dated SECONDS,
owned by 0:0 without names, modes 755 for executables and 644 otherwise, a
plain POSIX (ustar) archive, compressed as `gzip -n -9` does it (no name, no
time): a rebuild from a git clone and one from this archive give the same.
"""

import argparse
import gzip
import io
import os
import subprocess
import sys
import tarfile

BUILD_FOLDER_PREFIXES = ("build",)


def tracked_files(root):
    """The files git tracks below root, or None outside a git checkout."""
    if not os.path.exists(os.path.join(root, ".git")):
        return None
    listing = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached"],
                             check=True, stdout=subprocess.PIPE).stdout
    names = [name.decode("utf-8") for name in listing.split(b"\0") if name]
    # A file deleted but not yet committed is not a source of this build.
    return [name for name in names if os.path.lexists(os.path.join(root, name))]


COMMIT_FILE = "COMMIT"
LOCAL_CHANGES = " with local changes"


def git(root, *arguments):
    return subprocess.run(["git", "-C", root, *arguments], check=True,
                          stdout=subprocess.PIPE).stdout.decode("utf-8")


def source_commit(root):
    """The line of COMMIT: the checkout's commit, with LOCAL_CHANGES when a
    tracked file was changed, added or deleted since; in an unpacked archive
    its own COMMIT's line; None when neither says."""
    if os.path.exists(os.path.join(root, ".git")):
        commit = git(root, "rev-parse", "--verify", "HEAD").strip()
        changed = git(root, "status", "--porcelain", "--untracked-files=no").strip()
        return commit + (LOCAL_CHANGES if changed else "")
    path = os.path.join(root, COMMIT_FILE)
    if os.path.isfile(path):
        with open(path, encoding="utf-8") as file:
            return file.readline().strip() or None
    return None


def all_files(root):
    names = []
    for folder, subfolders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        if relative == ".":
            subfolders[:] = [s for s in subfolders
                             if s != ".git" and not s.startswith(BUILD_FOLDER_PREFIXES)]
        for name in files:
            names.append(os.path.normpath(os.path.join(relative, name)).replace(os.sep, "/"))
    return names


def folders_of(names):
    folders = set()
    for name in names:
        parts = name.split("/")[:-1]
        for i in range(1, len(parts) + 1):
            folders.add("/".join(parts[:i]))
    return folders


def entry(name, epoch, mode, kind, size=0):
    info = tarfile.TarInfo(name)
    info.mtime = epoch
    info.mode = mode
    info.type = kind
    info.size = size
    info.uid = info.gid = 0
    info.uname = info.gname = ""
    return info


def write_archive(root, prefix, epoch, out, commit):
    names = tracked_files(root)
    generated = {}
    if names is None:
        names = all_files(root)
    elif commit:
        if COMMIT_FILE in names:
            sys.exit(f"release_source: git tracks {COMMIT_FILE}, which the archive writes")
        generated[COMMIT_FILE] = (commit + "\n").encode("utf-8")
        names.append(COMMIT_FILE)
    entries = sorted([(f, True) for f in folders_of(names)] + [(n, False) for n in names],
                     key=lambda item: item[0].encode("utf-8"))
    data = io.BytesIO()
    with tarfile.open(fileobj=data, mode="w", format=tarfile.USTAR_FORMAT) as archive:
        archive.addfile(entry(prefix + "/", epoch, 0o755, tarfile.DIRTYPE))
        for name, is_folder in entries:
            path = os.path.join(root, name)
            if is_folder:
                archive.addfile(entry(f"{prefix}/{name}/", epoch, 0o755, tarfile.DIRTYPE))
            elif name in generated:
                archive.addfile(entry(f"{prefix}/{name}", epoch, 0o644, tarfile.REGTYPE,
                                      len(generated[name])), io.BytesIO(generated[name]))
            elif os.path.islink(path):
                info = entry(f"{prefix}/{name}", epoch, 0o777, tarfile.SYMTYPE)
                info.linkname = os.readlink(path)
                archive.addfile(info)
            else:
                with open(path, "rb") as file:
                    content = file.read()
                mode = 0o755 if os.stat(path).st_mode & 0o100 else 0o644
                archive.addfile(entry(f"{prefix}/{name}", epoch, mode, tarfile.REGTYPE,
                                      len(content)), io.BytesIO(content))
    temporary = out + ".part"
    with open(temporary, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, compresslevel=9, mtime=0) as z:
            z.write(data.getvalue())
    os.replace(temporary, out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--epoch", type=int, required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--commit-out", help="write the line of COMMIT to this file")
    parser.add_argument("root")
    args = parser.parse_args()
    if not os.path.isdir(args.root):
        sys.exit(f"release_source: no folder {args.root}")
    commit = source_commit(args.root)
    write_archive(args.root, args.prefix, args.epoch, args.out, commit)
    if args.commit_out:
        with open(args.commit_out, "w", encoding="utf-8") as file:
            file.write((commit or "") + "\n")


if __name__ == "__main__":
    main()
