"""Builds the Windows Installer package of a staged installation tree.

    python3 make_msi.py --stage TREE --out Vek-4.6.0-win64.msi --work DIR
        --version 4.6.0 --label "4.6.0 Pre-release" --publisher TEXT --url URL
        --epoch SECONDS --actions VekMsiActions.dll --icon Vek.ico
        [--wixl wixl] [--msibuild msibuild] [--faketime faketime]

wixl (Debian's msitools) makes the package from DIR/Vek.wxs, written here from
the tree; msibuild then adds what wixl does not take: the Environment table
(bin on the machine's PATH), the components' conditions and attributes, the
custom action that gives the record its home, the removal of an older build
of the same version, and the summary information.

The same tree and arguments give the same bytes: every code is a name-based
UUID (RFC 4122 version 5) of the version, the content or the path, never a
random one; the summary information's dates are --epoch (wixl and msibuild
run under faketime, since libmsi takes the clock's time, and never under a
caller's faketime); the cabinet holds
the files in the order of their paths, dated as staged.
"""

import argparse
import datetime
import hashlib
import os
import subprocess
import sys
import uuid
from xml.sax.saxutils import quoteattr

# The namespace of all of Vek's package codes. Changing it changes every code,
# and with it what Windows Installer takes for the same product: never do.
NAMESPACE = uuid.UUID("6b3f1c52-8d0e-4c7a-9a51-2f4e7d0b9c61")
MAKER = "Tarquel"
PRODUCT_KEYS = ["Vek", "Vek64"]
MACHINE_PATH = "*PATH"


def code(*parts):
    """A GUID in Windows Installer's form, from the parts' names."""
    return "{" + str(uuid.uuid5(NAMESPACE, "\0".join(parts))).upper() + "}"


def tree_files(stage):
    """The tree's files, by their paths with slashes, in the order of those paths."""
    files = []
    for root, _, names in os.walk(stage):
        for name in names:
            files.append(os.path.relpath(os.path.join(root, name), stage).replace(os.sep, "/"))
    return sorted(files)


def content_digest(stage, files):
    digest = hashlib.sha256()
    for path in files:
        with open(os.path.join(stage, path), "rb") as file:
            digest.update(path.encode() + b"\0" + hashlib.sha256(file.read()).digest())
    return digest.hexdigest()


def config_sums(stage, files):
    """The configuration files (below etc/) with their SHA-256 sums as the
    package holds them, "SUM PATH" joined by "|": removal keeps one that no
    longer has these bytes, as the administrator's."""
    sums = []
    for path in files:
        if path.startswith("etc/"):
            with open(os.path.join(stage, path), "rb") as file:
                digest = hashlib.sha256(file.read()).hexdigest()
            sums.append(digest + " " + path.replace("/", "\\"))
    return "|".join(sums)


def package_folders(files):
    """The folders below the installation that the files need, with
    backslashes, deepest first: removal takes each once it is empty."""
    folders = set()
    for path in files:
        parts = path.split("/")[:-1]
        for depth in range(1, len(parts) + 1):
            folders.add("\\".join(parts[:depth]))
    return sorted(folders, key=lambda folder: (-folder.count("\\"), folder))


def tree_kib(stage, files):
    """The installation's size in KiB, for the list of installed programs."""
    size = sum(os.path.getsize(os.path.join(stage, path)) for path in files)
    return (size + 1023) // 1024


class Codes:
    """Every code of one package: the version alone fixes those that Windows
    Installer matches across builds (the upgrade code, the components'), the
    content fixes the product's and the package's."""

    def __init__(self, version, digest):
        self.version = version
        self.upgrade = code("upgrade", version)
        self.product = code("product", version, digest)
        self.package = code("package", version, digest)

    def component(self, name):
        return code("component", self.version, name)


def source_path(args, path):
    """A file's name as wixl takes it: relative to the folder it runs in, WORK."""
    return os.path.relpath(path, args.work)


def product_name(args):
    """The product's name in the list of installed programs and the Start
    menu: the release's ("Vek 4.6.0 (stand-in engine)" without an engine)."""
    return args.product or f"Vek {args.version}"


def wxs(args, files, codes):
    """The package's WiX source: one component per file (its key path), in
    the order of the paths. The File table gives no versions (wixl reads
    none): every file is compared by its hash (MsiFileHash), so that another
    build of the same version, whose programs carry the same version numbers,
    still replaces each file that changed."""
    lines = []
    add = lines.append
    product = product_name(args)
    add('<?xml version="1.0" encoding="utf-8"?>')
    add('<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">')
    add(f'<Product Id="{codes.product}" Name={quoteattr(product)} Language="1033" '
        f'Version="{args.version}" Manufacturer={quoteattr(args.publisher)} '
        f'UpgradeCode="{codes.upgrade}">')
    add('<Package InstallerVersion="500" Compressed="yes" InstallScope="perMachine" '
        f'Description={quoteattr(product)}/>')
    add('<Media Id="1" Cabinet="vek.cab" EmbedCab="yes"/>')
    # Another build of this same version is replaced; other versions stay.
    add(f'<Upgrade Id="{codes.upgrade}"><UpgradeVersion Minimum="{args.version}" '
        f'Maximum="{args.version}" IncludeMinimum="yes" IncludeMaximum="yes" '
        'Property="VEKOTHERBUILD"/></Upgrade>')
    properties = {
        "ADDTOPATH": "1",
        "ARPNOMODIFY": "1",
        "ARPURLINFOABOUT": args.url,
        # The shortcuts start in the profile folder of whoever starts them.
        "VEKSTARTIN": "%USERPROFILE%",
        # What the removal's actions (removal_actions.cpp) need of the package.
        "VEKLABEL": args.label,
        "VEKCONFIGSUMS": config_sums(args.stage, files),
        "VEKFOLDERS": "|".join(package_folders(files)),
        "VEKSIZE": str(tree_kib(args.stage, files)),
    }
    for name, value in properties.items():
        add(f'<Property Id="{name}" Value={quoteattr(value)}/>')
    add(f'<Binary Id="VekMsiActions" SourceFile={quoteattr(source_path(args, args.actions))}/>')
    # The icon of the entry in the list of installed programs.
    add(f'<Icon Id="Vek.ico" SourceFile={quoteattr(source_path(args, args.icon))}/>')
    add('<Property Id="ARPPRODUCTICON" Value="Vek.ico"/>')

    components = []
    ids = {path: f"f{index}" for index, path in enumerate(files)}
    add('<Directory Id="TARGETDIR" Name="SourceDir">')
    # The shortcuts, in a folder of the machine's Start menu that is their
    # component's key path.
    add('<Directory Id="ProgramMenuFolder">'
        f'<Directory Id="VEKMENU" Name={quoteattr(product)}>')
    add(f'<Component Id="shortcuts" Guid="{codes.component("shortcuts")}" Win64="yes">'
        '<CreateFolder/>')
    for name, program in ((product, "Vekgui.exe"), (product + " terminal", "Vekterm.exe")):
        add(f'<Shortcut Id="s_{program[:-4]}" Directory="VEKMENU" Name={quoteattr(name + ".lnk")} '
            f'Target="[#{ids["bin/x64/" + program]}]" WorkingDirectory="VEKSTARTIN"/>')
    add("</Component></Directory></Directory>")
    components.append("shortcuts")
    add('<Directory Id="ProgramFiles64Folder"><Directory Id="VEKFOLDER" Name="Vek">')
    add(f'<Directory Id="INSTALLDIR" Name={quoteattr("Vek-" + args.version)}>')
    open_dirs = []
    for index, path in enumerate(files):
        parts = path.split("/")
        folders = parts[:-1]
        while open_dirs and open_dirs != folders[:len(open_dirs)]:
            add("</Directory>")
            open_dirs.pop()
        while len(open_dirs) < len(folders):
            name = folders[len(open_dirs)]
            open_dirs.append(name)
            add(f'<Directory Id="d_{"_".join(open_dirs)}" Name={quoteattr(name)}>')
        component = f"c{index}"
        components.append(component)
        add(f'<Component Id="{component}" Guid="{codes.component(path)}" Win64="yes">'
            f'<File Id="{ids[path]}" Name={quoteattr(parts[-1])} '
            f'Source={quoteattr(source_path(args, os.path.join(args.stage, path)))} '
            'KeyPath="yes"/></Component>')
    while open_dirs:
        add("</Directory>")
        open_dirs.pop()
    # The record, as VekSetReg writes it for all users.
    add(f'<Component Id="record" Guid="{codes.component("record")}" Win64="yes">')
    first = True
    for product_key in PRODUCT_KEYS:
        key = f"Software\\{MAKER}\\{product_key}"
        for sub, name, value in ((key, "InstallPath", "[VEKHOME]"),
                                 (key, "Current Version", args.label),
                                 (key + "\\" + args.label, "InstallPath", "[VEKHOME]")):
            key_path = ' KeyPath="yes"' if first else ""
            add(f'<RegistryValue Root="HKLM" Key={quoteattr(sub)} Name={quoteattr(name)} '
                f'Type="string" Value={quoteattr(value)}{key_path}/>')
            first = False
    add("</Component>")
    components.append("record")
    # App Paths name this version's bin\Vek.exe and bin\Vekscript.exe for the
    # shell (Win+R, `start Vek`), as the installer does for its scope; the
    # custom actions keep a key that names another program, and on removal
    # name the newest version still installed (app_paths_actions.cpp).
    add(f'<Component Id="apppaths" Guid="{codes.component("apppaths")}" Win64="yes">')
    for index, program in enumerate(("Vek.exe", "Vekscript.exe")):
        key = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + program
        key_path = ' KeyPath="yes"' if index == 0 else ""
        add(f'<RegistryValue Root="HKLM" Key={quoteattr(key)} Type="string" '
            f'Value="[#{ids["bin/" + program]}]"{key_path}/>')
    add("</Component>")
    components.append("apppaths")
    # bin on PATH: its Environment row is added by msibuild (see add_tables).
    add(f'<Component Id="path" Guid="{codes.component("path")}" Win64="yes"><CreateFolder/>'
        '</Component>')
    components.append("path")
    add("</Directory></Directory></Directory></Directory>")
    add('<Feature Id="Vek" Level="1" Title="Vek">')
    for component in components:
        add(f'<ComponentRef Id="{component}"/>')
    add("</Feature>")
    add("</Product></Wix>")
    return "\n".join(lines) + "\n", ids


def queries(args, files, ids):
    """The SQL that msibuild runs on wixl's package."""
    q = []
    # Both ends of the version range count (wixl writes the lower one alone).
    q.append("UPDATE `Upgrade` SET `Attributes` = 768")
    q.append("CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, "
             "`Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, "
             "`Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)")
    # Set on install, the part removed on uninstall, for the machine: appended
    # to what PATH holds ([~]).
    q.append("INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) "
             f"VALUES ('VekPath', '=-{MACHINE_PATH}', '[~];[INSTALLDIR]bin', 'path')")
    q.append("UPDATE `Component` SET `Condition` = 'ADDTOPATH<>\"0\"' WHERE `Component` = 'path'")
    # Configuration files are the administrator's once installed: a repair or
    # another build of the same version leaves an existing one as it is.
    for index, path in enumerate(files):
        if path.startswith("etc/"):
            q.append(f"UPDATE `Component` SET `Attributes` = 384 WHERE `Component` = 'c{index}'")
    # The shortcuts' folder goes with them.
    q.append("INSERT INTO `RemoveFile` (`FileKey`, `Component_`, `FileName`, `DirProperty`, "
             "`InstallMode`) VALUES ('VekMenu', 'shortcuts', '', 'VEKMENU', 2)")
    # Public properties that reach the installation's server side (wixl sets
    # the list to the upgrade's alone).
    q.append("DELETE FROM `Property` WHERE `Property` = 'SecureCustomProperties'")
    q.append("INSERT INTO `Property` (`Property`, `Value`) "
             "VALUES ('SecureCustomProperties', 'VEKOTHERBUILD;ADDTOPATH;INSTALLDIR')")
    # An installed version's folder is its record's: removal, repair and a
    # newer build of the version find it there, wherever INSTALLDIR put it
    # (18: a raw value, read in the 64-bit view). A record that no package of
    # this version wrote (VekSetReg run in an unpacked ZIP) moves nothing.
    q.append("INSERT INTO `RegLocator` (`Signature_`, `Root`, `Key`, `Name`, `Type`) VALUES "
             f"('VekHome', 2, 'Software\\{MAKER}\\Vek64\\{args.label}', 'InstallPath', 18)")
    q.append("INSERT INTO `AppSearch` (`Property`, `Signature_`) VALUES ('VEKRECORDEDHOME', 'VekHome')")
    # The same version installed by the NSIS installer for all users: the two
    # would share the folder and the record, and each removal would break the
    # other's installation. Refused before anything changes.
    q.append("INSERT INTO `RegLocator` (`Signature_`, `Root`, `Key`, `Name`, `Type`) VALUES "
             "('VekSetupFolder', 2, 'Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
             f"\\Vek-{args.version}', 'InstallLocation', 18)")
    q.append("INSERT INTO `AppSearch` (`Property`, `Signature_`) "
             "VALUES ('VEKSETUPFOLDER', 'VekSetupFolder')")
    q.append("INSERT INTO `LaunchCondition` (`Condition`, `Description`) VALUES "
             f"('Installed OR NOT VEKSETUPFOLDER', '{product_name(args)} is installed in "
             f"[VEKSETUPFOLDER] by its installer (setup.exe): uninstall it there first.')")
    q.append("DELETE FROM `CustomAction`")
    # 1: a function of a DLL in the Binary table, run at once (not deferred).
    q.append("INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) "
             "VALUES ('VekSetHome', 1, 'VekMsiActions', 'SetInstallHome')")
    # 51: sets a property to a formatted text.
    q.append("INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) "
             "VALUES ('VekRecordedFolder', 51, 'INSTALLDIR', '[VEKRECORDEDHOME]')")
    # The removal's own steps (removal_actions.cpp): what the package cannot
    # say in its tables. Not when a newer build of this version removes an
    # older one: they share every component, and nothing goes.
    removal = 'REMOVE="ALL" AND NOT UPGRADINGPRODUCTCODE'
    # 1: immediate; 3073: deferred (1024), in the system's context (2048);
    # 3329: the same, run only by a roll-back (256).
    removal_actions = [
        ("VekPlanRemoval", 1, "PlanRemoval", 1510),
        ("VekWriteCurrent", 3073, "WriteCurrent", 2610),
        ("VekWriteAppPaths", 3073, "WriteAppPaths", 2620),
        ("VekKeepEditedRollback", 3329, "PutBackEdited", 3480),
        ("VekKeepEdited", 3073, "KeepEdited", 3490),
        ("VekFinishRemoval", 3073, "FinishRemoval", 3610),
    ]
    # The entry's size, once RegisterProduct has made the entry.
    q.append("INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) "
             "VALUES ('VekWriteSize', 3073, 'VekMsiActions', 'WriteEstimatedSize')")
    # App Paths on installing (app_paths_actions.cpp): the keys read at once,
    # and one that named another program than Vek written back after
    # WriteRegistryValues, as the installer leaves it.
    q.append("INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) "
             "VALUES ('VekPlanAppPaths', 1, 'VekMsiActions', 'PlanAppPaths')")
    q.append("INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) "
             "VALUES ('VekKeepAppPaths', 3073, 'VekMsiActions', 'WriteAppPaths')")
    for action, kind, target, _ in removal_actions:
        q.append("INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) "
                 f"VALUES ('{action}', {kind}, 'VekMsiActions', '{target}')")
    recorded = "(Installed OR VEKOTHERBUILD) AND VEKRECORDEDHOME"
    sequence = [
        ("InstallExecuteSequence", "FindRelatedProducts", "", 25),
        ("InstallUISequence", "FindRelatedProducts", "", 25),
        ("InstallExecuteSequence", "AppSearch", "", 50),
        ("InstallUISequence", "AppSearch", "", 50),
        ("InstallExecuteSequence", "VekRecordedFolder", recorded, 51),
        ("InstallUISequence", "VekRecordedFolder", recorded, 51),
        ("InstallExecuteSequence", "LaunchConditions", "", 100),
        ("InstallUISequence", "LaunchConditions", "", 100),
        ("InstallExecuteSequence", "MigrateFeatureStates", "", 1200),
        ("InstallExecuteSequence", "VekSetHome", "", 1001),
        ("InstallUISequence", "VekSetHome", "", 1001),
        ("InstallExecuteSequence", "RemoveEnvironmentStrings", "", 3300),
        ("InstallExecuteSequence", "WriteEnvironmentStrings", "", 5200),
        ("InstallExecuteSequence", "InstallExecute", "", 6500),
        # After the new build is in place: the files they share stay, and so
        # does a configuration file the administrator changed.
        ("InstallExecuteSequence", "RemoveExistingProducts", "", 6501),
    ]
    sequence += [("InstallExecuteSequence", action, removal, number)
                 for action, _, _, number in removal_actions]
    sequence.append(("InstallExecuteSequence", "VekWriteSize", 'NOT REMOVE="ALL"', 6110))
    sequence.append(("InstallExecuteSequence", "VekPlanAppPaths", 'NOT REMOVE="ALL"', 1002))
    sequence.append(("InstallExecuteSequence", "VekKeepAppPaths", 'NOT REMOVE="ALL"', 5010))
    if args.failing:
        # The tests' package that fails once everything is in place but not
        # yet committed: 19 ends the installation with the message given.
        q.append("INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) "
                 "VALUES ('VekTestFailure', 19, '', 'A failure for the tests')")
        sequence.append(("InstallExecuteSequence", "VekTestFailure", "", 6590))
    for table, action, condition, number in sequence:
        q.append(f"DELETE FROM `{table}` WHERE `Action` = '{action}'")
        q.append(f"INSERT INTO `{table}` (`Action`, `Condition`, `Sequence`) "
                 f"VALUES ('{action}', '{condition}', {number})")
    return q


def without_fake_clock(environment):
    """The environment without a caller's libfaketime: a release made under
    faketime (to show that the moment does not matter) would otherwise reach
    our own faketime call, which then reads the caller's moved clock and
    moves the date it was given by as much."""
    cleared = {name: value for name, value in environment.items()
               if not name.startswith("FAKETIME") and name not in ("DONT_FAKE_MONOTONIC",
                                                                   "NO_FAKE_STAT")}
    preload = [entry for entry in cleared.get("LD_PRELOAD", "").replace(" ", ":").split(":")
               if entry and not os.path.basename(entry).startswith("libfaketime")]
    if preload:
        cleared["LD_PRELOAD"] = ":".join(preload)
    else:
        cleared.pop("LD_PRELOAD", None)
    return cleared


def run(command, faketime, epoch, cwd=None):
    """Runs a tool of msitools with the clock stopped at the release's date
    (an absolute faketime stops it; one with "@" would run on from there),
    whatever clock the caller runs on."""
    if faketime:
        frozen = datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc)
        command = [faketime, frozen.strftime("%Y-%m-%d %H:%M:%S")] + command
    result = subprocess.run(command, env=dict(without_fake_clock(os.environ), TZ="UTC"),
                            capture_output=True, text=True, cwd=cwd)
    if result.returncode != 0:
        sys.exit(f"make_msi: {' '.join(command)} failed ({result.returncode}):\n"
                 f"{result.stdout}{result.stderr}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("stage", "out", "work", "version", "label", "publisher", "url", "epoch",
                   "actions", "icon"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--product", help="the product's name (by default Vek VERSION)")
    parser.add_argument("--wixl", default="wixl")
    parser.add_argument("--msibuild", default="msibuild")
    parser.add_argument("--faketime", default="faketime")
    parser.add_argument("--failing", action="store_true",
                        help="for the tests: a package whose installation fails at its end")
    args = parser.parse_args()
    args.stage = os.path.abspath(args.stage)
    args.actions = os.path.abspath(args.actions)
    args.icon = os.path.abspath(args.icon)
    args.work = os.path.abspath(args.work)
    args.out = os.path.abspath(args.out)
    files = tree_files(args.stage)
    if not files:
        sys.exit(f"make_msi: nothing to install below {args.stage}")
    codes = Codes(args.version, content_digest(args.stage, files))
    os.makedirs(args.work, exist_ok=True)
    source, ids = wxs(args, files, codes)
    wxs_path = os.path.join(args.work, "Vek.wxs")
    with open(wxs_path, "w", encoding="utf-8", newline="\n") as file:
        file.write(source)
    part = args.out + ".part"
    if os.path.exists(part):
        os.remove(part)
    run([args.wixl, "-a", "x64", "-o", part, wxs_path], args.faketime, args.epoch, cwd=args.work)
    for query in queries(args, files, ids):
        run([args.msibuild, part, "-q", query], args.faketime, args.epoch)
    run([args.msibuild, part, "-s", product_name(args), args.publisher, "x64;1033",
         codes.package], args.faketime, args.epoch)
    os.replace(part, args.out)
    # The product's and upgrade codes, for the manifests.
    with open(os.path.join(args.work, "codes.txt"), "w", encoding="utf-8") as file:
        file.write(f"{codes.product}\n{codes.upgrade}\n")


if __name__ == "__main__":
    main()
