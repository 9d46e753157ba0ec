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
import unittest
import zipfile

RELEASE = os.environ.get("VEK_RELEASE_DIR", "")
NAME = os.environ.get("VEK_PACKAGE_NAME", "")
LINK_MAPS = os.environ.get("VEK_LINK_MAPS", "")
INSTALLER_LINK_MAPS = os.environ.get("VEK_INSTALLER_LINK_MAPS", "")
VERSION = NAME.split("-")[1] if NAME else ""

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
    """{name of a file the installer adds: the components its map shows}."""
    shown = {}
    with open(INSTALLER_LINK_MAPS, encoding="utf-8") as listing:
        for line in filter(None, (line.strip() for line in listing)):
            name, path = line.split("|", 1)
            shown[name] = shown_by_map(path)
    return shown


class Notices(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.shown = built_files()
        cls.installer = installer_files()
        with open(os.path.join(RELEASE, f"Vek-{VERSION}.spdx.json"), encoding="utf-8") as file:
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

    def test_what_the_installer_adds_lists_what_its_map_shows(self):
        for name, shown in self.installer.items():
            self.assertEqual(self.listed(name + " (by the installer)"), shown, name)
        line = re.search(r"(?m)^  Uninstall\.dat \(by the installer\) +(.*?)\r?$", self.notices)
        self.assertIsNotNone(line)
        self.assertIn("NSIS", line.group(1))
        self.assertIn("Permission is granted to anyone to use this software", self.notices)

    def test_each_component_shown_has_its_notice(self):
        used = set().union(*self.shown.values(), *self.installer.values())
        for component in used:
            self.assertIn(NOTICE_TEXTS[component], self.notices, component)
        for component in set(COMPONENT_LIBRARIES) - used:
            self.assertNotIn(NOTICE_TEXTS[component], self.notices, component)

    def test_installer_names_nsis(self):
        # The installer's copy of the notices is inside the installer; its
        # bill of materials says the installer holds NSIS.
        packages = {p["SPDXID"]: p for p in self.sbom["packages"]}
        nsis = [p for p in packages.values() if p["name"].startswith("NSIS")]
        self.assertEqual(len(nsis), 1)
        self.assertEqual(nsis[0]["licenseDeclared"], "Zlib")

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
                       "relatedSpdxElement": "SPDXRef-Package-Vek"}, document["relationships"])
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
        self.assertIn(f"Vek-{VERSION}.spdx.json", sums)
        archives = [p for p in self.sbom["packages"] if "packageFileName" in p]
        self.assertTrue(archives)
        for package in archives:
            self.assertEqual(package["checksums"][0]["checksumValue"],
                             sums[package["packageFileName"]])


if __name__ == "__main__":
    unittest.main(verbosity=2)
