"""The winget and Scoop manifests of a release, against the release itself,
the installer script and the formats that the package indexes accept.

    VEK_RELEASE_DIR=build/release VEK_NSI=build/packaging/Vek.nsi
    VEK_PACKAGE_NAME=Vek-4.6.0-win64 VEK_DOWNLOAD_URL=https://.../ VEK_WINGET_ID=Vek.Vek
    VEK_SCOOP_NAME=vek python3 release_manifests_test.py

The schemas below hold the public schemas' constraints that matter for these
manifests (winget 1.10.0, Scoop), written here: the tests run offline.
"""

import hashlib
import json
import os
import re
import subprocess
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
             "UpgradeBehavior": {"enum": ["install", "uninstallPrevious", "deny"]}})},
     "ManifestType": {"const": "installer"}, "ManifestVersion": MANIFEST_VERSION})

WINGET_LOCALE_SCHEMA = winget_object(
    ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PackageName",
     "License", "ShortDescription", "ManifestType", "ManifestVersion"],
    {"PackageIdentifier": IDENTIFIER, "PackageVersion": VERSION, "PackageLocale": LOCALE,
     "Publisher": {"type": "string", "minLength": 2, "maxLength": 256},
     "PublisherUrl": URL, "PackageUrl": URL,
     "PackageName": {"type": "string", "minLength": 2, "maxLength": 256},
     "License": {"type": "string", "minLength": 3, "maxLength": 512},
     "ShortDescription": {"type": "string", "minLength": 3, "maxLength": 256},
     "ManifestType": {"const": "defaultLocale"}, "ManifestVersion": MANIFEST_VERSION})

STRINGS = {"type": "array", "minItems": 1, "items": {"type": "string", "minLength": 1}}
SCOOP_SCHEMA = {
    "type": "object", "additionalProperties": False,
    "required": ["version", "description", "homepage", "license", "url", "hash"],
    "properties": {
        "version": {"type": "string", "pattern": r"^[\w\.\-+_]+$"},
        "description": {"type": "string", "minLength": 1},
        "homepage": {"type": "string", "format": "uri", "pattern": "^https?://"},
        "license": {"type": "string", "pattern": r"^[A-Za-z0-9\.\-+]+$"},
        "url": {"type": "string", "pattern": "^https?://"},
        "hash": {"type": "string", "pattern": r"^([a-fA-F0-9]{64}|sha256:[a-fA-F0-9]{64})$"},
        "extract_dir": {"type": "string", "minLength": 1},
        "bin": STRINGS,
        "shortcuts": {"type": "array", "minItems": 1, "items": {
            "type": "array", "minItems": 2, "maxItems": 4, "items": {"type": "string"}}},
        "post_install": STRINGS,
        "pre_uninstall": STRINGS,
    }}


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
        for name in (f"{NAME}.zip", f"{NAME}-debug.zip", f"{NAME}-setup.exe", f"{NAME}.msi"):
            self.assertIn(name, names)


class Winget(unittest.TestCase):
    def manifest(self, suffix, schema):
        document = load_yaml(os.path.join(RELEASE, "winget", f"{WINGET_ID}{suffix}.yaml"))
        jsonschema.validate(document, schema)
        self.assertEqual(document["PackageIdentifier"], WINGET_ID)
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

    def test_windows_installer_package(self):
        installer = self.manifest(".installer", WINGET_INSTALLER_SCHEMA)
        (entry,) = [e for e in installer["Installers"] if e.get("InstallerType") == "wix"]
        msi = f"{NAME}.msi"
        self.assertEqual(entry["Architecture"], "x64")
        self.assertEqual(entry["Scope"], "machine")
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
        # Versions side by side: winget installs a new one beside the others.
        self.assertEqual(entry["UpgradeBehavior"], "install")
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
        self.assertEqual(locale["PackageName"], "Vek")
        self.assertEqual(locale["License"], "MIT")
        for key in ("Publisher", "ShortDescription", "PackageUrl"):
            self.assertTrue(locale[key], key)


class Scoop(unittest.TestCase):
    def setUp(self):
        with open(os.path.join(RELEASE, "scoop", f"{SCOOP_NAME}.json"), encoding="utf-8") as file:
            self.manifest = json.load(file)
        jsonschema.validate(self.manifest, SCOOP_SCHEMA)
        with zipfile.ZipFile(os.path.join(RELEASE, f"{NAME}.zip")) as archive:
            self.zipped = set(archive.namelist())

    def in_zip(self, path):
        return f"{self.manifest['extract_dir']}/{path.replace(chr(92), '/')}" in self.zipped

    def test_package(self):
        self.assertEqual(self.manifest["version"], NAME.split("-")[1])
        self.assertEqual(self.manifest["license"], "MIT")
        self.assertEqual(self.manifest["url"], DOWNLOAD_URL + f"{NAME}.zip")
        self.assertEqual(self.manifest["hash"], sha256(f"{NAME}.zip"))
        self.assertEqual(self.manifest["extract_dir"], NAME)
        self.assertTrue(self.manifest["description"])
        self.assertTrue(self.manifest["homepage"])

    def test_programs_are_in_the_zip(self):
        self.assertEqual(self.manifest["bin"], ["bin\\Vek.exe", "bin\\Vekscript.exe"])
        targets = [shortcut[0] for shortcut in self.manifest["shortcuts"]]
        self.assertEqual(targets, ["bin\\x64\\Vekgui.exe", "bin\\x64\\Vekterm.exe"])
        for path in self.manifest["bin"] + targets + ["bin\\x64\\VekSetReg.exe", "LICENSE"]:
            self.assertTrue(self.in_zip(path), path)

    def test_installation_is_recorded_and_removed(self):
        install = "\n".join(self.manifest["post_install"])
        remove = "\n".join(self.manifest["pre_uninstall"])
        setreg = '& "$dir\\bin\\x64\\VekSetReg.exe"'
        self.assertIn(f"{setreg} @scope", install)
        self.assertIn(f"{setreg} /U @scope", remove)
        for script in (install, remove):
            self.assertIn("$scope = @('/Personal')", script)
        self.assertIn("$LASTEXITCODE -ne 0", install)


if __name__ == "__main__":
    unittest.main(verbosity=2)
