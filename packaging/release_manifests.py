"""Writes the winget and Scoop manifests of a release from its SHA256SUMS.

    python3 release_manifests.py --sums SHA256SUMS --out DIR --name Vek-4.6.0-win64
        --version 4.6.0 --date 2026-02-14 --publisher TEXT --project-url URL
        --download-url URL --winget-id Vek.Vek --scoop-name vek --description TEXT
        --license MIT --copyright TEXT --product "Vek 4.6.0" --changelog CHANGELOG.md
        [--pre-release] [--standin-engine] [--publish]

writes DIR/winget/ID.yaml (version), ID.installer.yaml and ID.locale.en-US.yaml
(winget's multi-file manifest, 1.10.0) and DIR/scoop/NAME.json. The download
address of a file is --download-url followed by its name. The output depends on
the arguments and SHA256SUMS alone.

A pre-release (--pre-release) and a release with the stand-in engine
(--standin-engine) never get the main identifier and name: each adds a part
of its own to both (Vek.Vek.Pre-release, vek-pre-release), and says what it
is in the package's name and description. --publish refuses a placeholder
download address (a reserved example domain).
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
    (2, "invalidParameter"),  # an unknown option, both scopes, or a log that cannot be written
    (3, "contactSupport"),    # the record or the file list failed; all is as it was before
    (4, "packageInUse"),      # a program of the installation is running; nothing changed
    (5, "blockedByPolicy"),   # /AllUsers without administrator rights
    (6, "custom"),            # the folder holds the user's files where the installation's go
    (7, "alreadyInstalled"),  # this version is installed for the same users in another folder
    (8, "invalidParameter"),  # /D= names no usable folder (quoted, relative, too long...)
    (9, "systemNotSupported"),  # Windows older than 10 version 1903
    (10, "contactSupport"),   # PATH could not be changed; all is as it was before
    (11, "installInProgress"),  # another installer or uninstaller of Vek is running
    (13, "contactSupport"),   # the list of installed files is unreadable or held open
    (14, "contactSupport"),   # uninstaller: installed files that could not be removed stay
    (15, "contactSupport"),   # uninstaller: no list of installed files; no file was removed
    (16, "contactSupport"),   # an earlier run cut short could not be taken back or finished
]
SCOPES = [("machine", "/AllUsers"), ("user", "/CurrentUser")]
# What each scope asks of winget. The installer asks for the highest rights the
# user already has (RequestExecutionLevel highest) and never elevates itself:
# for all users, without administrator rights, it stops with status 5. So
# winget must start it elevated for the machine; for the user it asks nothing.
ELEVATION = {"machine": "elevationRequired"}
TAGS = ["interpreter", "programming-language", "scripting", "console"]
# The parts that a pre-release and a stand-in build add to the identifiers.
PRE_RELEASE = ("Pre-release", "pre-release", "pre-release")
STANDIN = ("StandIn", "standin", "stand-in engine")
STANDIN_DESCRIPTION = ("NOT VEK'S ENGINE: a build with the stand-in engine, which runs a tiny "
                       "test language only. ")
# Host names that are never a real download address (RFC 2606, RFC 6761).
PLACEHOLDER_HOSTS = re.compile(r"(.*\.)?(example|invalid|test|localhost)|"
                               r"(.*\.)?example\.(com|net|org)")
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


def release_notes(changelog, version):
    """The section of CHANGELOG.md for the version: its lines below the heading
    "## VERSION ..." up to the next heading of that level."""
    with open(changelog, encoding="utf-8") as file:
        text = file.read()
    match = re.search(rf"(?ms)^## \[?{re.escape(version)}[\] ][^\n]*\n(.*?)(?=^## |\Z)", text)
    if not match:
        sys.exit(f"release_manifests: {changelog} has no section for {version}")
    return match.group(1).strip()


def identity(args):
    """The package's winget identifier, Scoop name, name and description: the
    main ones for a release with an engine alone."""
    winget_id, scoop_name, name_parts = args.winget_id, args.scoop_name, []
    description = args.description
    for wanted, (winget_part, scoop_part, name_part) in ((args.pre_release, PRE_RELEASE),
                                                         (args.standin_engine, STANDIN)):
        if wanted:
            winget_id += "." + winget_part
            scoop_name += "-" + scoop_part
            name_parts.append(name_part)
    name = f"Vek ({', '.join(name_parts)})" if name_parts else "Vek"
    if args.standin_engine:
        description = STANDIN_DESCRIPTION + description
    return winget_id, scoop_name, name, description


def is_main_package(args):
    """Whether this is the main package: a release with an engine, no pre-release."""
    return not (args.pre_release or args.standin_engine)


def winget_manifests(args, installer_name, installer_sha256):
    """The three documents of winget's multi-file manifest, by file name."""
    winget_id, _, package_name, description = identity(args)
    identity_fields = {"PackageIdentifier": winget_id, "PackageVersion": args.version}
    version = dict(identity_fields, DefaultLocale=LOCALE, ManifestType="version",
                   ManifestVersion=MANIFEST_VERSION)
    installer = dict(identity_fields)
    installer.update({
        "InstallerType": "nullsoft",
        "InstallerSwitches": {"Silent": "/S", "SilentWithProgress": "/S",
                              "InstallLocation": "/D=<INSTALLPATH>", "Log": "/LOG=<LOGPATH>"},
        # Each version has a folder of its own: an upgrade replaces the one
        # installed (docs/INSTALLING.md, "Upgrades").
        "UpgradeBehavior": "uninstallPrevious",
        "ExpectedReturnCodes": [{"InstallerReturnCode": code, "ReturnResponse": response}
                                for code, response in INSTALLER_RETURN_CODES],
        "MinimumOSVersion": MINIMUM_OS_VERSION,
        "ReleaseDate": args.date,
        "AppsAndFeaturesEntries": [{"DisplayName": args.product, "Publisher": args.publisher,
                                    "DisplayVersion": args.version,
                                    "ProductCode": f"Vek-{args.version}"}],
        "Installers": [winget_installer(args, scope, switch, installer_name, installer_sha256)
                       for scope, switch in SCOPES],
        "ManifestType": "installer",
        "ManifestVersion": MANIFEST_VERSION,
    })
    if args.msi:
        installer["Installers"].append(msi_installer(args))
    locale = dict(identity_fields)
    locale.update({
        "PackageLocale": LOCALE,
        "Publisher": args.publisher,
        "PublisherUrl": args.project_url,
        "PackageName": package_name,
        "PackageUrl": args.project_url,
        # winget install vek: the short name, for the main package alone (a
        # moniker names one package of the index).
        **({"Moniker": args.scoop_name} if is_main_package(args) else {}),
        "License": args.license,
        "LicenseUrl": args.download_url + "LICENSE",
        "Copyright": args.copyright,
        "ShortDescription": description,
        "Tags": TAGS,
        "ReleaseNotes": release_notes(args.changelog, args.version)[:10000],
        "ReleaseNotesUrl": args.download_url + "CHANGELOG.md",
        "ManifestType": "defaultLocale",
        "ManifestVersion": MANIFEST_VERSION,
    })
    return {f"{winget_id}.yaml": ("version", version),
            f"{winget_id}.installer.yaml": ("installer", installer),
            f"{winget_id}.locale.{LOCALE}.yaml": ("defaultLocale", locale)}


def winget_installer(args, scope, switch, installer_name, installer_sha256):
    entry = {"Architecture": "x64", "Scope": scope,
             "InstallerUrl": args.download_url + installer_name,
             "InstallerSha256": installer_sha256.upper(),
             "InstallerSwitches": {"Custom": switch}}
    if scope in ELEVATION:
        entry["ElevationRequirement"] = ELEVATION[scope]
    return entry


def msi_installer(args):
    """The Windows Installer package, for the machine: its fields replace the
    NSIS installer's defaults above. Each version is a product of its own,
    in a folder of its own; winget's upgrade uninstalls the version it
    replaces, as for the NSIS installer (a newer build of the same version
    replaces the older one by itself)."""
    return {
        "Architecture": "x64",
        # Made by msitools' wixl, not by the WiX toolset: a plain Windows
        # Installer package.
        "InstallerType": "msi",
        "Scope": "machine",
        # Windows Installer asks for the rights a machine's package needs.
        "ElevationRequirement": "elevatesSelf",
        "InstallerUrl": args.download_url + args.msi,
        "InstallerSha256": args.msi_sha256.upper(),
        "InstallerSwitches": {"Silent": "/qn /norestart", "SilentWithProgress": "/qb /norestart",
                              "InstallLocation": 'INSTALLDIR="<INSTALLPATH>"',
                              "Log": '/l*v "<LOGPATH>"'},
        "ExpectedReturnCodes": [{"InstallerReturnCode": code, "ReturnResponse": response}
                                for code, response in MSI_RETURN_CODES],
        "UpgradeBehavior": "uninstallPrevious",
        "ProductCode": args.msi_product_code,
        "AppsAndFeaturesEntries": [{"DisplayName": args.product, "Publisher": args.publisher,
                                    "DisplayVersion": args.version,
                                    "ProductCode": args.msi_product_code,
                                    "UpgradeCode": args.msi_upgrade_code}],
    }


def scoop_manifest(args, zip_name, zip_sha256):
    """Scoop's manifest, its fields in the order of Scoop's guide. The ZIP is
    64-bit only; the user's etc\\Vekcmd_environ outlives updates; recording the
    installation in the registry is the user's choice (notes), and only
    uninstalling (not an update) removes the record."""
    _, _, package_name, description = identity(args)
    setreg = '"$dir\\bin\\x64\\VekSetReg.exe"'
    template = args.download_url.replace(args.version, "$version")
    manifest = {
        "version": args.version,
        "description": description,
        "homepage": args.project_url,
        "license": args.license,
        "notes": [
            "To let other programs find this installation through the registry, run",
            f"    & {setreg} /Personal",
            "(without /Personal after scoop install --global, as an administrator).",
        ],
        "architecture": {"64bit": {"url": args.download_url + zip_name, "hash": zip_sha256}},
        "extract_dir": args.name,
        "bin": ["bin\\Vek.exe", "bin\\Vekscript.exe"],
        # Named without the version, which autoupdate would otherwise leave
        # behind in the next version's shortcut.
        "shortcuts": [["bin\\x64\\Vekgui.exe", package_name]],
        "persist": "etc\\Vekcmd_environ",
        "uninstaller": {"script": [
            "if ($cmd -eq 'uninstall') {",
            "    if ($global) { $scope = @() } else { $scope = @('/Personal') }",
            f"    & {setreg} /U @scope | Out-Null",
            "}",
        ]},
    }
    checkver = scoop_checkver(template)
    if checkver:
        # The next release is found as checkver says, its sum in its
        # SHA256SUMS.
        manifest["checkver"] = checkver
        manifest["autoupdate"] = {
            "architecture": {"64bit": {
                "url": template + zip_name.replace(args.version, "$version"),
                "hash": {"url": "$baseurl/SHA256SUMS"}}},
            "extract_dir": args.name.replace(args.version, "$version")}
    return manifest


def scoop_checkver(template):
    """Where Scoop finds the newest version, for a download address whose
    folder names the version (template: the address with $version in its
    place), or None when no folder does. On GitHub, the latest release's tag
    (Scoop's own reading, when the tag is the version with or without a v);
    elsewhere, the listing of the folder that holds the versions' folders,
    read for their names. Not the address cut at $version, which for a folder
    such as .../download/v4.6.0/ would be .../download/v, a page that lists
    nothing."""
    github = re.fullmatch(r"(https://github\.com/[^/]+/[^/]+)/releases/download/"
                          r"([^/]*)\$version([^/]*)/", template)
    if github:
        prefix, suffix = github.group(2), github.group(3)
        if prefix in ("", "v", "V") and not suffix:
            return {"github": github.group(1)}
        return {"github": github.group(1),
                "regex": rf"/releases/tag/{re.escape(prefix)}([\d.]+){re.escape(suffix)}\b"}
    match = re.fullmatch(r"([A-Za-z]+://[^/]+/(?:[^/]*/)*?)([^/$]*)\$version([^/]*)/.*", template)
    if not match:
        return None
    listing, prefix, suffix = match.groups()
    # A folder's link in the listing: href="v4.6.1/" or href=".../v4.6.1/".
    # Listings name their folders in ascending order, and Scoop takes the
    # first match unless told to take the last.
    return {"url": listing,
            "regex": rf'href="(?:[^"]*/)?{re.escape(prefix)}([\d.]+){re.escape(suffix)}/"',
            "reverse": True}


def refuse_placeholder(url):
    host = re.sub(r"^[A-Za-z]+://([^/:]*).*$", r"\1", url).lower()
    if not url.startswith("https://") or PLACEHOLDER_HOSTS.fullmatch(host):
        sys.exit(f"release_manifests: {url} is a placeholder, not where the release is "
                 "published: give the real folder (VEK_DOWNLOAD_URL) to publish")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("sums", "out", "name", "version", "date", "publisher", "project-url",
                   "download-url", "winget-id", "scoop-name", "description", "license",
                   "copyright", "product", "changelog"):
        parser.add_argument("--" + option, required=True)
    for flag in ("pre-release", "standin-engine", "publish"):
        parser.add_argument("--" + flag, action="store_true")
    # The Windows Installer package, when the release has one.
    for option in ("msi", "msi-product-code", "msi-upgrade-code"):
        parser.add_argument("--" + option, default="")
    args = parser.parse_args()
    if not args.download_url.endswith("/"):
        args.download_url += "/"
    if args.publish:
        refuse_placeholder(args.download_url)
    sums = read_sums(args.sums)
    zip_name, installer_name = f"{args.name}.zip", f"{args.name}-setup.exe"
    for name in (zip_name, installer_name, "CHANGELOG.md", "LICENSE"):
        if name not in sums:
            sys.exit(f"release_manifests: {name} is not in {args.sums}")
    if args.msi:
        if args.msi not in sums:
            sys.exit(f"release_manifests: {args.msi} is not in {args.sums}")
        args.msi_sha256 = sums[args.msi]
    for file_name, (manifest_type, document) in winget_manifests(
            args, installer_name, sums[installer_name]).items():
        write_yaml(os.path.join(args.out, "winget", file_name), manifest_type, document)
    _, scoop_name, _, _ = identity(args)
    scoop = scoop_manifest(args, zip_name, sums[zip_name])
    write(os.path.join(args.out, "scoop", f"{scoop_name}.json"),
          json.dumps(scoop, indent=4, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
