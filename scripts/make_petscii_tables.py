#!/usr/bin/env python3
"""Writes src/convert/PetsciiUnicodeTables.cpp from the two published maps in
data/petscii-unicode/ (PETSCII code, tab, Unicode code point, tab, # name)."""
import pathlib

root = pathlib.Path(__file__).resolve().parent.parent
maps = {"kUpperGraphics": "C64IPRI.TXT", "kLowerUpper": "C64IALT.TXT"}


def read_map(name):
    table = [0] * 256
    for line in (root / "data" / "petscii-unicode" / name).read_text().splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        code, point = line.split("\t")[:2]
        table[int(code, 16)] = int(point, 16)
    # The machine prints 255 as screen code 94, the character of 126 and 222 (pi in the upper
    # case set, the checkerboard in the other); the maps give it the quadrant of 191, as if it
    # followed 224-254.
    table[0xFF] = table[0x7E]
    return table


out = ["// Written by scripts/make_petscii_tables.py from data/petscii-unicode/; do not edit.",
       '#include "convert/PetsciiUnicodeTables.h"', "", "// clang-format off"]
for symbol, name in maps.items():
    table = read_map(name)
    out.append(f"// {name}: 0 where the code prints nothing.")
    out.append(f"const char32_t {symbol}[256] = {{")
    for row in range(0, 256, 8):
        out.append("    " + ", ".join(f"0x{point:05X}" for point in table[row:row + 8]) + ",")
    out.append("};")
    out.append("")
out.append("// clang-format on")
(root / "src" / "convert" / "PetsciiUnicodeTables.cpp").write_text("\n".join(out) + "\n")
