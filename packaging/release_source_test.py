"""The source archive: the files git tracks and nothing else, with the commit
they are (marked when a tracked file differs from it), the same bytes from a
clone in another folder under another umask, and from the archive itself
unpacked (a rebuild from the source archive).

    VEK_SOURCE_DIR=. VEK_WORK=build/source-archive python3 release_source_test.py
"""

import os
import shutil
import subprocess
import sys
import tarfile
import unittest

SOURCE = os.environ.get("VEK_SOURCE_DIR", "")
WORK = os.environ.get("VEK_WORK", "")
WRITER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "release_source.py")
PREFIX = "Vek-0.0.0-src"


def archive(root, out, umask=0o022):
    old = os.umask(umask)
    try:
        subprocess.run([sys.executable, WRITER, "--epoch", "1771027200", "--prefix", PREFIX,
                        "--out", out, root], check=True)
    finally:
        os.umask(old)
    with open(out, "rb") as file:
        return file.read()


def commit_of(path):
    with tarfile.open(path) as packed:
        return packed.extractfile(f"{PREFIX}/COMMIT").read().decode("utf-8")


class SourceArchive(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)
        cls.clone = os.path.join(WORK, "zwei Vëk", "clone")
        subprocess.run(["git", "clone", "-q", "--no-hardlinks", SOURCE, cls.clone], check=True)
        # What an editor and a careless hand leave in a checkout.
        for junk in ("src/vek.cpp~", "release-key.pem", "build-x/out.o", "notes.txt"):
            path = os.path.join(cls.clone, junk)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as file:
                file.write("not a source\n")
        cls.first = archive(cls.clone, os.path.join(WORK, "one.tar.gz"))

    def test_holds_the_tracked_files_alone(self):
        tracked = subprocess.run(["git", "-C", self.clone, "ls-files"], check=True,
                                 capture_output=True, text=True).stdout.split()
        with tarfile.open(os.path.join(WORK, "one.tar.gz")) as packed:
            members = packed.getmembers()
        files = sorted(m.name[len(PREFIX) + 1:] for m in members if not m.isdir())
        self.assertEqual(files, sorted(tracked + ["COMMIT"]))
        for member in members:
            self.assertTrue(member.name.startswith(PREFIX + "/") or member.name == PREFIX)
            self.assertEqual((member.uid, member.gid, member.uname, member.gname), (0, 0, "", ""))
            self.assertEqual(member.mtime, 1771027200)

    def test_same_bytes_from_another_folder_and_umask(self):
        other = os.path.join(WORK, "other")
        subprocess.run(["git", "clone", "-q", self.clone, other], check=True)
        self.assertEqual(archive(other, os.path.join(WORK, "two.tar.gz"), 0o077), self.first)

    def test_same_bytes_from_the_unpacked_archive(self):
        unpacked = os.path.join(WORK, "unpacked")
        with tarfile.open(os.path.join(WORK, "one.tar.gz")) as packed:
            packed.extractall(unpacked)
        again = archive(os.path.join(unpacked, PREFIX), os.path.join(WORK, "three.tar.gz"))
        self.assertEqual(again, self.first)

    def test_commit_is_the_checkouts(self):
        # The untracked files above are no change of the commit.
        head = subprocess.run(["git", "-C", self.clone, "rev-parse", "HEAD"], check=True,
                              capture_output=True, text=True).stdout.strip()
        self.assertEqual(commit_of(os.path.join(WORK, "one.tar.gz")), head + "\n")

    def test_local_changes_are_marked(self):
        changed = os.path.join(WORK, "changed")
        subprocess.run(["git", "clone", "-q", self.clone, changed], check=True)
        head = subprocess.run(["git", "-C", changed, "rev-parse", "HEAD"], check=True,
                              capture_output=True, text=True).stdout.strip()
        with open(os.path.join(changed, "README.md"), "a", encoding="utf-8") as file:
            file.write("an edit that no commit holds\n")
        out = os.path.join(WORK, "changed.tar.gz")
        archive(changed, out)
        self.assertEqual(commit_of(out), head + " with local changes\n")
        with tarfile.open(out) as packed:
            readme = packed.extractfile(f"{PREFIX}/README.md").read().decode("utf-8")
        self.assertTrue(readme.endswith("an edit that no commit holds\n"))

    def test_gzip_header_names_no_file_and_no_time(self):
        # gzip -n: bytes 4-7 (the time) are zero and no name flag is set.
        self.assertEqual(self.first[:3], b"\x1f\x8b\x08")
        self.assertEqual(self.first[3] & 0x08, 0)
        self.assertEqual(self.first[4:8], b"\0\0\0\0")


if __name__ == "__main__":
    unittest.main(verbosity=2)
