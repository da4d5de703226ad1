#!/usr/bin/python3
"""Test tooling: makes a real installer by appending a ".setup" payload section to a stub exe.

    mkpayload.py --stub build/installer/setup.exe --product sample.json --out X.exe [--damage NAME]...
    mkpayload.py --list-damage

Python API (for end-to-end tests):
    build_installer(stub_bytes, desc, damage=(), base_dir=".") -> bytes of the new exe
    build_payload(desc, damage=(), base_dir=".") -> Payload (section bytes and its parts)
    append_section(exe_bytes, data, pad=True) -> (new exe bytes, file offset of the section)
    hash_bytes, xor_word, blowfish_block, blowfish_buffer, compact_prefix: the format primitives.

The description is a dict (or a JSON object). Every key is optional; unknown keys are refused so a
typo in a test fails loudly. Texts are Python strings written in the encoding their reader expects
(UTF-16LE, cp1252 or, for 8-bit path texts, ASCII or "|" + UTF-8); bytes are written as given.
A blob (file data, icons, sounds, pictures) is bytes, a str (its UTF-8 bytes), {"hex": "..."},
{"file": path relative to base_dir} or {"size": n} (n pseudo-random, incompressible bytes).

Payload choices:
  cipher "xor" (default: settings XORed with their hash word, blocks plain) or "blowfish"
         (settings and blocks enciphered; sets options3 bit 0x1000); key: 16 hex digits.
  compress true (default; blocks xz-compressed, options1 bit 0x20) or false (stored blocks).
  block_size: decoded bytes per archive block (default 1 MiB; small values make records span
         blocks) or "record" (one block per record). Length fields never straddle blocks.
  archive_outside 0 (archive inside the mapped section) or 1 (after it, to the end of the file).
  version_text: the engine version of the header (default "41.1.1").
  files: the file records in archive order (keys of FILE_DEFAULTS: "name" the 8-bit name,
         "data" a blob, "target" a UTF-16 target path such as "docs\\", type, flags, date as
         [year, month, day, hour, minute, second], version, icon, arguments, extra, ui_level).
Option words: options1, options2, options3 (numbers or "0x..." texts). The defaults are
  silent-friendly: no background window, no end notice, no question about an existing
  installation, always a log, no greeting; no uninstall support (options1 0x4) unless asked.
Settings (stream order): run_mode, taskbar_text, background_title, title_size, progress_align,
  display_time, all_users, uninstaller_date, company, product, description, bitness, shared_root,
  shared_dir, portable_shared_dir, start_menu, version, default_dir (default: the product name),
  product_registry, registry (a list of CSV lines or one text), reg_text, bitmap_size,
  stretch_mode, greeting_link, licences and readmes (lists of texts; bytes for RTF),
  uninstall_subdir, uninstaller_name, uninstall_key, install_dir_value, title, banner_color,
  side_frame, title_color, title_shadow, title_position, title_font, top_color, bottom_color,
  picture, picture_tpi, copyright_pos (then copyright_color, copyright_size, copyright_text,
  copyright_font), master_key, master_name, master_version (written with options1 0x10000),
  greeting_sound, desktop_folder, desktop_icon, the batches (BATCHES), os_mask, the addresses
  (ADDRESSES), warning_version, no_downgrade_below, password, must_uninstall_version, firewall,
  add_to_path_dir, extra_space, dialog_styles (eight indices), uninstaller_icon (written with
  options1 0x4), file_deletions, associations, shortcuts, root_shortcut_command,
  root_shortcut_name, taskbar_pin_target, taskbar_pin_name, uninstall_values, support_offer,
  product_icon, auto_close, languages (names; "English" is picked), texts ({number: text, or a
  list with one text per language}; merged over DEFAULT_TEXTS), text_count (default: 120 or more).
List records take the keys of their *_DEFAULTS table. Fields the reader checks for bounds are
written as given, so that tests can ask for out-of-range values.
The scrambling is obfuscation only: the XOR word and the Blowfish key travel in the same header.
"""
import argparse
import json
import lzma
import os
import random
import struct
import sys

MAGIC = 0xA4F23DE5
END_MARKER = 0xD3E82B97
HASH_SEED = 0x79E2BC9D
MAX_SETTINGS = 0x31FFFFF

BATCHES = ("batch_pre", "batch_post", "batch_exit", "batch_uninstall1", "batch_uninstall2",
           "batch_upgrade", "batch_reinstall")
ADDRESSES = ("launch_app", "launch_doc", "launch_file", "url_start", "url_install", "url_end_new",
             "url_end_upgrade", "url_end_downgrade", "url_end_reinstall", "url_uninstall",
             "url_greeting_link", "url_abort", "url_failure")

DEFAULTS = dict(
    cipher="xor", key="6b78706179313233", compress=True, block_size=1 << 20, archive_outside=0,
    version_text="41.1.1",
    options1=0x30400040, options2=0x800, options3=0,
    run_mode=0, taskbar_text="", background_title="", title_size=1.0, progress_align=27,
    display_time=0, all_users=0, uninstaller_date=None, company="", product="Test Product",
    description="", bitness=0, shared_root=0, shared_dir="", portable_shared_dir="", start_menu="",
    version="1.0", default_dir=None, product_registry="", registry=(), reg_text=b"",
    bitmap_size=0, stretch_mode=2, greeting_link="", licences=(), readmes=(),
    uninstall_subdir="", uninstaller_name="Uninstall.exe", uninstall_key="", install_dir_value="",
    title="", banner_color=0, side_frame=3, title_color=0xFFFEF7, title_shadow=1,
    title_position=0, title_font="Cambria Bold Italic, Times New Roman Bold Italic",
    top_color=-1, bottom_color=-1, picture=b"", picture_tpi=-1,
    copyright_pos=0, copyright_color=0xFEFCEC, copyright_size=1.0, copyright_text="",
    copyright_font="Calibri Bold Italic, Verdana Bold Italic, Arial Bold Italic",
    master_key="", master_name="", master_version="", greeting_sound=b"", desktop_folder="",
    desktop_icon=b"", os_mask=-1, warning_version="", no_downgrade_below="", password="",
    must_uninstall_version="", firewall=(), add_to_path_dir="", extra_space=0,
    dialog_styles=(1,) * 8, uninstaller_icon=b"", file_deletions=(), associations=(),
    shortcuts=(), root_shortcut_command="", root_shortcut_name="", taskbar_pin_target="",
    taskbar_pin_name="", uninstall_values=(), support_offer="", product_icon=b"", auto_close=(),
    languages=("English",), texts={}, text_count=None, files=())
DEFAULTS.update({k: "" for k in BATCHES + ADDRESSES})

_REQUIRED = object()  # a record key without a default
FILE_DEFAULTS = dict(name=_REQUIRED, data=b"", type=0, flags=0, attributes=-1, date=None, version="",
                     icon="", arguments="", target="", extra="", ui_level=0)
DELETION_DEFAULTS = dict(path=_REQUIRED, kind=0, value="", flags=0)
ASSOCIATION_DEFAULTS = dict(kind=0, extension="", progid="", description="", verbs="open",
                            verb_label="", command="", condition="", icon="")
SHORTCUT_DEFAULTS = dict(target="", name="", icon="", arguments="", working_dir="", desktop=0,
                         start_menu=0, startup=0, folder="", window_state=0, not_recorded=0)
UNINSTALL_VALUE_DEFAULTS = dict(name=_REQUIRED, type=1, value="")
AUTO_CLOSE_DEFAULTS = dict(pattern=_REQUIRED, pattern2="", display_name="", action=0, mode=0)

# Wording of the texts that a silent or automatic run can show; every other number is empty.
DEFAULT_TEXTS = {
    0: "<product> Setup", 20: "<product> Setup", 21: "Error",
    28: "Do you want to cancel the installation?", 29: "Reading installation data...",
    40: "The installation of <product> finished with errors. Open the log file %s?",
    41: "<product> Setup", 42: "<product> has been installed.", 43: "Installation complete.",
    48: "OK", 49: "Cancel", 53: "Do you want to remove <product>?", 55: "<product> Uninstall",
    98: "The installation was aborted.", 101: "The uninstallation was aborted.",
    111: "<product> Setup",
}

DAMAGE = {
    "magic": "wrong magic number",
    "version": 'engine version text "41.1.1.0"',
    "settings_length": "settings length 0",
    "settings_beyond": "settings length 0x31FFFFF, beyond the section",
    "settings_hash": "header settings hash off by one (the block is scrambled with that word)",
    "settings_xz": "stored settings that are not a valid xz stream",
    "end_marker": "wrong settings end marker",
    "file_size": "first size-table entry 0x40000001 (the record keeps its data)",
    "sizes_beyond": "file count 0x1000000: the size table runs past the section",
    "file_count_more": "header counts one file more than the archive holds (size 0)",
    "file_count_less": "header counts one file less than the archive holds",
    "archive_beyond": "payload and archive lengths 0x10000000 beyond the section",
    "archive_hash": "header archive hash off by one",
    "block_hash": "first block hash off by one (the archive hash matches)",
    "record_hash": "first record's data hash off by one (block and archive hashes match)",
    "straddle": "last record's length field split over two blocks",
    "extra_block": "a trailing block that no record needs",
    "unconsumed": "4 decoded bytes after the last record in its block",
    "stub": "one stub byte (header padding) changed after the stub hash was taken",
    "truncate": "the file ends 16 bytes before the payload's end",
    "trailing": "16 bytes after the section (a tail; with archive_outside 1 a length mismatch)",
}


def hash_bytes(data):
    """The format's 32-bit hash: seed + LE words + signed trailing bytes + length."""
    n = len(data)
    if n == 0:
        return HASH_SEED
    words = n // 4
    h = HASH_SEED + sum(struct.unpack_from("<%dI" % words, data)) + n
    h += sum(b - 256 if b > 127 else b for b in data[words * 4:])
    return h & 0xFFFFFFFF


def xor_word(data, word):
    pattern = (struct.pack("<I", word) * (len(data) // 4 + 1))[:len(data)]
    return bytes(a ^ b for a, b in zip(data, pattern))


def _blowfish_encryptor(key):
    import warnings
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # Blowfish is deprecated in cryptography; the format needs it.
        try:
            from cryptography.hazmat.decrepit.ciphers.algorithms import Blowfish
        except ImportError:
            from cryptography.hazmat.primitives.ciphers.algorithms import Blowfish
        from cryptography.hazmat.primitives.ciphers import Cipher, modes
        if len(key) != 8:
            raise ValueError("the Blowfish key is 8 bytes")
        # The installer's key schedule takes key words little-endian: reverse each group of four.
        standard = key[3::-1] + key[7:3:-1]
        return Cipher(Blowfish(standard), modes.ECB()).encryptor()


def blowfish_block(key, block):
    return _blowfish_encryptor(key).update(block)


def blowfish_buffer(data, key):
    """data, 0..7 filler bytes, the data's length as LE u32; a multiple of 8, enciphered (ECB)."""
    filler = (8 - (len(data) + 4) % 8) % 8
    return _blowfish_encryptor(key).update(data + bytes(filler) + struct.pack("<I", len(data)))


def compact_prefix(n):
    if not 0 <= n <= 0x40000000:
        raise ValueError("compact length %d out of range" % n)
    if n < 255:
        return bytes([n])
    if n <= 0xFFFF and n & 0xFF != 0xFF:  # 0xFF in the low byte would select the 32-bit form
        return b"\xff" + struct.pack("<H", n)
    return b"\xff\xff" + struct.pack("<I", n)


def _w(text):
    return text if isinstance(text, bytes) else text.encode("utf-16-le")


def _a(text):
    return text if isinstance(text, bytes) else text.encode("cp1252")


def _path8(text):
    if isinstance(text, bytes):
        return text
    return text.encode("ascii") if text.isascii() else b"|" + text.encode("utf-8")


def _lines(value):
    return value if isinstance(value, (str, bytes)) else "".join(line + "\r\n" for line in value)


class _Out:
    def __init__(self):
        self.b = bytearray()

    def pack(self, fmt, *values):
        self.b += struct.pack("<" + fmt, *values)

    def u8(self, v): self.pack("B", v & 0xFF)
    def u16(self, v): self.pack("H", v & 0xFFFF)
    def u32(self, v): self.pack("I", v & 0xFFFFFFFF)
    def f64(self, v): self.pack("d", v)
    def raw(self, v): self.b += v
    def c(self, v): self.b += compact_prefix(len(v)) + v
    def z(self, v): self.b += v + b"\0"
    def w(self, v): self.b += _w(v) + b"\0\0"

    def len_prefixed(self, fmt, v, limit):
        if len(v) > limit:
            raise ValueError("text of %d bytes does not fit its length prefix" % len(v))
        self.pack(fmt, len(v))
        self.b += v

    def l1(self, v): self.len_prefixed("B", v, 0xFF)
    def l2(self, v): self.len_prefixed("H", v, 0xFFFF)
    def l4(self, v): self.len_prefixed("I", v, 0x7FFFFFFF)

    def stamp(self, v):
        self.pack("6i", *(v or (0, 0, 0, 0, 0, 0)))


def _blob(value, base_dir):
    if isinstance(value, bytes):
        return value
    if isinstance(value, str):
        return value.encode("utf-8")
    if "hex" in value:
        return bytes.fromhex(value["hex"])
    if "file" in value:
        with open(os.path.join(base_dir, value["file"]), "rb") as f:
            return f.read()
    return random.Random(value["size"]).randbytes(value["size"])


def _fill(record, defaults, what):
    unknown = set(record) - set(defaults)
    if unknown:
        raise ValueError("unknown %s keys: %s" % (what, ", ".join(sorted(unknown))))
    filled = dict(defaults, **record)
    missing = [k for k, v in filled.items() if v is _REQUIRED]
    if missing:
        raise ValueError("%s needs: %s" % (what, ", ".join(missing)))
    return filled


def settle(desc, base_dir="."):
    """The description merged over the defaults, blobs loaded, the choice bits in the options."""
    d = _fill(desc, DEFAULTS, "description")
    for k in ("options1", "options2", "options3", "os_mask"):
        if isinstance(d[k], str):  # JSON has no hexadecimal numbers: "0x..." texts stand in
            d[k] = int(d[k], 0)
    if d["default_dir"] is None:
        d["default_dir"] = d["product"]
    for k in ("reg_text", "picture", "greeting_sound", "desktop_icon", "uninstaller_icon",
              "product_icon"):
        d[k] = _blob(d[k], base_dir)
    d["files"] = [_fill(f, FILE_DEFAULTS, "file") for f in d["files"]]
    for f in d["files"]:
        f["data"] = _blob(f["data"], base_dir)
    texts = dict(DEFAULT_TEXTS)
    texts.update({int(k): v for k, v in d["texts"].items()})
    d["texts"] = texts
    if d["text_count"] is None:
        d["text_count"] = max(120, max(texts) + 1)
    if d["cipher"] not in ("xor", "blowfish"):
        raise ValueError("cipher is xor or blowfish")
    d["options1"] = d["options1"] & ~0x20 | (0x20 if d["compress"] else 0)
    d["options3"] = d["options3"] & ~0x1000 | (0x1000 if d["cipher"] == "blowfish" else 0)
    d["key"] = bytes.fromhex(d["key"]) if d["cipher"] == "blowfish" else b""
    return d


def settings_stream(d):
    """The plain settings stream, field by field in the reader's order (d from settle())."""
    o = _Out()
    o.u32(d["options1"]), o.u32(d["options2"]), o.u8(d["run_mode"])
    o.c(_w(d["taskbar_text"])), o.c(_w(d["background_title"]))
    o.f64(d["title_size"]), o.u32(d["progress_align"])
    o.u16(d["display_time"]), o.u8(d["all_users"]), o.stamp(d["uninstaller_date"])
    for k in ("company", "product", "description"):
        o.c(_w(d[k]))
    o.u8(d["bitness"]), o.u8(d["shared_root"])
    for k in ("shared_dir", "portable_shared_dir", "start_menu"):
        o.c(_w(d[k]))
    o.c(_a(d["version"])), o.c(_w(d["default_dir"])), o.c(_w(d["product_registry"]))
    o.l4(_w(_lines(d["registry"]))), o.c(d["reg_text"])
    o.u32(d["bitmap_size"]), o.u32(d["stretch_mode"]), o.l2(_w(d["greeting_link"]))
    for k in ("licences", "readmes"):
        o.u32(len(d[k]))
        for text in d[k]:
            o.l4(_w(text))
    o.c(_w(d["uninstall_subdir"])), o.l1(_w(d["uninstaller_name"])), o.c(_w(d["uninstall_key"]))
    o.z(_path8(d["install_dir_value"])), o.c(_w(d["title"]))
    o.u32(d["banner_color"]), o.u8(d["side_frame"]), o.u32(d["title_color"])
    o.u8(d["title_shadow"]), o.u8(d["title_position"]), o.l2(_w(d["title_font"]))
    o.u32(d["top_color"]), o.u32(d["bottom_color"])
    o.u32(len(d["picture"]))
    if d["picture"]:
        o.raw(d["picture"]), o.u32(d["picture_tpi"])
    o.u8(d["copyright_pos"])
    if d["copyright_pos"]:
        o.u32(d["copyright_color"]), o.f64(d["copyright_size"])
        o.c(_w(d["copyright_text"])), o.c(_w(d["copyright_font"]))
    if d["options1"] & 0x10000:
        o.c(_w(d["master_key"])), o.c(_w(d["master_name"])), o.c(_a(d["master_version"]))
    o.c(d["greeting_sound"]), o.c(_w(d["desktop_folder"])), o.l4(d["desktop_icon"])
    for k in BATCHES:
        o.c(_a(_lines(d[k])))
    o.raw(bytes(20)), o.u32(d["os_mask"]), o.u8(d["archive_outside"])
    for k in ADDRESSES:
        o.c(_a(d[k]))
    o.z(_a(d["warning_version"])), o.l1(_a(d["no_downgrade_below"])), o.c(_a(d["password"]))
    o.c(_a(d["must_uninstall_version"])), o.c(_a(_lines(d["firewall"])))
    o.c(_w(d["add_to_path_dir"]))
    o.pack("q8i", d["extra_space"], *d["dialog_styles"])
    if d["options1"] & 0x4:
        o.l4(d["uninstaller_icon"])
    for r in (_fill(r, DELETION_DEFAULTS, "file deletion") for r in d["file_deletions"]):
        o.z(_path8(r["path"])), o.u8(r["kind"]), o.z(_a(r["value"])), o.u8(r["flags"])
    o.z(b"~~THE END~~")
    o.u32(len(d["associations"]))
    for r in (_fill(r, ASSOCIATION_DEFAULTS, "association") for r in d["associations"]):
        o.u32(r["kind"])
        for k in ("extension", "progid", "description", "verbs", "verb_label"):
            o.z(_a(r[k]))
        o.c(_w(r["command"])), o.w(r["condition"]), o.z(_path8(r["icon"]))
    o.u32(len(d["shortcuts"]))
    for r in (_fill(r, SHORTCUT_DEFAULTS, "shortcut") for r in d["shortcuts"]):
        for k in ("target", "name", "icon", "arguments", "working_dir"):
            o.c(_w(r[k]))
        o.u8(r["desktop"]), o.u8(r["start_menu"]), o.u8(r["startup"]), o.z(_path8(r["folder"]))
        o.u8(r["window_state"]), o.u8(r["not_recorded"])
    o.c(_w(d["root_shortcut_command"])), o.c(_w(d["root_shortcut_name"]))
    o.w(d["taskbar_pin_target"]), o.w(d["taskbar_pin_name"])
    o.u32(len(d["uninstall_values"]))
    for r in (_fill(r, UNINSTALL_VALUE_DEFAULTS, "uninstall value") for r in d["uninstall_values"]):
        o.z(_a(r["name"])), o.u8(r["type"]), o.c(_w(r["value"]))
    o.l2(_a(d["support_offer"])), o.l4(d["product_icon"])
    for r in (_fill(r, AUTO_CLOSE_DEFAULTS, "auto close") for r in d["auto_close"]):
        o.l2(_w(r["pattern"])), o.z(_a(r["pattern2"])), o.z(_a(r["display_name"]))
        o.u8(r["action"]), o.u8(r["mode"])
    o.l2(_w("~~THE~END~~"))
    languages = d["languages"]
    o.u8(len(languages)), o.u32(d["text_count"])
    for name in languages:
        o.w(name)
    for number in range(d["text_count"]):
        text = d["texts"].get(number, "")
        for i in range(len(languages)):
            o.w(text if isinstance(text, (str, bytes)) else text[i])
    o.u32(END_MARKER)
    return bytes(o.b)


def file_record(f, hash_delta=0):
    o = _Out()
    o.z(_path8(f["name"])), o.u32(f["type"]), o.u32(f["flags"]), o.u32(f["attributes"])
    o.stamp(f["date"]), o.z(f["version"].encode("utf-8"))  # shortcut and font names are UTF-8
    if f["flags"] & 0x3:
        o.w(f["icon"])
    o.z(_a(f["arguments"])), o.w(f["target"]), o.z(_a(f["extra"]))
    if f["type"] == 11:
        o.u32(f["ui_level"])
    o.raw(f["data"]), o.u32(hash_bytes(f["data"]) + hash_delta)
    return bytes(o.b)


def _cuts(total, field_starts, block_size):
    """Block boundaries in the decoded stream; none falls inside a 4-byte length field."""
    if block_size == "record":
        return field_starts[1:]
    if int(block_size) < 1:
        raise ValueError("block_size must be at least 1")
    cuts, pos = [], 0
    while pos + block_size < total:
        cut = pos + block_size
        for s in field_starts:
            if s < cut < s + 4:
                cut = s if s > pos else s + 4
        cuts.append(cut)
        pos = cut
    return [c for c in cuts if c < total]


class Payload:
    """The section bytes and the parts that tests may want to look at."""


def build_payload(desc, damage=(), base_dir="."):
    damage = set(damage)
    unknown = damage - set(DAMAGE)
    if unknown:
        raise ValueError("unknown damage: " + ", ".join(sorted(unknown)))
    d = settle(desc, base_dir)
    p = Payload()
    p.desc, p.key = d, d["key"]
    p.settings = settings_stream(d)
    if "end_marker" in damage:
        p.settings = p.settings[:-4] + struct.pack("<I", END_MARKER ^ 1)
    settings_hash = hash_bytes(p.settings) + (1 if "settings_hash" in damage else 0)
    stored = lzma.compress(p.settings, format=lzma.FORMAT_XZ)
    if "settings_xz" in damage:
        stored = stored[:12] + bytes(b ^ 0x5A for b in stored[12:])
    if p.key:
        stored = blowfish_buffer(stored, p.key)
    else:  # the reader unscrambles with the header's word, so a wrong word still decodes
        stored = xor_word(stored, settings_hash & 0xFFFFFFFF)

    records = [file_record(f, 1 if i == 0 and "record_hash" in damage else 0)
               for i, f in enumerate(d["files"])]
    starts, pos = [], 0
    for r in records:
        starts.append(pos)
        pos += 4 + len(r)
    p.decoded = b"".join(struct.pack("<i", len(r)) + r for r in records)
    cuts = _cuts(len(p.decoded), starts, d["block_size"])
    if "straddle" in damage and starts:
        cuts = sorted(set(c for c in cuts if not starts[-1] <= c <= starts[-1] + 4)
                      | {starts[-1] + 2})
    edges = [0] + [c for c in cuts if c > 0] + [len(p.decoded)]
    p.chunks = [p.decoded[a:b] for a, b in zip(edges, edges[1:]) if b > a]
    if "unconsumed" in damage:
        p.chunks[-1:] = [(p.chunks[-1] if p.chunks else b"") + bytes(4)]
    if "extra_block" in damage:
        p.chunks.append(bytes(4))
    blocks = []
    for i, chunk in enumerate(p.chunks):
        body = lzma.compress(chunk, format=lzma.FORMAT_XZ) if d["compress"] else chunk
        if p.key:
            body = blowfish_buffer(body, p.key)
        delta = 1 if i == 0 and "block_hash" in damage else 0
        blocks.append(struct.pack("<iI", len(body), (hash_bytes(body) + delta) & 0xFFFFFFFF) + body)
    p.archive = b"".join(blocks)

    sizes = [len(f["data"]) for f in d["files"]]
    if "file_count_more" in damage:
        sizes.append(0)
    if "file_count_less" in damage:
        sizes = sizes[:-1]
    if "file_size" in damage and sizes:
        sizes[0] = 0x40000001
    count = 0x1000000 if "sizes_beyond" in damage else len(sizes)
    table = b"" if "sizes_beyond" in damage else struct.pack("<%di" % len(sizes), *sizes)
    version = "41.1.1.0" if "version" in damage else d["version_text"]
    head = struct.pack("<I", MAGIC ^ (1 if "magic" in damage else 0)) + version.encode() + b"\0"
    p.stub_hash_at = len(head) + 12
    fixed_len = len(head) + 32 + len(table) + len(p.key)
    p.header_length = fixed_len + len(stored)  # the archive's offset in the section
    archive_len = 0x10000000 if "archive_beyond" in damage else len(p.archive)
    settings_len = {"settings_length": 0, "settings_beyond": MAX_SETTINGS}
    settings_len = next((v for k, v in settings_len.items() if k in damage), len(stored))
    archive_hash = (hash_bytes(p.archive) + (1 if "archive_hash" in damage else 0)) & 0xFFFFFFFF
    head += struct.pack("<IIIIiiiI", d["options3"], settings_len, settings_hash & 0xFFFFFFFF, 0,
                        p.header_length + archive_len, count, archive_len, archive_hash)
    p.section = head + table + p.key + stored + p.archive
    return p


def _align(n, a):
    return (n + a - 1) // a * a


def append_section(exe, data, pad=True, name=b".setup"):
    """Appends data as the last section. pad: raw size aligned to the section alignment (the
    uninstaller's size arithmetic stays exact); else the raw data is data exactly, to the end."""
    exe = bytearray(exe)
    e = struct.unpack_from("<I", exe, 0x3C)[0]
    if exe[:2] != b"MZ" or exe[e:e + 4] != b"PE\0\0":
        raise ValueError("not a PE executable")
    count, = struct.unpack_from("<H", exe, e + 6)
    optional_size, = struct.unpack_from("<H", exe, e + 20)
    section_align, file_align = struct.unpack_from("<II", exe, e + 56)
    image_size, headers_size = struct.unpack_from("<II", exe, e + 80)
    table = e + 24 + optional_size
    rows = [struct.unpack_from("<8sIIII", exe, table + 40 * i) for i in range(count)]
    if any(r[0].rstrip(b"\0") == name for r in rows):
        raise ValueError("the stub already has a %s section" % name.decode())
    row = table + 40 * count
    first_raw = min([r[4] for r in rows if r[4]] + [headers_size])
    if row + 40 > min(headers_size, first_raw) or any(exe[row:row + 40]):
        raise ValueError("no free room for one more section row")
    address = _align(max([image_size] + [r[2] + max(r[1], r[3]) for r in rows]), section_align)
    raw = _align(len(exe), file_align)
    raw_size = _align(len(data), max(section_align, file_align)) if pad else len(data)
    exe += bytes(raw - len(exe)) + data + bytes(raw_size - len(data))
    struct.pack_into("<8sIIIIIIHHI", exe, row, name, raw_size, address, raw_size, raw, 0, 0, 0, 0,
                     0x40000040)  # initialised data, readable
    struct.pack_into("<H", exe, e + 6, count + 1)
    initialised, = struct.unpack_from("<I", exe, e + 32)
    struct.pack_into("<I", exe, e + 32, (initialised + raw_size) & 0xFFFFFFFF)
    struct.pack_into("<I", exe, e + 80, _align(address + raw_size, section_align))
    return exe, raw


def build_installer(stub, desc, damage=(), base_dir="."):
    p = build_payload(desc, damage, base_dir)
    outside = p.desc["archive_outside"]
    exe, raw = append_section(stub, p.section, pad=not outside)
    e = struct.unpack_from("<I", exe, 0x3C)[0]
    struct.pack_into("<I", exe, raw + p.stub_hash_at, hash_bytes(bytes(exe[e + 92:raw])))
    if "stub" in damage:
        headers_size, = struct.unpack_from("<I", exe, e + 84)
        exe[headers_size - 1] ^= 0x01
    if "trailing" in damage:
        exe += b"TRAILING BYTES.."
    if "truncate" in damage:
        del exe[raw + len(p.section) - 16:]
    return bytes(exe)


def main(argv=None):
    ap = argparse.ArgumentParser(description="Append a .setup payload to an installer stub.")
    ap.add_argument("--stub", help="the installer executable to extend")
    ap.add_argument("--product", help="product description (JSON)")
    ap.add_argument("--out", help="the installer to write")
    ap.add_argument("--damage", action="append", default=[], choices=sorted(DAMAGE),
                    metavar="NAME", help="damage the payload (repeatable; see --list-damage)")
    ap.add_argument("--list-damage", action="store_true", help="list the damage names")
    args = ap.parse_args(argv)
    if args.list_damage:
        for name, what in DAMAGE.items():
            print("%-16s %s" % (name, what))
        return 0
    if not (args.stub and args.product and args.out):
        ap.error("--stub, --product and --out are required")
    with open(args.product, encoding="utf-8") as f:
        desc = json.load(f)
    with open(args.stub, "rb") as f:
        stub = f.read()
    exe = build_installer(stub, desc, args.damage, os.path.dirname(os.path.abspath(args.product)))
    with open(args.out, "wb") as f:
        f.write(exe)
    return 0


if __name__ == "__main__":
    sys.exit(main())
