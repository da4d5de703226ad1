#!/usr/bin/python3
"""Builds the installers that the payload reader tests read: one product in every encoding the
payload allows, and one damaged copy per corrupt-installer check. Written with the project's own
payload builder (tools/payload), which shares no code with the reader."""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "payload"))
import mkpayload  # noqa: E402

PRODUCT = dict(
    product="Fixture Product", company="Fixture Company", version="2.5.1",
    languages=["Deutsch", "English"],
    texts={0: ["Einrichtung", "Setup"], 29: ["Lese...", "Reading..."], 43: ["Fertig.", "Done."],
           50: ["eins\nzwei", "one\ntwo"]},
    options1=0x30400040 | 0x4, uninstall_subdir="uninst", uninstall_key="",
    uninstaller_icon={"size": 300},
    file_deletions=[{"path": "old\\*.tmp", "kind": 1, "value": "x", "flags": 2}],
    associations=[{"kind": 1, "extension": ".fxt", "progid": "Fixture.Doc", "command": "\"%InstallDir%\\f.exe\" \"%1\""}],
    shortcuts=[{"target": "%InstallDir%\\f.exe", "name": "Fixture", "desktop": 1}],
    uninstall_values=[{"name": "HelpLink", "type": 1, "value": "http://localhost/help"}],
    auto_close=[{"pattern": "FixtureWindow", "pattern2": "*Fixture", "display_name": "Fixture", "action": 1, "mode": 1}],
    files=[
        {"name": "readme.txt", "data": "Read me.\r\n", "date": [2024, 5, 17, 14, 3, 8]},
        {"name": "empty.dat", "data": b""},
        {"name": "|\u00dcbersicht.txt", "data": "non-ASCII name"},
        {"name": "data\\big.bin", "data": {"size": 70000}, "target": "data\\"},
        {"name": "app.exe", "data": {"size": 3000}, "version": "2.5.1.0", "flags": 1, "icon": "app.ico"},
    ],
)

ENCODINGS = {
    "xor_xz": {},
    "xor_stored": {"compress": False},
    "blowfish_xz": {"cipher": "blowfish"},
    "blowfish_stored": {"cipher": "blowfish", "compress": False},
    "small_blocks": {"block_size": 1000},       # records span blocks, blocks hold several records
    "per_record": {"block_size": "record"},
    "outside": {"archive_outside": 1},          # the archive follows the section in the file
    "image": {"options3": 0x20},                # the uninstaller is the stub without the payload
}

DAMAGE = ["magic", "version", "settings_length", "settings_beyond", "settings_hash", "settings_xz",
          "end_marker", "file_size", "sizes_beyond", "file_count_more", "file_count_less",
          "archive_beyond", "archive_hash", "block_hash", "record_hash", "straddle", "extra_block",
          "unconsumed", "stub", "truncate"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--stub", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    stub = open(args.stub, "rb").read()
    with open(os.path.join(args.out, "stub.exe"), "wb") as f:
        f.write(stub)
    for name, choice in ENCODINGS.items():
        desc = dict(PRODUCT, **choice)
        with open(os.path.join(args.out, name + ".exe"), "wb") as f:
            f.write(mkpayload.build_installer(stub, desc))
    for damage in DAMAGE:
        desc = dict(PRODUCT)
        if damage == "stub":
            desc["options2"] = 0x800 | 0x1
        with open(os.path.join(args.out, "damage_" + damage + ".exe"), "wb") as f:
            f.write(mkpayload.build_installer(stub, desc, damage=[damage]))
    open(os.path.join(args.out, "stamp"), "w").write("ok\n")


if __name__ == "__main__":
    main()
