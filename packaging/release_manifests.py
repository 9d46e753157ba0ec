"""Writes the winget and Scoop manifests of a release from its SHA256SUMS.

    python3 release_manifests.py --sums SHA256SUMS --out DIR --name Vek-4.6.0-win64
        --version 4.6.0 --date 2026-02-14 --publisher TEXT --project-url URL
        --download-url URL --winget-id Vek.Vek --scoop-name vek --description TEXT
        --license MIT

writes DIR/winget/ID.yaml (version), ID.installer.yaml and ID.locale.en-US.yaml
(winget's multi-file manifest, 1.10.0) and DIR/scoop/NAME.json. The download
address of a file is --download-url followed by its name. The output depends on
the arguments and SHA256SUMS alone.
"""

import argparse
import json
import os
import re
import sys

MANIFEST_VERSION = "1.10.0"
LOCALE = "en-US"
# Windows 10 version 1903: the first with the UTF-8 code page that the
# programs' manifests ask for.
MINIMUM_OS_VERSION = "10.0.18362.0"
# The installer's own statuses (packaging/Vek.nsi.in), as winget reads them.
INSTALLER_RETURN_CODES = [
    (1, "cancelledByUser"),   # the user left the installer
    (2, "invalidParameter"),  # /AllUsers and /CurrentUser together
    (3, "contactSupport"),    # VekSetReg failed; what was installed is taken back
    (4, "packageInUse"),      # a program of the installation is running; nothing changed
    (5, "blockedByPolicy"),   # /AllUsers without administrator rights
    (6, "custom"),            # the folder holds the user's files where the installation's go
    (7, "alreadyInstalled"),  # this version is installed for the same users in another folder
    (8, "invalidParameter"),  # /D= quoted, or the folder's name too long
    (9, "systemNotSupported"),  # Windows older than 10 version 1903
    (10, "contactSupport"),   # PATH could not be changed; what was installed is taken back
]
SCOPES = [("machine", "/AllUsers"), ("user", "/CurrentUser")]
# msiexec's statuses that winget should tell apart (0 and 3010 are success).
MSI_RETURN_CODES = [
    (1602, "cancelledByUser"),
    (1603, "contactSupport"),      # the installation failed and was rolled back
    (1618, "installInProgress"),   # another installation is running
    (1625, "blockedByPolicy"),
    (1633, "systemNotSupported"),
    (1638, "alreadyInstalled"),
    (3010, "rebootRequiredToFinish"),
]


def read_sums(path):
    """{file name: SHA-256} from a sha256sum listing."""
    sums = {}
    with open(path, encoding="utf-8") as file:
        for line in file:
            match = re.fullmatch(r"([0-9a-f]{64}) [ *](.+)\n?", line)
            if not match:
                sys.exit(f"release_manifests: not a sha256sum line in {path}: {line!r}")
            sums[match.group(2)] = match.group(1)
    return sums


def quoted(value):
    """A YAML scalar for any string: JSON's double-quoted form is YAML's too."""
    return json.dumps(value, ensure_ascii=False)


def yaml_lines(value, indent=0):
    """Block YAML for dicts, lists, strings and integers, in the given order,
    with no anchors or aliases."""
    pad = "  " * indent
    lines = []
    if isinstance(value, dict):
        for key, item in value.items():
            if isinstance(item, (dict, list)):
                lines.append(f"{pad}{key}:")
                lines.extend(yaml_lines(item, indent + 1))
            else:
                lines.append(f"{pad}{key}: {scalar(item)}")
    elif isinstance(value, list):
        for item in value:
            if isinstance(item, dict):
                inner = yaml_lines(item, indent + 1)
                lines.append(f"{pad}- {inner[0].lstrip()}")
                lines.extend(inner[1:])
            else:
                lines.append(f"{pad}- {scalar(item)}")
    return lines


def scalar(item):
    if isinstance(item, bool) or not isinstance(item, (str, int)):
        raise TypeError(f"no YAML form here for {item!r}")
    return str(item) if isinstance(item, int) else quoted(item)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as file:
        file.write(text)


def write_yaml(path, manifest_type, document):
    header = (f"# yaml-language-server: $schema=https://aka.ms/winget-manifest."
              f"{manifest_type}.{MANIFEST_VERSION}.schema.json\n")
    write(path, header + "\n".join(yaml_lines(document)) + "\n")


def winget_manifests(args, installer_name, installer_sha256):
    """The three documents of winget's multi-file manifest, by file name."""
    identity = {"PackageIdentifier": args.winget_id, "PackageVersion": args.version}
    product = f"Vek {args.version}"
    version = dict(identity, DefaultLocale=LOCALE, ManifestType="version",
                   ManifestVersion=MANIFEST_VERSION)
    installer = dict(identity)
    installer.update({
        "InstallerType": "nullsoft",
        "InstallerSwitches": {"Silent": "/S", "SilentWithProgress": "/S",
                              "InstallLocation": "/D=<INSTALLPATH>"},
        "ExpectedReturnCodes": [{"InstallerReturnCode": code, "ReturnResponse": response}
                                for code, response in INSTALLER_RETURN_CODES],
        "MinimumOSVersion": MINIMUM_OS_VERSION,
        "ReleaseDate": args.date,
        "AppsAndFeaturesEntries": [{"DisplayName": product, "Publisher": args.publisher,
                                    "DisplayVersion": args.version,
                                    "ProductCode": f"Vek-{args.version}"}],
        "Installers": [{"Architecture": "x64", "Scope": scope,
                        "InstallerUrl": args.download_url + installer_name,
                        "InstallerSha256": installer_sha256.upper(),
                        "InstallerSwitches": {"Custom": switch}}
                       for scope, switch in SCOPES],
        "ManifestType": "installer",
        "ManifestVersion": MANIFEST_VERSION,
    })
    if args.msi:
        installer["Installers"].append(msi_installer(args, product))
    locale = dict(identity)
    locale.update({
        "PackageLocale": LOCALE,
        "Publisher": args.publisher,
        "PublisherUrl": args.project_url,
        "PackageName": "Vek",
        "PackageUrl": args.project_url,
        "License": args.license,
        "ShortDescription": args.description,
        "ManifestType": "defaultLocale",
        "ManifestVersion": MANIFEST_VERSION,
    })
    return {f"{args.winget_id}.yaml": ("version", version),
            f"{args.winget_id}.installer.yaml": ("installer", installer),
            f"{args.winget_id}.locale.{LOCALE}.yaml": ("defaultLocale", locale)}


def msi_installer(args, product):
    """The Windows Installer package, for the machine: its fields replace the
    NSIS installer's defaults above. Each version is a product of its own,
    beside the others (UpgradeBehavior install); a newer build of the same
    version replaces the older one by itself."""
    return {
        "Architecture": "x64",
        "InstallerType": "wix",
        "Scope": "machine",
        "InstallerUrl": args.download_url + args.msi,
        "InstallerSha256": args.msi_sha256.upper(),
        "InstallerSwitches": {"Silent": "/qn /norestart", "SilentWithProgress": "/qb /norestart",
                              "InstallLocation": 'INSTALLDIR="<INSTALLPATH>"',
                              "Log": '/l*v "<LOGPATH>"'},
        "ExpectedReturnCodes": [{"InstallerReturnCode": code, "ReturnResponse": response}
                                for code, response in MSI_RETURN_CODES],
        "UpgradeBehavior": "install",
        "ProductCode": args.msi_product_code,
        "AppsAndFeaturesEntries": [{"DisplayName": product, "Publisher": args.publisher,
                                    "DisplayVersion": args.version,
                                    "ProductCode": args.msi_product_code,
                                    "UpgradeCode": args.msi_upgrade_code}],
    }


def scoop_manifest(args, zip_name, zip_sha256):
    setreg = '"$dir\\bin\\x64\\VekSetReg.exe"'
    product = f"Vek {args.version}"
    return {
        "version": args.version,
        "description": args.description,
        "homepage": args.project_url,
        "license": args.license,
        "url": args.download_url + zip_name,
        "hash": zip_sha256,
        "extract_dir": args.name,
        "bin": ["bin\\Vek.exe", "bin\\Vekscript.exe"],
        "shortcuts": [["bin\\x64\\Vekgui.exe", product],
                      ["bin\\x64\\Vekterm.exe", f"{product} terminal"]],
        # A global installation is recorded for all users, like the installer's.
        "post_install": [
            "if ($global) { $scope = @() } else { $scope = @('/Personal') }",
            f"& {setreg} @scope",
            "if ($LASTEXITCODE -ne 0) { throw \"VekSetReg could not record Vek ($LASTEXITCODE)\" }",
        ],
        "pre_uninstall": [
            "if ($global) { $scope = @() } else { $scope = @('/Personal') }",
            f"& {setreg} /U @scope",
        ],
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("sums", "out", "name", "version", "date", "publisher", "project-url",
                   "download-url", "winget-id", "scoop-name", "description", "license"):
        parser.add_argument("--" + option, required=True)
    # The Windows Installer package, when the release has one.
    for option in ("msi", "msi-product-code", "msi-upgrade-code"):
        parser.add_argument("--" + option, default="")
    args = parser.parse_args()
    if not args.download_url.endswith("/"):
        args.download_url += "/"
    sums = read_sums(args.sums)
    zip_name, installer_name = f"{args.name}.zip", f"{args.name}-setup.exe"
    for name in (zip_name, installer_name):
        if name not in sums:
            sys.exit(f"release_manifests: {name} is not in {args.sums}")
    if args.msi:
        if args.msi not in sums:
            sys.exit(f"release_manifests: {args.msi} is not in {args.sums}")
        args.msi_sha256 = sums[args.msi]
    for file_name, (manifest_type, document) in winget_manifests(
            args, installer_name, sums[installer_name]).items():
        write_yaml(os.path.join(args.out, "winget", file_name), manifest_type, document)
    scoop = scoop_manifest(args, zip_name, sums[zip_name])
    write(os.path.join(args.out, "scoop", f"{args.scoop_name}.json"),
          json.dumps(scoop, indent=4, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
