#!/usr/bin/python3
"""Sums the bytes each archive member or object contributes to a linked executable, from the
GNU ld map file (-Wl,-Map). Prints the largest contributors."""
import collections
import re
import sys

sizes = collections.Counter()
pending = None
kept = False  # the map lists the discarded input sections first: count only the memory map
for line in open(sys.argv[1], errors="replace"):
    if line.startswith("Linker script and memory map"):
        kept = True
    if not kept:
        continue
    if line.startswith(" .") and len(line.split()) == 1:
        pending = line.strip()  # a long section name: address and size follow on the next line
        continue
    m = re.match(r"^ (\.\S+)?\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S+)", line)
    if m and (m.group(1) or pending):
        section = m.group(1) or pending
        if section.startswith((".text", ".data", ".rdata", ".bss", ".eh_frame", ".pdata", ".xdata")):
            sizes[m.group(3).split("/")[-1]] += int(m.group(2), 16)
    pending = None
count = int(sys.argv[2]) if len(sys.argv) > 2 else 20
for name, size in sizes.most_common(count):
    print("%10d  %s" % (size, name))
