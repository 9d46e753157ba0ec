"""Writes THIRD-PARTY-NOTICES of an installation tree, and the release's SPDX
bill of materials, from the linker's maps of the programs and libraries.

    python3 release_notices.py --programs LIST --notices-dir DIR --tree TREE
        --product TEXT [--installer-programs LIST] [--sbom FILE.spdx.json --name Vek-4.6.0
        --version 4.6.0 --epoch SECONDS --supplier TEXT --project-url URL
        --license MIT --tool NAME=VERSION... --artefact FILE...]

LIST holds one built file per line (its link map is FILE.map beside it). A
file of TREE is matched to the built file of the same bytes (the tree holds
copies under other names), so what a notice names is what the file holds.
--installer-programs adds what the installer puts beside the tree: its
uninstaller (NSIS's code) and its own programs. The output depends on its inputs alone.
"""

import argparse
import hashlib
import json
import os
import re
import sys
import time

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
}
# What the installer adds to the tree it installs: the uninstaller proper,
# which NSIS makes, beside the installer's own programs (--installer-programs).
NSIS_FILES = ("Uninstall.dat",)
INSTALLER_MARK = " (by the installer)"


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


def tree_files(tree):
    names = []
    for folder, _, files in os.walk(tree):
        for name in files:
            names.append(os.path.relpath(os.path.join(folder, name), tree).replace(os.sep, "/"))
    return sorted(names, key=lambda n: n.encode("utf-8"))


def installer_programs(list_path):
    """{name in the installation (by the installer): the components of its
    link map} from lines NAME|BUILT-FILE."""
    result = {}
    with open(list_path, encoding="utf-8") as file:
        for line in filter(None, (line.strip() for line in file)):
            name, path = line.split("|", 1)
            if not os.path.isfile(path + ".map"):
                sys.exit(f"release_notices: no link map {path}.map")
            result[name + INSTALLER_MARK] = components_of(path + ".map",
                                                          [os.path.dirname(path) + os.sep])
    for name in NSIS_FILES:
        result[name + INSTALLER_MARK] = {"nsis"}
    return result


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
             "folder, and a helper that runs while it does; the installer holds them all.", ""]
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


def sbom(args, tree, files, tools):
    """The SPDX 2.3 document: the front-ends' package with every file of the
    tree, the toolchain components that the files link statically, and the
    release's archives."""
    product = {"SPDXID": "SPDXRef-Package-Vek", "name": "Vek", "versionInfo": args.version,
               "supplier": f"Organization: {args.supplier}",
               "downloadLocation": args.project_url, "homepage": args.project_url,
               "licenseConcluded": args.license, "licenseDeclared": args.license,
               "copyrightText": f"Copyright (C) {args.supplier}", "filesAnalyzed": True,
               "primaryPackagePurpose": "APPLICATION"}
    packages = [product]
    relationships = [{"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES",
                      "relatedSpdxElement": product["SPDXID"]}]
    used = {c for comps in files.values() if comps for c in comps}
    if any(a.endswith("-setup.exe") for a in args.artefact or ()):
        used.add("nsis")
    used = sorted(used)
    for component in used:
        name, licence, _, supplier, home, tool = COMPONENTS[component]
        packages.append({"SPDXID": spdx_id("Package-" + component), "name": name,
                         "versionInfo": tools.get(tool, "NOASSERTION"), "supplier": supplier,
                         "downloadLocation": home, "homepage": home,
                         "licenseConcluded": licence, "licenseDeclared": licence,
                         "copyrightText": "NOASSERTION", "filesAnalyzed": False,
                         "primaryPackagePurpose": "LIBRARY"})
    spdx_files = []
    verification = hashlib.sha1()
    for name in tree_files(tree):
        path = os.path.join(tree, name)
        file_id = spdx_id("File-" + name)
        digest = sha1(path)
        verification.update(digest.encode())
        spdx_files.append({"SPDXID": file_id, "fileName": "./" + name,
                           "checksums": [{"algorithm": "SHA1", "checksumValue": digest},
                                         {"algorithm": "SHA256", "checksumValue": sha256(path)}],
                           "licenseConcluded": "NOASSERTION", "copyrightText": "NOASSERTION"})
        relationships.append({"spdxElementId": product["SPDXID"], "relationshipType": "CONTAINS",
                              "relatedSpdxElement": file_id})
        for component in sorted(files.get(name) or ()):
            relationships.append({"spdxElementId": file_id, "relationshipType": "STATIC_LINK",
                                  "relatedSpdxElement": spdx_id("Package-" + component)})
    product["packageVerificationCode"] = {"packageVerificationCodeValue":
                                          hashlib.sha1(b"".join(sorted(
                                              f["checksums"][0]["checksumValue"].encode()
                                              for f in spdx_files))).hexdigest()}
    for artefact in args.artefact or ():
        base = os.path.basename(artefact)
        artefact_id = spdx_id("Package-" + base)
        packages.append({"SPDXID": artefact_id, "name": base, "packageFileName": base,
                         "versionInfo": args.version, "supplier": f"Organization: {args.supplier}",
                         "downloadLocation": "NOASSERTION", "filesAnalyzed": False,
                         "checksums": [{"algorithm": "SHA256", "checksumValue": sha256(artefact)}],
                         "licenseConcluded": "NOASSERTION", "licenseDeclared": "NOASSERTION",
                         "copyrightText": "NOASSERTION", "primaryPackagePurpose": "ARCHIVE"
                         if base.endswith((".zip", ".tar.gz")) else "INSTALL"})
        relationships.append({"spdxElementId": artefact_id, "relationshipType": "CONTAINS",
                              "relatedSpdxElement": product["SPDXID"]})
        if base.endswith("-setup.exe") and "nsis" in used:
            relationships.append({"spdxElementId": artefact_id,
                                  "relationshipType": "STATIC_LINK",
                                  "relatedSpdxElement": spdx_id("Package-nsis")})
    created = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(args.epoch))
    document = {
        "spdxVersion": "SPDX-2.3", "dataLicense": "CC0-1.0", "SPDXID": "SPDXRef-DOCUMENT",
        "name": args.name,
        "documentNamespace": f"{args.project_url}spdx/{args.name}-{verification.hexdigest()}",
        "creationInfo": {"created": created,
                         "creators": ["Tool: release_notices.py",
                                      f"Organization: {args.supplier}"]},
        "packages": packages, "files": spdx_files, "relationships": relationships,
    }
    if "mingw-w64-gdtoa" in used:
        with open(os.path.join(args.notices_dir, COMPONENTS["mingw-w64-gdtoa"][2]),
                  encoding="utf-8") as file:
            document["hasExtractedLicensingInfos"] = [
                {"licenseId": "LicenseRef-Lucent", "name": "Lucent", "extractedText": file.read()}]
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
    parser.add_argument("--sbom")
    for option in ("name", "version", "supplier", "project-url", "license"):
        parser.add_argument("--" + option)
    parser.add_argument("--epoch", type=int, default=0)
    parser.add_argument("--tool", action="append", default=[])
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
        tools = dict(tool.split("=", 1) for tool in args.tool)
        with open(args.sbom, "w", encoding="utf-8", newline="\n") as file:
            json.dump(sbom(args, args.tree, files, tools), file, indent=2, ensure_ascii=False)
            file.write("\n")


if __name__ == "__main__":
    main()
