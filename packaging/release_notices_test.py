"""THIRD-PARTY-NOTICES and the SPDX bill of materials of a release, against
the linker's maps of the files they describe.

    VEK_RELEASE_DIR=build/release VEK_PACKAGE_NAME=Vek-4.6.0-win64-standin-engine
    VEK_LINK_MAPS=build/packaging/link_maps.txt python3 release_notices_test.py

A map is read here on its own terms (the names of the libraries the linker
took members from), not with the writer's parser.
"""

import hashlib
import json
import os
import re
import shutil
import subprocess
import tarfile
import unittest
import zipfile

RELEASE = os.environ.get("VEK_RELEASE_DIR", "")
NAME = os.environ.get("VEK_PACKAGE_NAME", "")
LINK_MAPS = os.environ.get("VEK_LINK_MAPS", "")
INSTALLER_LINK_MAPS = os.environ.get("VEK_INSTALLER_LINK_MAPS", "")
VERSION = NAME.split("-")[1] if NAME else ""
STANDIN = NAME.endswith("-standin-engine")
KIT = f"Vek-{VERSION}-win64-front-ends"
# The Debian packages whose files the links take, by component.
DEBIAN_PACKAGES = {"GCC runtime libraries": ["gcc-mingw-w64-x86-64-posix",
                                             "g++-mingw-w64-x86-64-posix"],
                   "mingw-w64 runtime": ["mingw-w64-x86-64-dev"],
                   "winpthreads": ["mingw-w64-x86-64-dev"],
                   "NSIS": ["nsis-common"]}

# What a map shows of each component: a library it took members from, as GNU
# ld names it ("libstdc++.a(member)") and as lld's map in Microsoft's form
# does, the clang build's ("libstdc++:member"). winpthreads is linked as
# -lpthread (libpthread.a, Debian's copy of libwinpthread.a).
COMPONENT_LIBRARIES = {
    name: [library + ".a(" for library in libraries] + [library + ":" for library in libraries]
    for name, libraries in {
        "winpthreads": ["libwinpthread", "libpthread"],
        "GCC runtime libraries": ["libstdc++", "libgcc", "libgcc_eh", "libsupc++"],
        "mingw-w64 runtime": ["libmingw32", "libmingwex", "libmsvcrt", "libkernel32"],
    }.items()
}
NOTICE_TEXTS = {
    "winpthreads": "Permission is hereby granted, free of charge",
    "mingw-w64 runtime": "Redistribution and use in source and binary forms",
    "GCC runtime libraries": "GCC Runtime Library Exception",
}
SPDX_LICENCES = {"winpthreads": "MIT", "mingw-w64 runtime": "ZPL-2.1",
                 "GCC runtime libraries": "GPL-3.0-or-later WITH GCC-exception-3.1"}


def shown_by_map(path):
    with open(path + ".map", encoding="utf-8", errors="replace") as file:
        text = file.read()
    return {component for component, marks in COMPONENT_LIBRARIES.items()
            if any(mark in text for mark in marks)}


def built_files():
    """{SHA-256 of a built file: the components its map shows}."""
    shown = {}
    with open(LINK_MAPS, encoding="utf-8") as listing:
        for path in filter(None, (line.strip() for line in listing)):
            with open(path, "rb") as file:
                shown[hashlib.sha256(file.read()).hexdigest()] = shown_by_map(path)
    return shown


def installer_files():
    """{name of a file an installer adds, with the mark the notices give it:
    the components its map shows}."""
    shown = {}
    marks = {"": " (by the installer)", "msi": " (by the Windows Installer package)"}
    with open(INSTALLER_LINK_MAPS, encoding="utf-8") as listing:
        for line in filter(None, (line.strip() for line in listing)):
            name, path, *by = line.split("|")
            shown[name + marks[by[0] if by else ""]] = shown_by_map(path)
    return shown


def sbom_path():
    return os.path.join(RELEASE, f"{NAME}.spdx.json")


def version_string(data, key):
    """A value of a program's version block, read as UTF-16 after its key."""
    at = data.find((key + "\0").encode("utf-16-le"))
    if at < 0:
        return None
    at += len(key) * 2 + 2
    while data[at:at + 2] == b"\0\0":
        at += 2
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


def debian_version(package):
    """The installed version of a Debian package, or None without dpkg."""
    if not shutil.which("dpkg-query"):
        return None
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], check=True,
                          capture_output=True, text=True).stdout


class Notices(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.shown = built_files()
        cls.installer = installer_files()
        with open(sbom_path(), encoding="utf-8") as file:
            cls.sbom = json.load(file)
        with zipfile.ZipFile(os.path.join(RELEASE, f"{NAME}.zip")) as archive:
            cls.notices = archive.read(f"{NAME}/THIRD-PARTY-NOTICES").decode("utf-8")
            cls.programs = {name[len(NAME) + 1:]: archive.read(name)
                            for name in archive.namelist()
                            if name.lower().endswith((".exe", ".dll"))}

    def listed(self, file_name):
        """The components the notices name for a file of the tree."""
        windows = file_name.replace("/", "\\")
        line = re.search(rf"(?m)^  {re.escape(windows)} +(.*?)\r?$", self.notices)
        self.assertIsNotNone(line, f"{file_name} is not in THIRD-PARTY-NOTICES")
        return {c for c in COMPONENT_LIBRARIES if c in line.group(1)}

    def test_every_program_lists_what_its_map_shows(self):
        # The ZIP's programs are signed or not; unsigned they are the built bytes.
        matched = 0
        for name, data in self.programs.items():
            digest = hashlib.sha256(data).hexdigest()
            if digest in self.shown:
                matched += 1
                self.assertEqual(self.listed(name), self.shown[digest], name)
        self.assertGreater(matched, 0, "no program of the ZIP is a built file")

    def test_what_the_installers_add_lists_what_its_map_shows(self):
        self.assertIn("VekMsiActions.dll (by the Windows Installer package)", self.installer)
        for name, shown in self.installer.items():
            self.assertTrue(shown, f"{name}: its map shows no runtime")
            self.assertEqual(self.listed(name), shown, name)
        line = re.search(r"(?m)^  Uninstall\.dat \(by the installer\) +(.*?)\r?$", self.notices)
        self.assertIsNotNone(line)
        self.assertIn("NSIS", line.group(1))
        self.assertIn("NSIS's LZMA decoder", line.group(1))
        self.assertIn("Permission is granted to anyone to use this software", self.notices)
        # The decoder's licence, whole, with its authors' exception.
        self.assertIn("Common Public License version 1.0", self.notices)
        self.assertIn("7. GENERAL", self.notices)
        self.assertIn("Special exception for LZMA compression module", self.notices)

    def test_each_component_shown_has_its_notice(self):
        used = set().union(*self.shown.values(), *self.installer.values())
        for component in used:
            self.assertIn(NOTICE_TEXTS[component], self.notices, component)
        for component in set(COMPONENT_LIBRARIES) - used:
            self.assertNotIn(NOTICE_TEXTS[component], self.notices, component)

    def test_installer_names_nsis_and_its_lzma_decoder(self):
        # The installer's copy of the notices is inside the installer; its
        # bill of materials says the installer holds NSIS and its decoder.
        packages = {p["SPDXID"]: p for p in self.sbom["packages"]}
        licences = sorted(p["licenseDeclared"] for p in packages.values()
                          if p["name"].startswith("NSIS"))
        self.assertEqual(len(licences), 2, licences)
        self.assertEqual(licences[1], "Zlib")
        self.assertRegex(licences[0], r"^LicenseRef-CPL-1\.0")
        extracted = {e["licenseId"]: e["extractedText"]
                     for e in self.sbom["hasExtractedLicensingInfos"]}
        self.assertIn("Special exception for LZMA compression module", extracted[licences[0]])
        setup = [p["SPDXID"] for p in packages.values()
                 if p.get("packageFileName") == f"{NAME}-setup.exe"]
        linked = {packages[r["relatedSpdxElement"]]["licenseDeclared"]
                  for r in self.sbom["relationships"]
                  if r["spdxElementId"] == setup[0] and r["relationshipType"] == "STATIC_LINK"}
        self.assertEqual(sorted(linked), licences)

    def test_installers_programs_are_packages_of_what_holds_them(self):
        packages = {p["SPDXID"]: p for p in self.sbom["packages"]}
        holders = {" (by the installer)": f"{NAME}-setup.exe",
                   " (by the Windows Installer package)": f"{NAME}.msi"}
        for name, shown in self.installer.items():
            program, mark = re.fullmatch(r"(.*?)( \(by .*\))", name).groups()
            holder = [i for i, p in packages.items()
                      if p.get("packageFileName") == holders[mark]]
            held = [r["relatedSpdxElement"] for r in self.sbom["relationships"]
                    if r["spdxElementId"] == holder[0] and r["relationshipType"] == "CONTAINS"
                    and packages.get(r["relatedSpdxElement"], {}).get("name") == program]
            self.assertEqual(len(held), 1, name)
            linked = {packages[r["relatedSpdxElement"]]["name"]
                      for r in self.sbom["relationships"]
                      if r["spdxElementId"] == held[0] and r["relationshipType"] == "STATIC_LINK"}
            self.assertEqual({c for c in COMPONENT_LIBRARIES
                              if any(n.startswith(c) for n in linked)}, shown, name)

    def test_bill_of_materials_is_well_formed(self):
        # What SPDX 2.3 asks of every document, element and relationship.
        document = self.sbom
        self.assertEqual(document["SPDXID"], "SPDXRef-DOCUMENT")
        self.assertRegex(document["creationInfo"]["created"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        self.assertRegex(document["documentNamespace"], r"^https?://[^#]+$")
        elements = [p["SPDXID"] for p in document["packages"]] + [
            f["SPDXID"] for f in document["files"]]
        self.assertEqual(len(elements), len(set(elements)), "SPDXIDs repeat")
        for element in elements:
            self.assertRegex(element, r"^SPDXRef-[A-Za-z0-9.-]+$")
        for package in document["packages"]:
            for key in ("name", "downloadLocation", "licenseConcluded", "licenseDeclared",
                        "copyrightText"):
                self.assertIn(key, package, package["SPDXID"])
            self.assertIsInstance(package["filesAnalyzed"], bool)
        known = set(elements) | {"SPDXRef-DOCUMENT"}
        for relation in document["relationships"]:
            self.assertIn(relation["spdxElementId"], known)
            self.assertIn(relation["relatedSpdxElement"], known)
        self.assertIn({"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES",
                       "relatedSpdxElement": f"SPDXRef-Package-{NAME}"},
                      document["relationships"])
        refs = {licence["licenseId"] for licence in document.get("hasExtractedLicensingInfos", [])}
        for package in document["packages"]:
            for ref in re.findall(r"LicenseRef-[A-Za-z0-9.-]+", package["licenseDeclared"]):
                self.assertIn(ref, refs)

    def test_bill_of_materials_is_the_zips_tree(self):
        self.assertEqual(self.sbom["spdxVersion"], "SPDX-2.3")
        self.assertEqual(self.sbom["dataLicense"], "CC0-1.0")
        files = {f["fileName"][2:]: f for f in self.sbom["files"]}
        with zipfile.ZipFile(os.path.join(RELEASE, f"{NAME}.zip")) as archive:
            zipped = {n[len(NAME) + 1:]: archive.read(n) for n in archive.namelist()
                      if not n.endswith("/")}
        self.assertEqual(set(files), set(zipped))
        for name, data in zipped.items():
            sums = {c["algorithm"]: c["checksumValue"] for c in files[name]["checksums"]}
            self.assertEqual(sums["SHA256"], hashlib.sha256(data).hexdigest(), name)
            self.assertEqual(sums["SHA1"], hashlib.sha1(data).hexdigest(), name)

    def test_bill_of_materials_links_what_the_maps_show(self):
        packages = {p["SPDXID"]: p for p in self.sbom["packages"]}
        ids = {f["fileName"][2:]: f["SPDXID"] for f in self.sbom["files"]}
        links = {}
        for relation in self.sbom["relationships"]:
            if relation["relationshipType"] == "STATIC_LINK":
                links.setdefault(relation["spdxElementId"], set()).add(
                    packages[relation["relatedSpdxElement"]]["name"])
        for name, data in self.programs.items():
            digest = hashlib.sha256(data).hexdigest()
            if digest not in self.shown:
                continue
            linked = {c for c in COMPONENT_LIBRARIES
                      if any(n.startswith(c) for n in links.get(ids[name], ()))}
            self.assertEqual(linked, self.shown[digest], name)
            for component in linked:
                licences = {p["licenseDeclared"] for p in packages.values()
                            if p["name"].startswith(component)}
                self.assertIn(SPDX_LICENCES[component], licences)

    def test_archives_are_described_by_their_sums(self):
        with open(os.path.join(RELEASE, "SHA256SUMS"), encoding="utf-8") as file:
            sums = {line.split()[1]: line.split()[0] for line in file}
        self.assertIn(f"{NAME}.spdx.json", sums)
        archives = {p["packageFileName"]: p for p in self.sbom["packages"] if "checksums" in p}
        # Every archive and installer published, the source archive and the
        # debug ZIP among them; the notes, the licence and the document itself
        # are not packages.
        self.assertEqual(set(archives), set(sums) - {f"{NAME}.spdx.json", "CHANGELOG.md",
                                                     "LICENSE", f"{NAME}-signatures.zip"})
        for name, package in archives.items():
            self.assertEqual(package["checksums"][0]["checksumValue"], sums[name])
        self.assertEqual(archives[f"Vek-{VERSION}-src.tar.gz"]["primaryPackagePurpose"], "SOURCE")
        self.assertIn("debug files", archives[f"{NAME}-debug.zip"]["description"])

    def test_components_name_the_debian_packages_linked(self):
        # The version of what is linked, not the compiler's (clang links
        # Debian's GCC runtime): the Debian package's, without its revision.
        components = [p for p in self.sbom["packages"]
                      if p["primaryPackagePurpose"] == "LIBRARY" and p["name"] != "Vek engine"
                      and "packageFileName" not in p]
        self.assertTrue(components)
        for component in components:
            prefix = next((c for c in DEBIAN_PACKAGES if component["name"].startswith(c)), None)
            if prefix is None:
                self.assertTrue(component["name"].startswith("mingw-w64 runtime"))
                prefix = "mingw-w64 runtime"
            purls = [r["referenceLocator"] for r in component.get("externalRefs", [])
                     if r["referenceType"] == "purl"]
            for package in DEBIAN_PACKAGES[prefix]:
                version = debian_version(package)
                if version is None:
                    self.assertEqual(purls, [])
                    continue
                self.assertEqual(component["versionInfo"], version.split("-")[0], package)
                matching = [p for p in purls if p.startswith(f"pkg:deb/debian/{package}@")]
                self.assertEqual(len(matching), 1, (package, purls))
                self.assertIn("@" + version.replace("+", "%2B").replace(":", "%3A") + "?",
                              matching[0])
                self.assertEqual(component["supplier"], "Organization: Debian")

    def test_creating_tool_has_its_version(self):
        tools = [c for c in self.sbom["creationInfo"]["creators"] if c.startswith("Tool: ")]
        self.assertEqual(tools, [f"Tool: release_notices.py-{VERSION}"])

    def test_commit_is_the_source_archives(self):
        with tarfile.open(os.path.join(RELEASE, f"Vek-{VERSION}-src.tar.gz")) as packed:
            commit = packed.extractfile(f"Vek-{VERSION}-src/COMMIT").read().decode().strip()
        self.assertRegex(commit, r"^[0-9a-f]{40}( with local changes)?$")
        main = self.sbom["packages"][0]
        self.assertIn(f"commit {commit.split()[0]}", main["sourceInfo"])
        local = "local build" in main["sourceInfo"]
        self.assertEqual(local, commit.endswith(" with local changes"))
        self.assertEqual(local, "comment" in self.sbom["creationInfo"])


class Names(unittest.TestCase):
    """What the release's pieces call themselves: the stand-ins' names where
    the release holds them, the kit's the same with or without them."""

    def test_bill_of_materials_names_what_the_release_holds(self):
        with open(sbom_path(), encoding="utf-8") as file:
            document = json.load(file)
        self.assertEqual(document["name"], NAME)
        main = document["packages"][0]
        self.assertEqual(main["SPDXID"], f"SPDXRef-Package-{NAME}")
        self.assertEqual(main["name"], "Vek (stand-in engine)" if STANDIN else "Vek")
        self.assertEqual([r["referenceLocator"] for r in main["externalRefs"]],
                         ["pkg:generic/vek" + ("-standin-engine" if STANDIN else "") +
                          f"@{VERSION}"])

    def test_kit_notices_are_titled_the_same_with_any_engine(self):
        with zipfile.ZipFile(os.path.join(RELEASE, f"{KIT}.zip")) as archive:
            notices = archive.read(f"{KIT}/THIRD-PARTY-NOTICES").decode("utf-8")
        self.assertEqual(notices.splitlines()[0],
                         f"Third-party notices: Vek {VERSION} front-ends kit")

    def test_installer_version_block_says_stand_in(self):
        with open(os.path.join(RELEASE, f"{NAME}-setup.exe"), "rb") as file:
            data = file.read()
        note = " (stand-in engine)" if STANDIN else ""
        self.assertEqual(version_string(data, "ProductName"), "Vek" + note)
        self.assertEqual(version_string(data, "FileDescription"), "Vek for Windows setup" + note)

    def test_guide_names_the_start_menu_folder_and_zip_folder_as_they_are(self):
        with zipfile.ZipFile(os.path.join(RELEASE, f"{NAME}.zip")) as archive:
            guide = archive.read(f"{NAME}/README.txt").decode("utf-8")
        with zipfile.ZipFile(os.path.join(RELEASE, f"{KIT}.zip")) as archive:
            kit_guide = archive.read(f"{KIT}/README.txt").decode("utf-8")
        product = f"Vek {VERSION}" + (" (stand-in engine)" if STANDIN else "")
        self.assertRegex(guide, rf"(?m)^ +{re.escape(product)}\r?$")
        self.assertIn(f"\\{NAME}\\bin", guide)
        self.assertNotIn("<version>", guide)
        self.assertNotIn("stand-in", kit_guide.replace("THIS FOLDER", ""))


if __name__ == "__main__":
    unittest.main(verbosity=2)
