#!/usr/bin/env python3
"""Writes the C++ sources of the EmbeddedResources table at build time.

Input: the list of source file names (embedded-files.txt, in table order), the folders to find them
in, and the public header that declares them. Output, in --out-dir:
  EmbeddedResourceNN.cpp  one per file: the bytes as an array and the size (compiled in parallel);
  EmbeddedResourcesIndex.cpp  namedResourceList, sourceFilenames and the two lookup functions.

Each file's bytes are written unchanged (a string literal of exactly the file's bytes; the compiler
adds one terminating zero that the size does not count). Only the standard library is used, so the
build needs nothing beyond python3.
"""

import argparse
import os
import re
import sys


def identifier_of(name):
    """Blanks and dots become "_", other characters that are not letters, digits or "_" are
    dropped, and a leading digit gets a "_" in front."""
    out = []
    for ch in name:
        if ch in " .":
            out.append("_")
        elif ch.isascii() and (ch.isalnum() or ch == "_"):
            out.append(ch)
    ident = "".join(out)
    if ident and ident[0].isdigit():
        ident = "_" + ident
    return ident


def name_hash(ident):
    """h = 31 * h + c over the identifier's bytes read as signed chars, in 32-bit unsigned."""
    h = 0
    for byte in ident.encode("utf-8"):
        c = byte - 256 if byte >= 128 else byte
        h = (31 * h + c) & 0xFFFFFFFF
    return h


def read_manifest(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")]


def find_file(name, folders):
    for folder in folders:
        candidate = os.path.join(folder, name)
        if os.path.isfile(candidate):
            return candidate
    return None


_PLAIN = set(range(0x20, 0x7F)) - {ord('"'), ord("\\"), ord("?")}


def literal_lines(data, width=120):
    """The bytes as adjacent string literals: printable characters as they are, the rest as
    three-digit octal escapes (which never absorb a following digit)."""
    line = []
    length = 0
    for byte in data:
        piece = chr(byte) if byte in _PLAIN else "\\%03o" % byte
        line.append(piece)
        length += len(piece)
        if length >= width:
            yield '"' + "".join(line) + '"'
            line, length = [], 0
    if line or not data:
        yield '"' + "".join(line) + '"'


def write_if_changed(path, text):
    if os.path.isfile(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


HEADER_NOTE = "// Generated at build time from resources/embedded-files.txt; do not edit.\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--header", required=True, help="include path of the public header")
    parser.add_argument("--header-file", required=True, help="the header itself, checked against the list")
    parser.add_argument("--search", action="append", default=[], help="folder holding embedded files")
    parser.add_argument("--out-dir", required=True)
    args = parser.parse_args()

    names = read_manifest(args.manifest)
    idents = [identifier_of(n) for n in names]
    if len(set(idents)) != len(idents):
        sys.exit("embed_resources: two files give the same identifier")
    hashes = [name_hash(i) for i in idents]
    if len(set(hashes)) != len(hashes) or 0 in hashes:
        sys.exit("embed_resources: identifier hashes collide")

    with open(args.header_file, encoding="utf-8") as f:
        header = f.read()
    declared = set(re.findall(r"extern const char (\w+)\[\];", header))
    if declared != set(idents):
        missing = sorted(set(idents) - declared)
        extra = sorted(declared - set(idents))
        sys.exit("embed_resources: header and list differ; undeclared %s, unlisted %s" % (missing, extra))
    count_match = re.search(r"namedResourceListSize = (\d+);", header)
    if not count_match or int(count_match.group(1)) != len(names):
        sys.exit("embed_resources: namedResourceListSize in the header is not %d" % len(names))

    os.makedirs(args.out_dir, exist_ok=True)
    sizes = []
    for index, (name, ident) in enumerate(zip(names, idents)):
        path = find_file(name, args.search)
        if path is None:
            sys.exit("embed_resources: cannot find %s in %s" % (name, ", ".join(args.search)))
        with open(path, "rb") as f:
            data = f.read()
        sizes.append(len(data))
        body = "\n".join("    " + l for l in literal_lines(data))
        text = (HEADER_NOTE
                + "// %s\n\n#include \"%s\"\n\nnamespace EmbeddedResources\n{\n" % (name, args.header)
                + "const char %s[] =\n%s;\n\n" % (ident, body)
                + "const int %sSize = %d;\n} // namespace EmbeddedResources\n" % (ident, len(data)))
        write_if_changed(os.path.join(args.out_dir, "EmbeddedResource%02d.cpp" % index), text)

    lines = [HEADER_NOTE, "#include \"%s\"\n\n" % args.header, "namespace EmbeddedResources\n{\n"]
    lines.append("const char* namedResourceList[] = {\n")
    lines += ["    \"%s\",\n" % i for i in idents]
    lines.append("};\n\nconst char* sourceFilenames[] = {\n")
    lines += ["    \"%s\",\n" % n for n in names]
    lines.append("};\n\n")
    lines.append("const char* getNamedResource (const char* resourceNameUTF8, int& numBytes)\n{\n")
    lines.append("    unsigned int hash = 0;\n\n")
    lines.append("    if (resourceNameUTF8 != nullptr)\n")
    lines.append("        while (*resourceNameUTF8 != 0)\n")
    lines.append("            hash = 31 * hash + (unsigned int) (signed char) *resourceNameUTF8++;\n\n")
    lines.append("    switch (hash)\n    {\n")
    for ident, h in zip(idents, hashes):
        lines.append("        case 0x%08x: numBytes = %sSize; return %s;\n" % (h, ident, ident))
    lines.append("        default: break;\n    }\n\n    numBytes = 0;\n    return nullptr;\n}\n\n")
    lines.append("const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)\n{\n")
    lines.append("    if (resourceNameUTF8 == nullptr)\n        return nullptr;\n\n")
    lines.append("    for (int i = 0; i < namedResourceListSize; ++i)\n")
    lines.append("        if (std::strcmp (namedResourceList[i], resourceNameUTF8) == 0)\n")
    lines.append("            return sourceFilenames[i];\n\n    return nullptr;\n}\n")
    lines.append("} // namespace EmbeddedResources\n")
    text = "".join(lines).replace('#include "%s"\n\n' % args.header,
                                  '#include "%s"\n\n#include <cstring>\n\n' % args.header, 1)
    write_if_changed(os.path.join(args.out_dir, "EmbeddedResourcesIndex.cpp"), text)


if __name__ == "__main__":
    main()
