"""Checks an engine folder (VEK_ENGINE_DIR) before a release packs it, at
configure and again when the release is made.

    python3 engine_folder.py --engine-dir DIR --library bin/x64/Vek.dll...
        [--imports bin/x64/Vek.dll=NAME,NAME...] [--tree TREE] [--front-end-file NAME...]

Each library must be there, a 64-bit (x86-64) Windows library with an export
table, not one of this project's stand-ins (whose version block's SpecialBuild
says "stand-in engine"), and export every name given for it with --imports;
no file of the folder but the libraries may lie where the front-ends have one
(a file of TREE, or a name given with --front-end-file; names are compared as
Windows does, without regard to case). Every fault found is named on standard error, and
the status is 1; 0 when the folder is fit.
"""

import argparse
import os
import struct
import sys

from tree_files import tree_files

STANDIN_MARK = "stand-in engine"
MACHINE_X86_64 = 0x8664
PE32_PLUS = 0x20B
IMAGE_FILE_DLL = 0x2000


class NotALibrary(Exception):
    pass


def section_offset(sections, rva):
    """The file offset of an address of the image, by its section table."""
    for virtual_size, address, raw_size, raw_at in sections:
        if address <= rva < address + max(virtual_size, raw_size):
            return rva - address + raw_at
    raise NotALibrary("an address of its export table lies in no section")


def c_string(data, offset):
    end = data.index(b"\0", offset)
    return data[offset:end].decode("ascii", "replace")


def read_library(data):
    """(exported names, or None when it has no export table). Raises
    NotALibrary with what is wrong when DATA is no 64-bit Windows library."""
    try:
        if data[:2] != b"MZ":
            raise NotALibrary("is not a Windows library (no MZ header)")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise NotALibrary("is not a Windows library (no PE header)")
        machine, count, _, _, _, optional_size, characteristics = struct.unpack_from(
            "<HHIIIHH", data, pe + 4)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        if machine != MACHINE_X86_64 or magic != PE32_PLUS:
            raise NotALibrary(f"is not a 64-bit (x86-64) Windows library (machine 0x{machine:x})")
        if not characteristics & IMAGE_FILE_DLL:
            raise NotALibrary("is a program, not a library")
        directories = struct.unpack_from("<I", data, optional + 108)[0]
        export_rva, export_size = struct.unpack_from("<II", data, optional + 112) \
            if directories > 0 else (0, 0)
        table = optional + optional_size
        sections = [struct.unpack_from("<IIII", data, table + 40 * i + 8) for i in range(count)]
        if export_rva == 0 or export_size == 0:
            return None
        at = section_offset(sections, export_rva)
        names_count = struct.unpack_from("<I", data, at + 24)[0]
        names_rva = struct.unpack_from("<I", data, at + 32)[0]
        names = []
        if names_count:
            names_at = section_offset(sections, names_rva)
            for i in range(names_count):
                name_rva = struct.unpack_from("<I", data, names_at + 4 * i)[0]
                names.append(c_string(data, section_offset(sections, name_rva)))
        return names
    except (struct.error, ValueError, IndexError):
        raise NotALibrary("is not a readable Windows library (its headers are cut short)")


def special_build(data):
    """The SpecialBuild text of the version block, or None."""
    key = "SpecialBuild\0".encode("utf-16-le")
    at = data.find(key)
    if at < 0:
        return None
    at += len(key)
    while data[at:at + 2] == b"\0\0":
        at += 2
    end = at
    while end + 1 < len(data) and data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le", "replace")


def library_faults(path, wanted):
    """What is wrong with the library at PATH for the names WANTED."""
    with open(path, "rb") as file:
        data = file.read()
    try:
        exports = read_library(data)
    except NotALibrary as fault:
        return [str(fault)]
    faults = []
    special = special_build(data)
    if special and STANDIN_MARK in special:
        faults.append("is this project's stand-in, not an engine (its version block says "
                      f"\"{special}\")")
    if exports is None:
        faults.append("has no export table: it exports nothing, and the programs import "
                      "their names from it")
    else:
        missing = [name for name in wanted if name not in set(exports)]
        if missing:
            faults.append("lacks what the programs import: " + " ".join(missing))
    return faults


def faults_of(args):
    faults = []
    wanted = {}
    for entry in args.imports:
        library, _, names = entry.partition("=")
        wanted[library] = [name for name in names.split(",") if name]
    for library in args.library:
        path = os.path.join(args.engine_dir, library)
        if not os.path.isfile(path):
            faults.append(f"holds no {library}: the programs need "
                          f"{' and '.join(args.library)} there")
            continue
        faults += [f"{library} {fault}" for fault in library_faults(path, wanted.get(library, []))]
    theirs = {name.lower() for name in args.front_end_file}
    if args.tree:
        theirs |= {name.lower() for name in tree_files(args.tree)}
    # The libraries take the stand-ins' place.
    theirs -= {name.lower() for name in args.library}
    for name in tree_files(args.engine_dir):
        if name.lower() in theirs:
            faults.append(f"holds {name}, which the front-ends install: the engine's files may "
                          "not replace theirs")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine-dir", required=True)
    parser.add_argument("--library", action="append", default=[])
    parser.add_argument("--imports", action="append", default=[])
    parser.add_argument("--tree")
    parser.add_argument("--front-end-file", action="append", default=[])
    args = parser.parse_args()
    if not os.path.isdir(args.engine_dir):
        sys.exit(f"VEK_ENGINE_DIR ({args.engine_dir}) is not a folder")
    faults = faults_of(args)
    for fault in faults:
        print(f"VEK_ENGINE_DIR ({args.engine_dir}) {fault}", file=sys.stderr)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
