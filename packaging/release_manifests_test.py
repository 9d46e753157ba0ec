"""The winget and Scoop manifests of a release, against the release itself,
the installer script and the formats that the package indexes accept.

    VEK_RELEASE_DIR=build/release VEK_NSI=build/packaging/Vek.nsi
    VEK_PACKAGE_NAME=Vek-4.6.0-win64 VEK_DOWNLOAD_URL=https://.../ VEK_WINGET_ID=Vek.Vek
    VEK_SCOOP_NAME=vek python3 release_manifests_test.py

The schemas below hold the public schemas' constraints that matter for these
manifests (winget 1.10.0, Scoop), written here: the tests run offline.
"""

import glob
import hashlib
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

import jsonschema
import yaml

RELEASE = os.environ.get("VEK_RELEASE_DIR", "")
NAME = os.environ.get("VEK_PACKAGE_NAME", "")
DOWNLOAD_URL = os.environ.get("VEK_DOWNLOAD_URL", "")
WINGET_ID = os.environ.get("VEK_WINGET_ID", "")
SCOOP_NAME = os.environ.get("VEK_SCOOP_NAME", "")
NSI = os.environ.get("VEK_NSI", "")
STANDIN_ENGINE = os.environ.get("VEK_STANDIN_ENGINE", "") == "ON"
PRE_RELEASE = os.environ.get("VEK_PRE_RELEASE", "") == "ON"
MAKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "release_manifests.py")
# The identifiers of the release folder's manifests: the main ones only for a
# release of an engine that is not a pre-release.
EXPECTED_WINGET_ID = WINGET_ID + (".Pre-release" if PRE_RELEASE else "") + (
    ".StandIn" if STANDIN_ENGINE else "")
EXPECTED_SCOOP_NAME = SCOOP_NAME + ("-pre-release" if PRE_RELEASE else "") + (
    "-standin" if STANDIN_ENGINE else "")

SHA256 = {"type": "string", "pattern": "^[A-Fa-f0-9]{64}$"}
URL = {"type": "string", "pattern": "^[Hh][Tt][Tt][Pp][Ss]?://.+$", "maxLength": 2048}
IDENTIFIER = {"type": "string", "maxLength": 128,
              "pattern": r'^[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}'
                         r'(\.[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}){1,7}$'}
VERSION = {"type": "string", "maxLength": 128, "pattern": r'^[^\\/:\*\?"<>\|\x01-\x1f]+$'}
LOCALE = {"type": "string", "maxLength": 20,
          "pattern": r"^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$"}
MANIFEST_VERSION = {"const": "1.10.0"}
SWITCH = {"type": "string", "minLength": 1, "maxLength": 512}
RETURN_RESPONSES = [
    "packageInUse", "packageInUseByApplication", "installInProgress", "fileInUse",
    "missingDependency", "diskFull", "insufficientMemory", "invalidParameter", "noNetwork",
    "contactSupport", "rebootRequiredToFinish", "rebootRequiredForInstall", "rebootInitiated",
    "cancelledByUser", "alreadyInstalled", "downgrade", "blockedByPolicy", "systemNotSupported",
    "custom"]


def winget_object(required, properties):
    return {"type": "object", "required": required, "properties": properties,
            "additionalProperties": False}


WINGET_VERSION_SCHEMA = winget_object(
    ["PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType", "ManifestVersion"],
    {"PackageIdentifier": IDENTIFIER, "PackageVersion": VERSION, "DefaultLocale": LOCALE,
     "ManifestType": {"const": "version"}, "ManifestVersion": MANIFEST_VERSION})

WINGET_SWITCHES = {"type": "object", "additionalProperties": False, "properties": {
    key: SWITCH for key in ("Silent", "SilentWithProgress", "Interactive", "InstallLocation",
                            "Log", "Upgrade", "Repair")} | {
    "Custom": {"type": "string", "minLength": 1, "maxLength": 2048}}}

INSTALLER_TYPE = {"enum": ["msix", "msi", "appx", "exe", "zip", "inno", "nullsoft", "wix",
                           "burn", "pwa", "portable"]}
RETURN_CODES = {"type": "array", "maxItems": 128, "uniqueItems": True, "items":
    winget_object(["InstallerReturnCode", "ReturnResponse"], {
        "InstallerReturnCode": {"type": "integer", "not": {"const": 0},
                                "minimum": -2147483648, "maximum": 4294967295},
        "ReturnResponse": {"enum": RETURN_RESPONSES}})}
GUID = {"type": "string", "pattern": "^{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}}$"}
APPS_AND_FEATURES = {"type": "array", "minItems": 1, "maxItems": 128, "items":
    winget_object(["DisplayName", "ProductCode"], {
        "DisplayName": {"type": "string", "minLength": 1, "maxLength": 256},
        "Publisher": {"type": "string", "minLength": 1, "maxLength": 256},
        "DisplayVersion": {"type": "string", "minLength": 1, "maxLength": 128},
        "ProductCode": {"type": "string", "minLength": 1, "maxLength": 255},
        "UpgradeCode": GUID})}

WINGET_INSTALLER_SCHEMA = winget_object(
    ["PackageIdentifier", "PackageVersion", "Installers", "ManifestType", "ManifestVersion"],
    {"PackageIdentifier": IDENTIFIER, "PackageVersion": VERSION,
     "InstallerType": INSTALLER_TYPE,
     "InstallerSwitches": WINGET_SWITCHES,
     "UpgradeBehavior": {"enum": ["install", "uninstallPrevious", "deny"]},
     "ExpectedReturnCodes": RETURN_CODES,
     "MinimumOSVersion": {"type": "string", "pattern": r"^(0|[1-9][0-9]{0,4})(\.(0|[1-9][0-9]{0,4})){0,3}$"},
     "ReleaseDate": {"type": "string", "pattern": r"^[0-9]{4}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])$"},
     "AppsAndFeaturesEntries": APPS_AND_FEATURES,
     "Installers": {"type": "array", "minItems": 1, "maxItems": 1024, "items":
         winget_object(["Architecture", "InstallerUrl", "InstallerSha256"], {
             "Architecture": {"enum": ["x86", "x64", "arm", "arm64", "neutral"]},
             "Scope": {"enum": ["user", "machine"]},
             "InstallerUrl": URL, "InstallerSha256": SHA256,
             "InstallerSwitches": WINGET_SWITCHES, "InstallerType": INSTALLER_TYPE,
             "ExpectedReturnCodes": RETURN_CODES, "AppsAndFeaturesEntries": APPS_AND_FEATURES,
             "ProductCode": {"type": "string", "minLength": 1, "maxLength": 255},
             "UpgradeBehavior": {"enum": ["install", "uninstallPrevious", "deny"]},
             "ElevationRequirement": {"enum": ["elevationRequired", "elevationProhibited",
                                               "elevatesSelf"]}})},
     "ManifestType": {"const": "installer"}, "ManifestVersion": MANIFEST_VERSION})

WINGET_LOCALE_SCHEMA = winget_object(
    ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PackageName",
     "License", "ShortDescription", "ManifestType", "ManifestVersion"],
    {"PackageIdentifier": IDENTIFIER, "PackageVersion": VERSION, "PackageLocale": LOCALE,
     "Publisher": {"type": "string", "minLength": 2, "maxLength": 256},
     "PublisherUrl": URL, "PackageUrl": URL,
     "PackageName": {"type": "string", "minLength": 2, "maxLength": 256},
     "Moniker": {"type": "string", "minLength": 1, "maxLength": 40, "pattern": r"^\S+$"},
     "License": {"type": "string", "minLength": 3, "maxLength": 512},
     "ShortDescription": {"type": "string", "minLength": 3, "maxLength": 256},
     "LicenseUrl": URL, "ReleaseNotesUrl": URL,
     "ReleaseNotes": {"type": "string", "minLength": 1, "maxLength": 10000},
     "Copyright": {"type": "string", "minLength": 3, "maxLength": 512},
     "Tags": {"type": "array", "maxItems": 16, "uniqueItems": True, "items":
         {"type": "string", "minLength": 1, "maxLength": 40, "pattern": r"^\S+$"}},
     "ManifestType": {"const": "defaultLocale"}, "ManifestVersion": MANIFEST_VERSION})

STRINGS = {"type": "array", "minItems": 1, "items": {"type": "string", "minLength": 1}}
ONE_OR_MORE = {"anyOf": [{"type": "string", "minLength": 1}, STRINGS]}
SCOOP_DOWNLOAD = {"type": "object", "additionalProperties": False, "required": ["url", "hash"],
                  "properties": {"url": {"type": "string", "pattern": "^https?://"},
                                 "hash": {"type": "string", "pattern":
                                          r"^([a-fA-F0-9]{64}|sha256:[a-fA-F0-9]{64})$"}}}
SCOOP_SCHEMA = {
    "type": "object", "additionalProperties": False,
    "required": ["version", "description", "homepage", "license"],
    "properties": {
        "version": {"type": "string", "pattern": r"^[\w\.\-+_]+$"},
        "description": {"type": "string", "minLength": 1},
        "homepage": {"type": "string", "format": "uri", "pattern": "^https?://"},
        "license": {"type": "string", "pattern": r"^[A-Za-z0-9\.\-+]+$"},
        "notes": ONE_OR_MORE,
        "architecture": {"type": "object", "additionalProperties": False, "minProperties": 1,
                         "properties": {"64bit": SCOOP_DOWNLOAD, "32bit": SCOOP_DOWNLOAD,
                                        "arm64": SCOOP_DOWNLOAD}},
        "url": {"type": "string", "pattern": "^https?://"},
        "hash": SCOOP_DOWNLOAD["properties"]["hash"],
        "extract_dir": {"type": "string", "minLength": 1},
        "bin": STRINGS,
        "shortcuts": {"type": "array", "minItems": 1, "items": {
            "type": "array", "minItems": 2, "maxItems": 4, "items": {"type": "string"}}},
        "persist": ONE_OR_MORE,
        "pre_install": ONE_OR_MORE,
        "post_install": ONE_OR_MORE,
        "pre_uninstall": ONE_OR_MORE,
        "uninstaller": {"type": "object", "additionalProperties": False, "required": ["script"],
                        "properties": {"script": ONE_OR_MORE}},
        "checkver": {"type": "object", "additionalProperties": False,
                     "properties": {"url": {"type": "string"}, "regex": {"type": "string"},
                                    "github": {"type": "string"},
                                    "reverse": {"type": "boolean"}}},
        "autoupdate": {"type": "object", "required": ["architecture"]},
    }}
# The order of the fields in Scoop's guide to manifests.
SCOOP_FIELD_ORDER = ["version", "description", "homepage", "license", "notes", "depends",
                     "suggest", "architecture", "url", "hash", "extract_dir", "bin", "shortcuts",
                     "persist", "pre_install", "post_install", "pre_uninstall", "uninstaller",
                     "checkver", "autoupdate"]


def sha256(path):
    with open(os.path.join(RELEASE, path), "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def msi_property(msi, name):
    """A property of the package's Property table, as msiinfo exports it."""
    table = subprocess.run(["msiinfo", "export", os.path.join(RELEASE, msi), "Property"],
                           check=True, capture_output=True, text=True).stdout
    for line in table.splitlines()[3:]:
        key, _, value = line.partition("\t")
        if key == name:
            return value
    raise AssertionError(f"no {name} in {msi}'s Property table")


def load_yaml(path):
    """The document, after checking that it uses plain YAML alone: no anchors,
    aliases or tags, one document."""
    with open(path, encoding="utf-8") as file:
        text = file.read()
    for event in yaml.parse(text, Loader=yaml.SafeLoader):
        assert not isinstance(event, yaml.AliasEvent), f"{path}: an alias"
        assert getattr(event, "anchor", None) is None, f"{path}: an anchor"
        assert getattr(event, "tag", None) is None, f"{path}: a tag"
    documents = list(yaml.safe_load_all(text))
    assert len(documents) == 1, f"{path}: {len(documents)} documents"
    return documents[0]


def nsi_defines():
    """The installer script's !define values, with ${...} expanded."""
    defines = {}
    with open(NSI, encoding="utf-8") as file:
        for line in file:
            match = re.match(r'\s*!define\s+(\w+)\s+"([^"]*)"', line)
            if match:
                value = re.sub(r"\$\{(\w+)\}", lambda m: defines.get(m.group(1), m.group(0)),
                               match.group(2))
                defines[match.group(1)] = value
    return defines


def nsi_statuses():
    with open(NSI, encoding="utf-8") as file:
        return {int(code) for code in re.findall(r"!define\s+Status\w+\s+(\d+)", file.read())}


class Release(unittest.TestCase):
    def test_sums_are_the_files(self):
        with open(os.path.join(RELEASE, "SHA256SUMS"), encoding="utf-8") as file:
            lines = file.read().splitlines()
        names = []
        for line in lines:
            match = re.fullmatch(r"([0-9a-f]{64})  (\S+)", line)
            self.assertIsNotNone(match, line)
            self.assertEqual(match.group(1), sha256(match.group(2)), match.group(2))
            names.append(match.group(2))
        kit = NAME.replace("-standin-engine", "") + "-front-ends"
        version = NAME.split("-")[1]
        for name in (f"{NAME}.zip", f"{NAME}-debug.zip", f"{NAME}-setup.exe", f"{NAME}.msi",
                     f"{kit}.zip",
                     f"Vek-{version}-src.tar.gz", f"{NAME}.spdx.json", "CHANGELOG.md",
                     "LICENSE"):
            self.assertIn(name, names)

    def test_status_alone_makes_a_pre_release(self):
        # The registry label's stage word plays no part in it.
        self.assertEqual(PRE_RELEASE, bool(os.environ.get("VEK_VERSION_STATUS", "")))

    def test_names_say_stand_in(self):
        self.assertEqual(NAME.endswith("-standin-engine"), STANDIN_ENGINE, NAME)

    def test_release_notes_of_this_version(self):
        with open(os.path.join(RELEASE, "CHANGELOG.md"), encoding="utf-8") as file:
            self.assertRegex(file.read(), rf"(?m)^## \[?{re.escape(NAME.split('-')[1])}[] ]")


def utf16(text):
    return text.encode("utf-16-le")


class Honesty(unittest.TestCase):
    """A release with the stand-ins says so wherever a user looks; its
    front-ends kit holds no engine."""

    ENGINE_FILES = ("bin/x64/Vek.dll", "bin/x64/Vekgraphapp.dll")

    @classmethod
    def setUpClass(cls):
        with zipfile.ZipFile(os.path.join(RELEASE, f"{NAME}.zip")) as archive:
            cls.tree = {n[len(NAME) + 1:]: archive.read(n) for n in archive.namelist()
                        if not n.endswith("/")}
        kit_name = NAME.replace("-standin-engine", "") + "-front-ends"
        with zipfile.ZipFile(os.path.join(RELEASE, f"{kit_name}.zip")) as archive:
            cls.kit = {n[len(kit_name) + 1:]: archive.read(n) for n in archive.namelist()
                       if not n.endswith("/")}

    def test_guide_says_stand_in(self):
        guide = self.tree["README.txt"].decode("utf-8")
        self.assertEqual("THIS IS NOT VEK'S ENGINE" in guide, STANDIN_ENGINE)

    def test_stand_in_libraries_carry_a_version_block_that_says_so(self):
        if not STANDIN_ENGINE:
            self.skipTest("a release with an engine")
        for name in self.ENGINE_FILES:
            data = self.tree[name]
            self.assertIn(utf16("VS_VERSION_INFO"), data, name)
            self.assertIn(utf16("stand-in engine"), data, name)
            self.assertIn(utf16("SpecialBuild"), data, name)

    def test_installer_and_its_entry_say_stand_in(self):
        defines = nsi_defines()
        self.assertEqual("(stand-in engine)" in defines["PRODUCT"], STANDIN_ENGINE)
        self.assertEqual(defines["MENU_FOLDER"], defines["PRODUCT"])
        with open(NSI, encoding="utf-8") as file:
            script = file.read()
        # The window's title, every page's branding line and the list of
        # installed programs take the product's name.
        for line in ('Name "${PRODUCT}"', 'BrandingText "${PRODUCT}"',
                     '"DisplayName" "${PRODUCT}"'):
            self.assertIn(line, script)

    def test_kit_is_the_tree_without_the_engine(self):
        for name in self.ENGINE_FILES:
            self.assertNotIn(name, self.kit)
        self.assertIn("FRONT-END PROGRAMS ALONE", self.kit["README.txt"].decode("utf-8"))
        own = {"README.txt", "THIRD-PARTY-NOTICES"}
        self.assertEqual(set(self.kit) - own, set(self.tree) - own - set(self.ENGINE_FILES))
        for name in set(self.kit) - own:
            self.assertEqual(self.kit[name], self.tree[name], name)


class Identity(unittest.TestCase):
    def test_only_the_manifests_of_their_identifiers(self):
        winget = sorted(os.listdir(os.path.join(RELEASE, "winget")))
        self.assertEqual(winget, sorted(f"{EXPECTED_WINGET_ID}{suffix}.yaml" for suffix in
                                        ("", ".installer", ".locale.en-US")))
        self.assertEqual(os.listdir(os.path.join(RELEASE, "scoop")),
                         [f"{EXPECTED_SCOOP_NAME}.json"])

    CHANGELOG = "# Changes\n\n## 4.6.1\n\n- later\n\n## 4.6.0 (2026-02-14)\n\n- this one\n"

    def make(self, *flags, url="https://vek-project.example/download/4.6.0/",
             changelog_text=CHANGELOG):
        """release_manifests.py on a listing and changelog of its own: (status,
        what it wrote, folder)."""
        folder = tempfile.mkdtemp()
        sums = os.path.join(folder, "SHA256SUMS")
        with open(sums, "w", encoding="utf-8") as file:
            for name in ("Vek-4.6.0-win64.zip", "Vek-4.6.0-win64-setup.exe", "CHANGELOG.md",
                         "LICENSE"):
                file.write("0" * 64 + f"  {name}\n")
        changelog = os.path.join(folder, "CHANGELOG.md")
        with open(changelog, "w", encoding="utf-8") as file:
            file.write(changelog_text)
        done = subprocess.run(
            [sys.executable, MAKER, "--changelog", changelog, "--sums", sums, "--out", folder,
             "--name", "Vek-4.6.0-win64", "--version", "4.6.0", "--date", "2026-02-14",
             "--publisher", "P", "--project-url", "https://vek-project.example/",
             "--download-url", url, "--winget-id", "Vek.Vek", "--scoop-name", "vek",
             "--description", "Vek", "--license", "MIT", "--copyright", "C", "--product",
             "Vek 4.6.0", *flags], capture_output=True, text=True)
        return done.returncode, done.stderr, folder

    def test_each_kind_of_release_under_its_own_identifier(self):
        cases = [((), "Vek.Vek", "vek"),
                 (("--pre-release",), "Vek.Vek.Pre-release", "vek-pre-release"),
                 (("--standin-engine",), "Vek.Vek.StandIn", "vek-standin"),
                 (("--pre-release", "--standin-engine"), "Vek.Vek.Pre-release.StandIn",
                  "vek-pre-release-standin")]
        for flags, winget_id, scoop_name in cases:
            status, err, folder = self.make(*flags)
            self.assertEqual(status, 0, err)
            self.assertTrue(os.path.exists(os.path.join(folder, "winget", winget_id + ".yaml")))
            self.assertEqual(os.listdir(os.path.join(folder, "scoop")), [scoop_name + ".json"])
            locale = load_yaml(os.path.join(folder, "winget", f"{winget_id}.locale.en-US.yaml"))
            self.assertEqual("stand-in" in locale["PackageName"], "--standin-engine" in flags)
            self.assertEqual("STAND-IN" in locale["ShortDescription"].upper(),
                             "--standin-engine" in flags)
            # The short name belongs to the main package alone.
            self.assertEqual(locale.get("Moniker"), None if flags else "vek")

    def test_release_notes_are_this_versions(self):
        status, err, folder = self.make()
        self.assertEqual(status, 0, err)
        locale = load_yaml(os.path.join(folder, "winget", "Vek.Vek.locale.en-US.yaml"))
        self.assertEqual(locale["ReleaseNotes"], "- this one")
        status, err, _ = self.make(changelog_text="# Changes\n\n## 4.5.0\n\n- older\n")
        self.assertNotEqual(status, 0)
        self.assertIn("no section for 4.6.0", err)

    def test_scoop_finds_the_next_version_in_a_listing_that_names_it(self):
        # (download folder, what checkver reads, a page naming a later version)
        cases = [
            ("https://vek-project.example/download/4.6.0/",
             {"url": "https://vek-project.example/download/"},
             '<a href="4.5.9/">4.5.9/</a> <a href="4.6.1/">4.6.1/</a>'),
            ("https://downloads.vek.org/releases/download/v4.6.0/",
             {"url": "https://downloads.vek.org/releases/download/"},
             '<a href="v4.6.1/">v4.6.1/</a> <a href="Vek-4.6.0-win64.zip">'),
            ("https://downloads.vek.org/vek-4.6.0/win64/",
             {"url": "https://downloads.vek.org/"},
             '<a href="/vek-4.6.1/">vek-4.6.1/</a>'),
            # GitHub: Scoop reads the latest release's tag itself.
            ("https://github.com/vek-project/vek/releases/download/v4.6.0/",
             {"github": "https://github.com/vek-project/vek"}, None),
            ("https://github.com/vek-project/vek/releases/download/release-4.6.0/",
             {"github": "https://github.com/vek-project/vek"},
             'href="/vek-project/vek/releases/tag/release-4.6.1"'),
        ]
        for url, expected, page in cases:
            status, err, folder = self.make(url=url)
            self.assertEqual(status, 0, err)
            with open(os.path.join(folder, "scoop", "vek.json"), encoding="utf-8") as file:
                manifest = json.load(file)
            jsonschema.validate(manifest, SCOOP_SCHEMA)
            checkver = manifest["checkver"]
            self.assertEqual({k: v for k, v in checkver.items() if k not in ("regex", "reverse")},
                             expected, url)
            if page:
                # Scoop's reading: the first match, or the last with reverse.
                found = re.findall(checkver["regex"], page)
                newest = found[-1] if checkver.get("reverse") else found[0]
                self.assertEqual(newest, "4.6.1", url)
            else:
                self.assertNotIn("regex", checkver, url)
            update = manifest["autoupdate"]["architecture"]["64bit"]["url"]
            self.assertEqual(update.replace("$version", "4.6.0"), url + "Vek-4.6.0-win64.zip")
        # A download address that does not name the version: nothing to update from.
        status, err, folder = self.make(url="https://downloads.vek.org/latest/")
        self.assertEqual(status, 0, err)
        with open(os.path.join(folder, "scoop", "vek.json"), encoding="utf-8") as file:
            manifest = json.load(file)
        self.assertNotIn("checkver", manifest)
        self.assertNotIn("autoupdate", manifest)

    def test_publishing_refuses_a_placeholder_address(self):
        for url in ("https://vek-project.example/download/4.6.0/",
                    "https://www.example.com/vek/", "http://downloads.vek.org/4.6.0/",
                    "https://localhost/x/", "https://a.test/"):
            status, err, _ = self.make("--publish", url=url)
            self.assertNotEqual(status, 0, url)
            self.assertIn("placeholder", err)
        status, err, _ = self.make("--publish", url="https://downloads.vek.org/4.6.0/")
        self.assertEqual(status, 0, err)
        # Not for publishing (a test build): the placeholder is allowed.
        self.assertEqual(self.make()[0], 0)


class Winget(unittest.TestCase):
    def manifest(self, suffix, schema):
        document = load_yaml(os.path.join(RELEASE, "winget",
                                          f"{EXPECTED_WINGET_ID}{suffix}.yaml"))
        jsonschema.validate(document, schema)
        self.assertEqual(document["PackageIdentifier"], EXPECTED_WINGET_ID)
        self.assertEqual(document["PackageVersion"], NAME.split("-")[1])
        return document

    def test_version(self):
        version = self.manifest("", WINGET_VERSION_SCHEMA)
        self.assertEqual(version["DefaultLocale"], "en-US")

    def test_installer(self):
        installer = self.manifest(".installer", WINGET_INSTALLER_SCHEMA)
        self.assertEqual(installer["InstallerType"], "nullsoft")
        self.assertEqual(installer["InstallerSwitches"]["Silent"], "/S")
        self.assertEqual(installer["InstallerSwitches"]["InstallLocation"], "/D=<INSTALLPATH>")
        self.assertEqual(installer["InstallerSwitches"]["Log"], "/LOG=<LOGPATH>")
        self.assertEqual(installer["UpgradeBehavior"], "uninstallPrevious")
        self.assertEqual(installer["MinimumOSVersion"], "10.0.18362.0")
        setup = f"{NAME}-setup.exe"
        scopes = {}
        for entry in installer["Installers"]:
            if entry.get("InstallerType", "nullsoft") != "nullsoft":
                continue
            self.assertEqual(entry["Architecture"], "x64")
            self.assertEqual(entry["InstallerUrl"], DOWNLOAD_URL + setup)
            self.assertEqual(entry["InstallerSha256"].lower(), sha256(setup))
            scopes[entry["Scope"]] = entry["InstallerSwitches"]["Custom"]
        self.assertEqual(scopes, {"machine": "/AllUsers", "user": "/CurrentUser"})
        # The installer asks for the rights the user already has and, for all
        # users without an administrator's, stops with a status of its own
        # instead of elevating itself: winget must start it elevated for the
        # machine, and asks for nothing for the user.
        with open(NSI, encoding="utf-8") as file:
            script = file.read()
        self.assertRegex(script, r"(?m)^RequestExecutionLevel highest$")
        self.assertRegex(script, r"(?m)^!define StatusNeedsAdmin 5$")
        self.assertNotRegex(script, r"(?i)UAC::|\brunas\b")  # no elevating itself
        elevation = {entry["Scope"]: entry.get("ElevationRequirement")
                     for entry in installer["Installers"]
                     if entry.get("InstallerType", "nullsoft") == "nullsoft"}
        self.assertEqual(elevation, {"machine": "elevationRequired", "user": None})

    def test_windows_installer_package(self):
        installer = self.manifest(".installer", WINGET_INSTALLER_SCHEMA)
        # msitools' package is a plain Windows Installer one, not the WiX
        # toolset's.
        (entry,) = [e for e in installer["Installers"] if e.get("InstallerType") == "msi"]
        msi = f"{NAME}.msi"
        self.assertEqual(entry["Architecture"], "x64")
        self.assertEqual(entry["Scope"], "machine")
        # Windows Installer asks for the rights a machine's package needs.
        self.assertEqual(entry["ElevationRequirement"], "elevatesSelf")
        self.assertEqual(entry["InstallerUrl"], DOWNLOAD_URL + msi)
        self.assertEqual(entry["InstallerSha256"].lower(), sha256(msi))
        # Its own switches and statuses, not the NSIS installer's defaults.
        self.assertEqual(entry["InstallerSwitches"]["Silent"], "/qn /norestart")
        self.assertEqual(entry["InstallerSwitches"]["InstallLocation"],
                         'INSTALLDIR="<INSTALLPATH>"')
        codes = {c["InstallerReturnCode"]: c["ReturnResponse"]
                 for c in entry["ExpectedReturnCodes"]}
        self.assertEqual(codes[1618], "installInProgress")
        self.assertEqual(codes[1602], "cancelledByUser")
        self.assertFalse(set(codes) & nsi_statuses())
        # The same policy as the NSIS installer's: an upgrade replaces the
        # version it upgrades; `winget install --version` keeps others.
        self.assertEqual(entry["UpgradeBehavior"], installer["UpgradeBehavior"])
        (apps,) = entry["AppsAndFeaturesEntries"]
        self.assertEqual(apps["ProductCode"], entry["ProductCode"])
        self.assertEqual(apps["DisplayName"], nsi_defines()["PRODUCT"])
        self.assertEqual(apps["ProductCode"], msi_property(msi, "ProductCode"))
        self.assertEqual(apps["UpgradeCode"], msi_property(msi, "UpgradeCode"))

    def test_installer_statuses_are_the_scripts(self):
        installer = self.manifest(".installer", WINGET_INSTALLER_SCHEMA)
        listed = {entry["InstallerReturnCode"] for entry in installer["ExpectedReturnCodes"]}
        # 1 is the NSIS status of an installation the user cancelled.
        self.assertEqual(listed, nsi_statuses() | {1})

    def test_uninstall_entry_is_the_installers(self):
        installer = self.manifest(".installer", WINGET_INSTALLER_SCHEMA)
        defines = nsi_defines()
        (entry,) = installer["AppsAndFeaturesEntries"]
        self.assertEqual(entry["DisplayName"], defines["PRODUCT"])
        self.assertEqual(entry["DisplayVersion"], defines["VERSION"])
        self.assertEqual(entry["ProductCode"], defines["UNINSTALL_KEY"].rsplit("\\", 1)[1])
        with open(NSI, encoding="utf-8") as file:
            self.assertIn(f'"Publisher" "{entry["Publisher"]}"', file.read())

    def test_default_locale(self):
        locale = self.manifest(".locale.en-US", WINGET_LOCALE_SCHEMA)
        self.assertEqual(locale["PackageLocale"], "en-US")
        self.assertEqual(locale["PackageName"] == "Vek", not (STANDIN_ENGINE or PRE_RELEASE))
        self.assertEqual("stand-in" in locale["PackageName"], STANDIN_ENGINE)
        self.assertEqual("STAND-IN" in locale["ShortDescription"].upper(), STANDIN_ENGINE)
        self.assertEqual(locale["License"], "MIT")
        self.assertEqual("Moniker" in locale, not (STANDIN_ENGINE or PRE_RELEASE))
        for key in ("Publisher", "ShortDescription", "PackageUrl", "Copyright", "Tags"):
            self.assertTrue(locale[key], key)
        # The addresses name files of the release.
        self.assertEqual(locale["LicenseUrl"], DOWNLOAD_URL + "LICENSE")
        self.assertEqual(locale["ReleaseNotesUrl"], DOWNLOAD_URL + "CHANGELOG.md")
        # The notes are this version's section of the changelog.
        with open(os.path.join(RELEASE, "CHANGELOG.md"), encoding="utf-8") as file:
            changelog = file.read()
        version = NAME.split("-")[1]
        section = changelog.split(f"\n## {version}", 1)[1].split("\n", 1)[1].split("\n## ")[0]
        self.assertEqual(locale["ReleaseNotes"], section.strip())


def pe_subsystem(data):
    """The subsystem of a PE file: 2 for a window program, 3 for a console one."""
    header = struct.unpack_from("<I", data, 0x3C)[0]
    return struct.unpack_from("<H", data, header + 24 + 68)[0]


class Scoop(unittest.TestCase):
    def setUp(self):
        with open(os.path.join(RELEASE, "scoop", f"{EXPECTED_SCOOP_NAME}.json"),
                  encoding="utf-8") as file:
            self.text = file.read()
        self.manifest = json.loads(self.text)
        jsonschema.validate(self.manifest, SCOOP_SCHEMA)
        self.archive = zipfile.ZipFile(os.path.join(RELEASE, f"{NAME}.zip"))
        self.zipped = set(self.archive.namelist())

    def tearDown(self):
        self.archive.close()

    def in_zip(self, path):
        return f"{self.manifest['extract_dir']}/{path.replace(chr(92), '/')}" in self.zipped

    def test_package(self):
        download = self.manifest["architecture"]["64bit"]
        self.assertEqual(self.manifest["version"], NAME.split("-")[1])
        self.assertEqual(self.manifest["license"], "MIT")
        self.assertEqual(download["url"], DOWNLOAD_URL + f"{NAME}.zip")
        self.assertEqual(download["hash"], sha256(f"{NAME}.zip"))
        self.assertEqual(self.manifest["extract_dir"], NAME)
        self.assertEqual("STAND-IN" in self.manifest["description"].upper(), STANDIN_ENGINE)
        self.assertTrue(self.manifest["homepage"])

    def test_only_for_64_bit_windows(self):
        # A top-level url would be installed on a 32-bit Windows too.
        self.assertNotIn("url", self.manifest)
        self.assertEqual(list(self.manifest["architecture"]), ["64bit"])

    def test_fields_in_the_guides_order(self):
        keys = list(self.manifest)
        self.assertEqual(keys, sorted(keys, key=SCOOP_FIELD_ORDER.index))

    def test_programs_are_in_the_zip(self):
        self.assertEqual(self.manifest["bin"], ["bin\\Vek.exe", "bin\\Vekscript.exe"])
        targets = [shortcut[0] for shortcut in self.manifest["shortcuts"]]
        self.assertEqual(targets, ["bin\\x64\\Vekgui.exe"])
        for path in self.manifest["bin"] + targets + ["bin\\x64\\VekSetReg.exe", "LICENSE"]:
            self.assertTrue(self.in_zip(path), path)

    def test_shortcut_names_outlive_an_update(self):
        # autoupdate changes the download, not the shortcuts: a name without
        # the version stays right in every later version.
        version = NAME.split("-")[1]
        for _, name, *_ in self.manifest["shortcuts"]:
            self.assertNotIn(version, name)
            self.assertTrue(name.startswith("Vek"), name)
            self.assertEqual("stand-in" in name, STANDIN_ENGINE, name)

    def test_shortcuts_start_window_programs_only(self):
        # A console program started from a shortcut opens a console of its own
        # that shuts when it ends: the guide wants none.
        for target, *_ in self.manifest["shortcuts"]:
            data = self.archive.read(f"{NAME}/{target.replace(chr(92), '/')}")
            self.assertEqual(pe_subsystem(data), 2, target)

    def test_users_files_persist(self):
        self.assertEqual(self.manifest["persist"], "etc\\Vekcmd_environ")
        self.assertTrue(self.in_zip(self.manifest["persist"]))

    def test_registry_record_is_the_users_choice_and_kept_across_updates(self):
        # The bucket's rule: nothing recorded unasked (notes say how), and an
        # update (which uninstalls the old version) keeps the record.
        self.assertNotIn("post_install", self.manifest)
        self.assertNotIn("pre_uninstall", self.manifest)
        notes = "\n".join(self.manifest["notes"])
        self.assertIn('& "$dir\\bin\\x64\\VekSetReg.exe" /Personal', notes)
        script = "\n".join(self.manifest["uninstaller"]["script"])
        self.assertIn("if ($cmd -eq 'uninstall')", script)
        self.assertIn('& "$dir\\bin\\x64\\VekSetReg.exe" /U @scope', script)
        self.assertIn("$scope = @('/Personal')", script)

    def test_autoupdate_from_the_sums(self):
        update = self.manifest["autoupdate"]["architecture"]["64bit"]
        version = NAME.split("-")[1]
        self.assertEqual(update["url"].replace("$version", version), DOWNLOAD_URL + f"{NAME}.zip")
        self.assertEqual(update["hash"], {"url": "$baseurl/SHA256SUMS"})
        # The folder that holds the versions' folders, read for their names
        # (never the address cut at the version).
        checkver = self.manifest["checkver"]
        if "url" in checkver:
            self.assertTrue(DOWNLOAD_URL.startswith(checkver["url"]), checkver)
            self.assertTrue(checkver["url"].endswith("/"), checkver)
        self.assertEqual(self.manifest["autoupdate"]["extract_dir"].replace("$version", version),
                         NAME)


if __name__ == "__main__":
    unittest.main(verbosity=2)
