"""Writes THIRD-PARTY-NOTICES of an installation tree, and the release's SPDX
bill of materials, from the linker's maps of the programs and libraries.

    python3 release_notices.py --programs LIST --notices-dir DIR --tree TREE
        --product TEXT [--installer-programs LIST] [--engine-dir DIR]
        [--sbom FILE.spdx.json --name Vek-4.6.0-win64 --package-name Vek
        --purl pkg:generic/vek@4.6.0 --version 4.6.0
        --epoch SECONDS --supplier TEXT --project-url URL --license MIT
        --package COMPONENT=DEBIAN-PACKAGE|VERSION|ARCHITECTURE... --distro debian-12
        --commit TEXT --artefact FILE...]

LIST holds one built file per line (its link map is FILE.map beside it). A
file of TREE is matched to the built file of the same bytes (the tree holds
copies under other names), so what a notice names is what the file holds.
--installer-programs adds what the installers put beside the tree: the NSIS
installer's uninstaller (NSIS's code) and its own programs, and the Windows
Installer package's custom action (lines NAME|BUILT-FILE, or NAME|BUILT-FILE|msi).
--engine-dir names the engine's folder, whose files the tree holds: they are
the engine's, not the front-ends', in the notices and the bill of materials.
--package gives the Debian package (and its version and architecture) that a
component was linked from; its version without Debian's revision is the
component's. The output depends on its inputs alone.
"""

import argparse
import hashlib
import json
import os
import re
import sys
import time
import urllib.parse

from tree_files import tree_files

# The pieces of the toolchain that a link can take code from, by the file the
# linker loaded: (component, file name pattern). The first match wins.
LIBRARY_COMPONENTS = [
    ("gcc-runtime", r"lib(stdc\+\+|supc\+\+|gcc|gcc_eh|ssp)\.a|crt(begin|end|fastmath)\.o"),
    # Debian's mingw-w64 links winpthreads as libpthread.a (its members are
    # libwinpthread_la-*.o) as well as under its own name.
    ("winpthreads", r"lib(win)?pthread\.a"),
    ("mingw-w64-runtime", r"lib[\w+-]+\.a|(dll)?crt2\.o|crt[\w]*\.o"),
]
# The mingw-w64 runtime's number conversions carry a notice of their own.
GDTOA_MEMBERS = re.compile(
    r"(lib\d\d_libmingwex_a-)?(gdtoa|gethex|gmisc|hd_init|hexnan|misc|smisc|strtod[gnfp]?|"
    r"strtopx|sum|ulp|dmisc|dtoa|g_[\w]+|g__fmt|mingw_pformat)\.o")

# What each component is: its name, licence (SPDX), notice file and supplier.
COMPONENTS = {
    "gcc-runtime": ("GCC runtime libraries (libstdc++, libgcc)",
                    "GPL-3.0-or-later WITH GCC-exception-3.1", "gcc-runtime.txt",
                    "Organization: Free Software Foundation", "https://gcc.gnu.org/", "gcc"),
    "mingw-w64-runtime": ("mingw-w64 runtime", "ZPL-2.1", "mingw-w64-runtime.txt",
                          "Organization: the mingw-w64 project", "https://www.mingw-w64.org/",
                          "mingw-w64"),
    "mingw-w64-gdtoa": ("mingw-w64 runtime: gdtoa number conversions", "LicenseRef-Lucent",
                        "mingw-w64-gdtoa.txt", "Organization: Lucent Technologies",
                        "https://www.mingw-w64.org/", "mingw-w64"),
    "winpthreads": ("winpthreads", "MIT", "winpthreads.txt",
                    "Organization: the mingw-w64 project", "https://www.mingw-w64.org/",
                    "mingw-w64"),
    "nsis": ("NSIS (Nullsoft Scriptable Install System)", "Zlib", "nsis.txt",
             "Organization: NSIS Contributors", "https://nsis.sourceforge.io/", "nsis"),
    # The installer is compressed with LZMA (SetCompressor lzma): the decoder
    # that unpacks it and the uninstaller is NSIS's LZMA module, under the CPL
    # with its authors' exception for code linked to it.
    "nsis-lzma": ("NSIS's LZMA decoder", "LicenseRef-CPL-1.0-with-NSIS-LZMA-exception",
                  "nsis-lzma.txt", "Organization: NSIS Contributors",
                  "https://nsis.sourceforge.io/", "nsis"),
}
# Licences that SPDX's list does not hold, by their notice file.
EXTRACTED_LICENCES = {
    "LicenseRef-Lucent": ("Lucent", "mingw-w64-gdtoa"),
    "LicenseRef-CPL-1.0-with-NSIS-LZMA-exception":
        ("CPL-1.0 with the special exception for the LZMA compression module for NSIS",
         "nsis-lzma"),
}
# What the installer adds to the tree it installs: the uninstaller proper,
# which NSIS makes and compresses, beside the installer's own programs
# (--installer-programs).
NSIS_FILES = ("Uninstall.dat",)
NSIS_COMPONENTS = {"nsis", "nsis-lzma"}
INSTALLER_MARK = " (by the installer)"
# The Windows Installer package's own program: its custom action, which runs
# while it installs and stays in the package.
MSI_MARK = " (by the Windows Installer package)"
MARKS = {"": INSTALLER_MARK, "msi": MSI_MARK}


def sha256(path):
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def sha1(path):
    with open(path, "rb") as file:
        return hashlib.sha1(file.read()).hexdigest()


def loaded_files(map_text):
    """(library or object file, archive member or None) of every input the
    linker took code from, as GNU ld's map lists them."""
    inputs = set()
    for line in map_text.splitlines():
        match = re.match(r"^(\S+\.a)\(([^)]+)\)$", line.strip())
        if match:
            inputs.add((match.group(1), match.group(2)))
        match = re.match(r"^LOAD (\S+)$", line.strip())
        if match and match.group(1).endswith(".o"):
            inputs.add((match.group(1), None))
    return inputs


# A public symbol's line of a map in Microsoft's form, which lld writes for the
# clang build (-map:): section:offset, name, address, [flags,] input.
MSVC_MAP_SYMBOL = re.compile(r"^ [0-9a-f]{4}:[0-9a-f]{8} +\S+ +[0-9a-f]{16} +(?:[fi] +)*(\S+)$")


def msvc_map_files(map_text):
    """(library, archive member or None) of every input that lld's map in
    Microsoft's form names a public symbol from: "libstdc++:eh_alloc.o" (the
    library without its folder and ".a"), or an object file's name alone. The
    toolchain's members and objects are NAME.o; the project's are NAME.obj, and
    what the optimising link compiled is NAME.lto.obj."""
    inputs = set()
    for line in map_text.splitlines():
        match = MSVC_MAP_SYMBOL.match(line)
        if not match:
            continue
        library, colon, member = match.group(1).rpartition(":")
        if colon:
            inputs.add((library + ".a", member))
        else:
            inputs.add((member, None))
    return inputs


def component_of(name, member):
    """The toolchain component of a library or object file's NAME (and
    archive member), or None."""
    for component, pattern in LIBRARY_COMPONENTS:
        if re.fullmatch(pattern, name):
            if component == "mingw-w64-runtime" and member and GDTOA_MEMBERS.fullmatch(member):
                return {component, "mingw-w64-gdtoa"}
            return {component}
    return None


def components_of(map_path, own_dirs):
    """The toolchain components whose code the map shows in the file. Inputs
    below own_dirs (the build's own objects and libraries) are the project's."""
    with open(map_path, encoding="utf-8", errors="replace") as file:
        text = file.read()
    found = set()
    if "\n Preferred load address is " in text:
        for name, member in msvc_map_files(text):
            if not (member or name).endswith(".o"):
                continue
            found |= component_of(os.path.basename(name), member) or set()
        return found
    for path, member in loaded_files(text):
        if any(path.startswith(own) for own in own_dirs) or not os.path.isabs(path):
            continue
        found |= component_of(os.path.basename(path), member) or set()
    return found


def read_programs(list_path):
    """{SHA-256 of a built file: the components of its link map}."""
    own_dirs = []
    programs = {}
    with open(list_path, encoding="utf-8") as file:
        built = [line.strip() for line in file if line.strip()]
    build_root = os.path.commonpath([os.path.dirname(p) for p in built]) if built else ""
    own_dirs.append(build_root + os.sep)
    for path in built:
        map_path = path + ".map"
        if not os.path.isfile(path) or not os.path.isfile(map_path):
            sys.exit(f"release_notices: no {path} or no link map {map_path}")
        programs[sha256(path)] = components_of(map_path, own_dirs)
    return programs


def installer_programs(list_path):
    """{name in the installation or package, marked with what puts it there:
    the components of its link map} from lines NAME|BUILT-FILE[|msi]."""
    result = {}
    with open(list_path, encoding="utf-8") as file:
        for line in filter(None, (line.strip() for line in file)):
            name, path, *by = line.split("|")
            if not os.path.isfile(path + ".map"):
                sys.exit(f"release_notices: no link map {path}.map")
            if by and by[0] not in MARKS:
                sys.exit(f"release_notices: {list_path}: unknown installer {by[0]} in {line}")
            result[name + MARKS[by[0] if by else ""]] = components_of(
                path + ".map", [os.path.dirname(path) + os.sep])
    for name in NSIS_FILES:
        result[name + INSTALLER_MARK] = set(NSIS_COMPONENTS)
    return result


def engine_files(engine_dir):
    """The names of the engine's files, as the tree holds them."""
    return set(tree_files(engine_dir)) if engine_dir else set()


def file_components(tree, programs, installer_list):
    """{file of the tree: its components, or None when it was not built here
    (an engine's library)} for every program and library of the tree, and
    what the installer adds when installer_list names its programs."""
    result = {}
    for name in tree_files(tree):
        if not name.lower().endswith((".exe", ".dll")):
            continue
        result[name] = programs.get(sha256(os.path.join(tree, name)))
    if installer_list:
        result.update(installer_programs(installer_list))
    return result


def notices_text(product, files):
    used = sorted({c for comps in files.values() if comps for c in comps})
    width = max([len(name) for name in files] + [20])
    lines = [f"Third-party notices: {product}", "=" * len(f"Third-party notices: {product}"), "",
             "The programs and libraries below are the project's own (see LICENSE), with",
             "code of these other projects linked into them, as their linker's maps show.",
             "Those marked as the installer's are its own: the uninstaller it puts into the",
             "folder, and a helper that runs while it does; the installer holds them all.",
             "The one marked as the Windows Installer package's is its custom action, which",
             "the package holds and runs while it installs.", ""]
    for name, comps in files.items():
        if comps is None:
            what = "not built with the front-ends: see its own distribution's notices"
        else:
            what = ", ".join(COMPONENTS[c][0] for c in sorted(comps)) or "no third-party code"
        lines.append(f"  {name.replace('/', chr(92)):<{width}}  {what}")
    lines.append("")
    return lines, used


def write_notices(path, product, files, notices_dir):
    lines, used = notices_text(product, files)
    for component in used:
        with open(os.path.join(notices_dir, COMPONENTS[component][2]), encoding="utf-8") as file:
            notice = file.read().rstrip("\n")
        lines += ["-" * 78, "", notice, ""]
    with open(path, "w", encoding="utf-8", newline="\r\n") as file:
        file.write("\n".join(lines))


def spdx_id(text):
    return "SPDXRef-" + re.sub(r"[^A-Za-z0-9.-]", "-", text)


def upstream_version(debian_version):
    """A Debian package's version without its epoch and Debian revision."""
    version = debian_version.split(":", 1)[-1]
    return version.rsplit("-", 1)[0] if "-" in version else version


def purl(package, version, architecture, distro):
    """The package URL of a Debian package: pkg:deb/debian/NAME@VERSION?arch=...&distro=..."""
    qualifiers = [f"arch={architecture}"] if architecture else []
    if distro:
        qualifiers.append(f"distro={distro}")
    text = f"pkg:deb/debian/{package}@{urllib.parse.quote(version, safe='.~_-')}"
    return text + ("?" + "&".join(qualifiers) if qualifiers else "")


def read_packages(entries):
    """{component: [(Debian package, version, architecture)...]} of
    COMPONENT=PACKAGE|VERSION|ARCHITECTURE entries (PACKAGE empty when the
    build could not ask the package manager: VERSION is then the component's)."""
    packages = {}
    for entry in entries:
        component, colon, rest = entry.partition("=")
        fields = rest.split("|")
        if not colon or len(fields) != 3 or component not in COMPONENTS:
            sys.exit(f"release_notices: --package {entry}: not COMPONENT=PACKAGE|VERSION|ARCH")
        packages.setdefault(component, []).append(tuple(fields))
    return packages


def component_package(component, packages, distro):
    """The SPDX package of a toolchain component, from the Debian packages that
    the linked files came from: Debian supplied them, the component's makers
    wrote them."""
    name, licence, _, maker, home, _ = COMPONENTS[component]
    found = packages.get(component, [])
    version = "NOASSERTION"
    if found:
        version = upstream_version(found[0][1]) if found[0][0] else found[0][1] or version
    package = {"SPDXID": spdx_id("Package-" + component), "name": name, "versionInfo": version,
               "supplier": maker, "downloadLocation": home, "homepage": home,
               "licenseConcluded": licence, "licenseDeclared": licence,
               "copyrightText": "NOASSERTION", "filesAnalyzed": False,
               "primaryPackagePurpose": "LIBRARY"}
    debian = [(deb, deb_version, arch) for deb, deb_version, arch in found if deb]
    if debian:
        package["supplier"] = "Organization: Debian"
        package["originator"] = maker
        package["sourceInfo"] = "linked from " + ", ".join(
            f"Debian's {deb} {deb_version}" for deb, deb_version, _ in debian)
        package["externalRefs"] = [{"referenceCategory": "PACKAGE-MANAGER",
                                    "referenceType": "purl",
                                    "referenceLocator": purl(deb, deb_version, arch, distro)}
                                   for deb, deb_version, arch in debian]
    return package


def file_entry(tree, name):
    path = os.path.join(tree, name)
    return {"SPDXID": spdx_id("File-" + name), "fileName": "./" + name,
            "checksums": [{"algorithm": "SHA1", "checksumValue": sha1(path)},
                          {"algorithm": "SHA256", "checksumValue": sha256(path)}],
            "licenseConcluded": "NOASSERTION", "copyrightText": "NOASSERTION"}


def verification_code(files):
    return {"packageVerificationCodeValue": hashlib.sha1(b"".join(sorted(
        f["checksums"][0]["checksumValue"].encode() for f in files))).hexdigest()}


def relation(element, kind, related, comment=None):
    entry = {"spdxElementId": element, "relationshipType": kind, "relatedSpdxElement": related}
    if comment:
        entry["comment"] = comment
    return entry


def commit_text(commit):
    """What the bill of materials says of the sources' commit."""
    if not commit:
        return "NOASSERTION"
    sha, _, local = commit.partition(" ")
    if local:
        return (f"built from commit {sha} of the Vek sources with local changes that no commit "
                "holds: a local build, not a release")
    return f"built from commit {sha} of the Vek sources"


def artefact_package(args, artefact, main_id):
    """An archive or installer of the release, with what it is and its sum;
    the relationships that say what it holds."""
    base = os.path.basename(artefact)
    artefact_id = spdx_id("Package-" + base)
    package = {"SPDXID": artefact_id, "name": base, "packageFileName": base,
               "versionInfo": args.version, "supplier": f"Organization: {args.supplier}",
               "downloadLocation": "NOASSERTION", "filesAnalyzed": False,
               "checksums": [{"algorithm": "SHA256", "checksumValue": sha256(artefact)}],
               "licenseConcluded": "NOASSERTION", "licenseDeclared": "NOASSERTION",
               "copyrightText": "NOASSERTION"}
    if base.endswith(".tar.gz"):
        package.update(primaryPackagePurpose="SOURCE", sourceInfo=commit_text(args.commit),
                       description="The sources of this release: the files git tracks, and "
                                   "COMMIT, which names their commit.")
        return package, [relation(main_id, "GENERATED_FROM", artefact_id)]
    if base.endswith("-debug.zip"):
        package.update(primaryPackagePurpose="ARCHIVE",
                       description="The debug files (PDB and DWARF) of the programs and "
                                   "libraries, in the folders of the installation tree.")
        return package, [relation(artefact_id, "OTHER", main_id,
                                  "the debug files of its programs and libraries")]
    package["primaryPackagePurpose"] = "ARCHIVE" if base.endswith(".zip") else "INSTALL"
    if base.endswith("-front-ends.zip"):
        package["description"] = ("The front-end programs alone, for an engine's distribution: "
                                  "the package's files without the engine's libraries and "
                                  "files, with a guide and notices of the kit's own.")
        return package, [relation(artefact_id, "CONTAINS", main_id,
                                  "its programs, without the engine's libraries and files")]
    return package, [relation(artefact_id, "CONTAINS", main_id)]


def sbom(args, tree, files, packages):
    """The SPDX 2.3 document: the front-ends' package with every file of the
    tree that is theirs, the engine's package with its files when the tree
    holds an engine, the toolchain components that the files link statically,
    the installers' own programs, and the release's archives."""
    main_id = spdx_id("Package-" + args.name)
    product = {"SPDXID": main_id, "name": args.package_name or "Vek",
               "versionInfo": args.version, "supplier": f"Organization: {args.supplier}",
               "originator": f"Organization: {args.supplier}",
               "downloadLocation": args.project_url, "homepage": args.project_url,
               "licenseConcluded": args.license, "licenseDeclared": args.license,
               "copyrightText": f"Copyright (C) {args.supplier}", "filesAnalyzed": True,
               "sourceInfo": commit_text(args.commit), "primaryPackagePurpose": "APPLICATION"}
    if args.purl:
        product["externalRefs"] = [{"referenceCategory": "PACKAGE-MANAGER",
                                    "referenceType": "purl", "referenceLocator": args.purl}]
    result = [product]
    relationships = [relation("SPDXRef-DOCUMENT", "DESCRIBES", main_id)]
    engine = engine_files(args.engine_dir)
    engine_package = None
    if engine:
        engine_package = {"SPDXID": "SPDXRef-Package-engine", "name": "Vek engine",
                          "versionInfo": args.version, "supplier": "NOASSERTION",
                          "downloadLocation": "NOASSERTION", "licenseConcluded": "NOASSERTION",
                          "licenseDeclared": "NOASSERTION", "copyrightText": "NOASSERTION",
                          "filesAnalyzed": True, "primaryPackagePurpose": "LIBRARY",
                          "description": "The engine's libraries and files, from the "
                                         "engine's own distribution: not built with the "
                                         "front-ends."}
        result.append(engine_package)
        relationships.append(relation(main_id, "DEPENDS_ON", engine_package["SPDXID"]))
    used = {c for comps in files.values() if comps for c in comps}
    artefacts = args.artefact or ()
    if any(a.endswith("-setup.exe") for a in artefacts):
        used |= NSIS_COMPONENTS
    used = sorted(used)
    result += [component_package(c, packages, args.distro) for c in used]
    spdx_files = []
    own_files, engine_entries = [], []
    verification = hashlib.sha1()
    for name in tree_files(tree):
        entry = file_entry(tree, name)
        verification.update(entry["checksums"][0]["checksumValue"].encode())
        spdx_files.append(entry)
        owner = engine_package["SPDXID"] if name in engine else main_id
        (engine_entries if name in engine else own_files).append(entry)
        relationships.append(relation(owner, "CONTAINS", entry["SPDXID"]))
        for component in sorted(files.get(name) or ()):
            relationships.append(relation(entry["SPDXID"], "STATIC_LINK",
                                          spdx_id("Package-" + component)))
    product["packageVerificationCode"] = verification_code(own_files)
    if engine_package:
        engine_package["packageVerificationCode"] = verification_code(engine_entries)
    # The installers' own programs: in the installer or the package, never in
    # the tree.
    holders = {INSTALLER_MARK: "-setup.exe", MSI_MARK: ".msi"}
    for name in sorted(files):
        mark = next((m for m in holders if name.endswith(m)), None)
        if mark is None or name[:-len(mark)] in NSIS_FILES:
            continue
        holder = next((a for a in artefacts if a.endswith(holders[mark])), None)
        if holder is None:
            continue
        program = name[:-len(mark)]
        program_id = spdx_id("Package-" + os.path.basename(holder) + "-" + program)
        result.append({"SPDXID": program_id, "name": program, "packageFileName": program,
                       "versionInfo": args.version, "supplier": f"Organization: {args.supplier}",
                       "downloadLocation": "NOASSERTION", "filesAnalyzed": False,
                       "licenseConcluded": args.license, "licenseDeclared": args.license,
                       "copyrightText": f"Copyright (C) {args.supplier}",
                       "sourceInfo": commit_text(args.commit),
                       "primaryPackagePurpose": "LIBRARY" if program.lower().endswith(".dll")
                       else "APPLICATION"})
        relationships.append(relation(spdx_id("Package-" + os.path.basename(holder)), "CONTAINS",
                                      program_id))
        for component in sorted(files[name] or ()):
            relationships.append(relation(program_id, "STATIC_LINK",
                                          spdx_id("Package-" + component)))
    for artefact in artefacts:
        package, relations = artefact_package(args, artefact, main_id)
        result.append(package)
        relationships += relations
        if engine_package and package["primaryPackagePurpose"] in ("ARCHIVE", "INSTALL") \
                and not artefact.endswith(("-debug.zip", "-front-ends.zip")):
            relationships.append(relation(package["SPDXID"], "CONTAINS",
                                          engine_package["SPDXID"]))
        if artefact.endswith("-setup.exe"):
            for component in sorted(NSIS_COMPONENTS):
                relationships.append(relation(package["SPDXID"], "STATIC_LINK",
                                              spdx_id("Package-" + component)))
    created = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(args.epoch))
    creation = {"created": created,
                "creators": [f"Tool: release_notices.py-{args.version}",
                             f"Organization: {args.supplier}"]}
    if args.commit and " " in args.commit:
        creation["comment"] = commit_text(args.commit)
    document = {
        "spdxVersion": "SPDX-2.3", "dataLicense": "CC0-1.0", "SPDXID": "SPDXRef-DOCUMENT",
        "name": args.name,
        "documentNamespace": f"{args.project_url}spdx/{args.name}-{verification.hexdigest()}",
        "creationInfo": creation,
        "packages": result, "files": spdx_files, "relationships": relationships,
    }
    extracted = []
    for licence_id, (name, component) in sorted(EXTRACTED_LICENCES.items()):
        if component in used:
            with open(os.path.join(args.notices_dir, COMPONENTS[component][2]),
                      encoding="utf-8") as file:
                extracted.append({"licenseId": licence_id, "name": name,
                                  "extractedText": file.read()})
    if extracted:
        document["hasExtractedLicensingInfos"] = extracted
    return document


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--programs")
    parser.add_argument("--notices-dir", required=True)
    parser.add_argument("--tree", required=True)
    parser.add_argument("--product", required=True)
    parser.add_argument("--installer-programs",
                        help="lines NAME|BUILT-FILE: what the installer adds to the tree")
    parser.add_argument("--out", help="the notices file (default: TREE/THIRD-PARTY-NOTICES)")
    parser.add_argument("--record", help="write what each file holds to this JSON file")
    parser.add_argument("--from-record",
                        help="what each file holds, as --record wrote it (for a tree signed since)")
    parser.add_argument("--engine-dir", help="the engine's folder, whose files the tree holds")
    parser.add_argument("--sbom")
    for option in ("name", "package-name", "purl", "version", "supplier", "project-url",
                   "license", "distro"):
        parser.add_argument("--" + option)
    parser.add_argument("--commit", help="the sources' commit, with \" local\" after it when "
                                         "the tree had uncommitted changes")
    parser.add_argument("--epoch", type=int, default=0)
    parser.add_argument("--package", action="append", default=[])
    parser.add_argument("--artefact", action="append")
    args = parser.parse_args()
    if args.from_record:
        with open(args.from_record, encoding="utf-8") as file:
            files = {name: (None if comps is None else set(comps))
                     for name, comps in json.load(file).items()}
    else:
        if not args.programs:
            sys.exit("release_notices: --programs or --from-record is needed")
        files = file_components(args.tree, read_programs(args.programs),
                                args.installer_programs)
    if args.record:
        with open(args.record, "w", encoding="utf-8") as file:
            json.dump({name: (None if comps is None else sorted(comps))
                       for name, comps in files.items()}, file, indent=1, sort_keys=True)
    if not args.sbom:
        write_notices(args.out or os.path.join(args.tree, "THIRD-PARTY-NOTICES"), args.product,
                      files, args.notices_dir)
    else:
        packages = read_packages(args.package)
        with open(args.sbom, "w", encoding="utf-8", newline="\n") as file:
            json.dump(sbom(args, args.tree, files, packages), file, indent=2, ensure_ascii=False)
            file.write("\n")


if __name__ == "__main__":
    main()
