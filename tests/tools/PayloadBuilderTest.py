"""Self-test of tools/payload/mkpayload.py: its output is read back here with an independent
minimal PE parse and payload reader, written from the format, not from the builder."""
import io
import lzma
import os
import struct
import sys
import tempfile
import unittest
import warnings
from contextlib import redirect_stdout
from types import SimpleNamespace

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, "tools", "payload"))
import mkpayload as mk  # noqa: E402

try:
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        from cryptography.hazmat.primitives.ciphers import Cipher, modes
        try:
            from cryptography.hazmat.decrepit.ciphers.algorithms import Blowfish
        except ImportError:
            from cryptography.hazmat.primitives.ciphers.algorithms import Blowfish
    HAVE_BLOWFISH = True
except ImportError:
    HAVE_BLOWFISH = False

SEED = 0x79E2BC9D
MAGIC = 0xA4F23DE5


def make_stub(rows=4, headers_size=0x400):
    """A minimal PE32 image: e_lfanew 0x80, sections at 0x1000 steps, sizes aligned."""
    exe = bytearray(headers_size)
    exe[:2] = b"MZ"
    struct.pack_into("<I", exe, 0x3C, 0x80)
    struct.pack_into("<4sHHIIIHH", exe, 0x80, b"PE\0\0", 0x14C, rows, 0, 0, 0, 0xE0, 0x102)
    opt = 0x98
    struct.pack_into("<HBBIII", exe, opt, 0x10B, 2, 30, 0x200, 0x200 * (rows - 2), 0x800)
    struct.pack_into("<II", exe, opt + 32, 0x1000, 0x200)
    struct.pack_into("<II", exe, opt + 56, 0x1000 * (rows + 1), headers_size)
    struct.pack_into("<HH", exe, opt + 68, 2, 0)
    struct.pack_into("<I", exe, opt + 92, 16)
    for i in range(rows):
        bss = i == rows - 1
        raw = 0 if bss else len(exe)
        struct.pack_into("<8sIIIIIIHHI", exe, 0x178 + 40 * i, b".s%d" % i, 0x100,
                         0x1000 * (i + 1), 0 if bss else 0x200, raw, 0, 0, 0, 0, 0xC0000040)
        if not bss:
            exe += bytes([0x41 + i]) * 0x200
    return bytes(exe)


def parse_pe(exe):
    e, = struct.unpack_from("<I", exe, 0x3C)
    count, = struct.unpack_from("<H", exe, e + 6)
    opt_size, = struct.unpack_from("<H", exe, e + 20)
    table = e + 24 + opt_size
    rows = []
    for i in range(count):
        name, vsize, va, raw_size, raw, *_, flags = struct.unpack_from("<8sIIIIIIHHI", exe,
                                                                       table + 40 * i)
        rows.append(SimpleNamespace(name=name, vsize=vsize, va=va, raw_size=raw_size, raw=raw,
                                    flags=flags))
    return SimpleNamespace(
        e=e, count=count, table=table, rows=rows,
        initialised=struct.unpack_from("<I", exe, e + 32)[0],
        section_align=struct.unpack_from("<I", exe, e + 56)[0],
        file_align=struct.unpack_from("<I", exe, e + 60)[0],
        image_size=struct.unpack_from("<I", exe, e + 80)[0])


def uninstaller_image(exe):
    """The running installer's copy of itself without the payload (the in-memory image)."""
    pe = parse_pe(exe)
    index = next(i for i, r in enumerate(pe.rows) if r.name == b".setup\0\0")
    row = pe.rows[index]
    img = bytearray(exe[:row.raw])
    img += exe[row.raw + row.raw_size:]
    struct.pack_into("<H", img, pe.e + 6, pe.count - 1)
    struct.pack_into("<I", img, pe.e + 32, pe.initialised - row.raw_size)
    struct.pack_into("<I", img, pe.e + 80, pe.image_size - row.raw_size)
    for i in range(index, pe.count + 1):
        at = pe.table + 40 * i
        img[at:at + 40] = img[at + 40:at + 80]
        if i < pe.count - 1:
            struct.pack_into("<I", img, at + 20, struct.unpack_from("<I", img, at + 20)[0]
                             - row.raw_size)
    return bytes(img)


def bf_decrypt_buffer(key, data):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        std = key[3::-1] + key[7:3:-1]
        plain = Cipher(Blowfish(std), modes.ECB()).decryptor().update(data)
    n = len(data)
    length, = struct.unpack_from("<i", plain, n - 4)
    assert n % 8 == 0 and n >= 8 and 0 <= length and n - 12 <= length <= n - 4, (n, length)
    return plain[:length]


class Cursor:
    def __init__(self, data, pos=0):
        self.d, self.p = data, pos

    def take(self, n):
        out = self.d[self.p:self.p + n]
        assert len(out) == n, "read past the end"
        self.p += n
        return out

    def u8(self): return self.take(1)[0]
    def u32(self): return struct.unpack("<I", self.take(4))[0]
    def i32(self): return struct.unpack("<i", self.take(4))[0]

    def z(self):
        end = self.d.index(b"\0", self.p)
        out, self.p = self.d[self.p:end], end + 1
        return out

    def w(self):
        end = self.p
        while self.d[end:end + 2] != b"\0\0":
            end += 2
        out, self.p = self.d[self.p:end].decode("utf-16-le"), end + 2
        return out

    def c(self):
        n = self.u8()
        if n == 0xFF:
            b1 = self.u8()
            n = self.u32() if b1 == 0xFF else b1 + 256 * self.u8()
        return self.take(n)


def read_installer(exe):
    """Everything the installer reads, read leniently so that damaged payloads can be inspected."""
    v = SimpleNamespace(exe=exe, pe=parse_pe(exe))
    row = v.pe.rows[-1]
    v.row = row
    v.section = exe[row.raw:row.raw + row.raw_size]
    c = Cursor(v.section)
    v.magic = c.u32()
    v.version = c.z().decode()
    (v.options3, v.settings_len, v.settings_hash, v.stub_hash, v.payload_len, v.count,
     v.archive_len, v.archive_hash) = struct.unpack("<IIIIiiiI", c.take(32))
    v.sizes = [c.i32() for _ in range(v.count)] if 4 * v.count < len(v.section) else None
    v.key = c.take(8) if v.options3 & 0x1000 else b""
    v.header_length = c.p + v.settings_len
    stored = v.section[c.p:v.header_length]
    try:
        packed = bf_decrypt_buffer(v.key, stored) if v.key else mk.xor_word(stored,
                                                                            v.settings_hash)
        v.settings = lzma.decompress(packed)
    except (lzma.LZMAError, AssertionError):
        v.settings = None
    start = row.raw + v.header_length
    v.archive = exe[start:start + v.archive_len]
    v.chunks, v.block_hash_ok = [], []
    pos = 0
    options1 = struct.unpack_from("<I", v.settings)[0] if v.settings else 0
    while 8 <= len(v.archive) - pos:
        length, block_hash = struct.unpack_from("<iI", v.archive, pos)
        if not 1 <= length <= len(v.archive) - pos - 8:
            break  # a reader stops here with a numbered error
        body = v.archive[pos + 8:pos + 8 + length]
        v.block_hash_ok.append(mk.hash_bytes(body) == block_hash)
        try:
            if v.key:
                body = bf_decrypt_buffer(v.key, body)
            if options1 & 0x20:
                body = lzma.decompress(body)
        except (lzma.LZMAError, AssertionError):
            break
        v.chunks.append(body)
        pos += 8 + length
    return v


def read_records(v, count=None):
    """The file records, as a chunk queue yields them; a length field must lie in one chunk."""
    stream = b"".join(v.chunks)
    ends, total = set(), 0
    for chunk in v.chunks:
        total += len(chunk)
        ends.add(total)
    records, pos = [], 0
    v.straddles = False
    for i in range(v.count if count is None else count):
        v.straddles |= any(pos < b < pos + 4 for b in ends)
        n, = struct.unpack_from("<i", stream, pos)
        c = Cursor(stream[pos + 4:pos + 4 + n])
        r = SimpleNamespace(name=c.z(), type=c.u32(), flags=c.u32(), attributes=c.i32(),
                            date=struct.unpack("<6i", c.take(24)), version=c.z())
        r.icon = c.w() if r.flags & 3 else None
        r.arguments, r.target, r.extra = c.z(), c.w(), c.z()
        r.ui_level = c.u32() if r.type == 11 else None
        r.data = c.take(v.sizes[i])
        r.hash_ok = c.u32() == mk.hash_bytes(r.data)
        assert c.p == n, "record length does not match its fields"
        records.append(r)
        pos += 4 + n
    v.left_over = len(stream) - pos
    return records


FILES = [
    {"name": "readme.txt", "data": "hello\r\n", "date": [2024, 5, 1, 12, 0, 0]},
    {"name": "empty.dat"},
    {"name": "Grüße.txt", "target": "sub\\", "data": "ü"},
    {"name": "app.exe", "flags": 3, "icon": "app.ico", "version": "Appé", "data": {"size": 5000}},
    {"name": "setup.msi", "type": 11, "ui_level": 5, "data": b"\x00\x01"},
]


class PrimitivesTest(unittest.TestCase):
    def test_hash_known_answers(self):
        rows = [  # (bytes, expected hash)
            (b"", SEED),                              # the seed alone
            (b"\xff", SEED),                          # -1 as a signed byte, +1 for the length
            (b"abc", SEED + 297),                     # 97 + 98 + 99 + 3
            (b"\x01\0\0\0", SEED + 1 + 4),            # one whole word
            (b"\x01\0\0\0\x80", SEED + 1 - 128 + 5),  # a word, then a negative byte
            (b"\xff" * 8, (SEED + 2 * 0xFFFFFFFF + 8) & 0xFFFFFFFF),  # wraps at 32 bits
        ]
        for data, expected in rows:
            with self.subTest(data=data):
                self.assertEqual(mk.hash_bytes(data), expected)

    def test_compact_prefix_forms(self):
        rows = [  # (length, prefix bytes)
            (0, "00"), (5, "05"), (254, "fe"),
            (255, "ffffff000000"),    # low byte 0xFF cannot use the 16-bit form
            (256, "ff0001"), (0x1234, "ff3412"),
            (0x1FF, "ffffff010000"), (0xFFFF, "ffffffff0000"),
            (0x10000, "ffff00000100"), (0x40000000, "ffff00000040"),
        ]
        for n, prefix in rows:
            with self.subTest(n=n):
                self.assertEqual(mk.compact_prefix(n).hex(), prefix)
        for n in (-1, 0x40000001):
            with self.subTest(n=n), self.assertRaises(ValueError):
                mk.compact_prefix(n)

    def test_xor_word(self):
        self.assertEqual(mk.xor_word(bytes(5), 0x11223344).hex(), "4433221144")
        data = bytes(range(11))
        self.assertEqual(mk.xor_word(mk.xor_word(data, 0xDEADBEEF), 0xDEADBEEF), data)

    @unittest.skipUnless(HAVE_BLOWFISH, "python3-cryptography is not installed")
    def test_blowfish_known_answers_in_payload_key_order(self):
        rows = [  # (payload key bytes, plain block, cipher block)
            ("0000000000000000", "0000000000000000", "4ef997456198dd78"),
            ("67452301efcdab89", "1111111111111111", "61f9c3802281b096"),  # 0123456789ABCDEF
        ]
        for key, plain, cipher in rows:
            with self.subTest(key=key):
                out = mk.blowfish_block(bytes.fromhex(key), bytes.fromhex(plain))
                self.assertEqual(out.hex(), cipher)

    @unittest.skipUnless(HAVE_BLOWFISH, "python3-cryptography is not installed")
    def test_blowfish_buffer_carries_its_length(self):
        key = bytes.fromhex("0102030405060708")
        for n in range(0, 20):
            with self.subTest(n=n):
                data = bytes(range(n))
                self.assertEqual(bf_decrypt_buffer(key, mk.blowfish_buffer(data, key)), data)


class SectionTest(unittest.TestCase):
    def test_section_row_and_image_sizes(self):
        stub = make_stub()
        exe = mk.build_installer(stub, {"files": FILES})
        old, new = parse_pe(stub), parse_pe(exe)
        self.assertEqual(new.count, old.count + 1)
        row = new.rows[-1]
        self.assertEqual((row.name, row.flags), (b".setup\0\0", 0x40000040))
        self.assertEqual(row.raw, len(stub))
        self.assertEqual(row.va, 0x1000 * (old.count + 1))
        self.assertEqual(row.raw_size % 0x1000, 0)
        self.assertEqual(new.image_size, row.va + row.raw_size)
        self.assertEqual(new.initialised, old.initialised + row.raw_size)
        self.assertEqual(len(exe), row.raw + row.raw_size)

    def test_uninstaller_image_gives_back_the_stub(self):
        stub = make_stub(rows=6)
        for outside in (0, 1):
            with self.subTest(archive_outside=outside):
                exe = mk.build_installer(stub, {"files": FILES, "archive_outside": outside})
                image = bytearray(uninstaller_image(exe))
                if outside:  # the raw data runs to the end of the file, so it is not aligned
                    e = parse_pe(stub).e
                    self.assertGreater(struct.unpack_from("<I", image, e + 80)[0],
                                       parse_pe(stub).image_size)
                    image[e + 80:e + 84] = stub[e + 80:e + 84]
                self.assertEqual(bytes(image), stub)

    def test_unfit_stubs_are_refused(self):
        full = bytearray(make_stub())
        full[0x178 + 40 * 4] = 1  # the bytes after the table are in use
        for stub in (bytes(full), make_stub(headers_size=0x178 + 40 * 4 + 20),
                     mk.build_installer(make_stub(), {})):
            with self.assertRaises(ValueError):
                mk.build_installer(stub, {})


class PayloadTest(unittest.TestCase):
    configs = [  # (description keys, what the row shows)
        ({}, "xz blocks, XOR settings, one block"),
        ({"compress": False, "block_size": 7}, "stored blocks; records span blocks"),
        ({"cipher": "blowfish", "block_size": "record"}, "Blowfish over xz, a block per record"),
        ({"cipher": "blowfish", "compress": False, "block_size": 1}, "Blowfish, tiny blocks"),
        ({"archive_outside": 1, "block_size": 100}, "archive after the mapped section"),
    ]

    def check_header(self, v, desc):
        self.assertEqual((v.magic, v.version), (MAGIC, "41.1.1"))
        self.assertIsNotNone(v.settings)
        self.assertEqual(v.settings_hash, mk.hash_bytes(v.settings))
        self.assertEqual(v.archive_len, len(v.archive))
        self.assertEqual(v.archive_hash, mk.hash_bytes(v.archive))
        self.assertEqual(v.payload_len, v.header_length + v.archive_len)
        self.assertEqual(v.stub_hash, mk.hash_bytes(v.exe[v.pe.e + 92:v.row.raw]))
        self.assertEqual(v.count, len(desc.get("files", ())))
        self.assertTrue(all(v.block_hash_ok))
        self.assertEqual(struct.unpack_from("<I", v.settings, len(v.settings) - 4)[0], 0xD3E82B97)

    def test_round_trip_over_every_encoding(self):
        for extra, what in self.configs:
            if "cipher" in extra and not HAVE_BLOWFISH:
                continue
            with self.subTest(what):
                desc = dict(extra, files=FILES)
                v = read_installer(mk.build_installer(make_stub(), desc))
                self.check_header(v, desc)
                options1, = struct.unpack_from("<I", v.settings)
                self.assertEqual(bool(options1 & 0x20), extra.get("compress", True))
                self.assertEqual(bool(v.options3 & 0x1000), "cipher" in extra)
                if extra.get("archive_outside"):
                    self.assertEqual(len(v.exe), v.row.raw + v.header_length + v.archive_len)
                records = read_records(v)
                self.assertFalse(v.straddles)
                self.assertEqual(v.left_over, 0)
                if extra.get("block_size") == "record":
                    self.assertEqual(len(v.chunks), len(FILES))
                if extra.get("block_size") == 7:
                    self.assertGreater(len(v.chunks), len(FILES))
                self.assertEqual(v.sizes, [len(r.data) for r in records])
                self.assertTrue(all(r.hash_ok for r in records))
                self.assertEqual([r.name for r in records],
                                 [b"readme.txt", b"empty.dat", "|Grüße.txt".encode(), b"app.exe",
                                  b"setup.msi"])
                self.assertEqual(records[0].date, (2024, 5, 1, 12, 0, 0))
                self.assertEqual(records[0].attributes, -1)
                self.assertEqual((records[1].data, records[2].target), (b"", "sub\\"))
                self.assertEqual(records[2].data, "ü".encode())
                self.assertEqual((records[3].icon, records[3].version), ("app.ico",
                                                                          "Appé".encode()))
                self.assertEqual(len(records[3].data), 5000)
                self.assertEqual((records[4].ui_level, records[4].icon), (5, None))

    def test_empty_archive(self):
        v = read_installer(mk.build_installer(make_stub(), {}))
        self.assertEqual((v.count, v.archive_len, v.archive_hash), (0, 0, SEED))

    def test_settings_head_and_language_table(self):
        desc = {"product": "Ünï", "version": "2.5", "run_mode": 1, "display_time": 1234,
                "languages": ["Deutsch", "English"], "texts": {"5": ["fünf", "five"], "7": "x"},
                "text_count": 9, "options1": "0x20000000"}
        v = read_installer(mk.build_installer(make_stub(), desc))
        c = Cursor(v.settings)
        self.assertEqual((c.u32(), c.u32(), c.u8()), (0x20000020, 0x800, 1))  # xz bit added
        self.assertEqual((c.c(), c.c()), (b"", b""))  # taskbar text, background title
        c.take(8 + 4)
        self.assertEqual(struct.unpack("<H", c.take(2))[0], 1234)
        c.take(1 + 24)
        self.assertEqual([c.c() for _ in range(3)], [b"", "Ünï".encode("utf-16-le"), b""])
        c.take(2)
        self.assertEqual([c.c() for _ in range(3)], [b""] * 3)
        self.assertEqual(c.c(), b"2.5")
        self.assertEqual(c.c(), "Ünï".encode("utf-16-le"))  # default folder: the product name
        tail = Cursor(v.settings, v.settings.index(b"\x16\0" + "~~THE~END~~".encode("utf-16-le"))
                      + 24)
        self.assertEqual((tail.u8(), tail.i32()), (2, 9))
        self.assertEqual([tail.w(), tail.w()], ["Deutsch", "English"])
        texts = [[tail.w(), tail.w()] for _ in range(9)]
        self.assertEqual(texts[5], ["fünf", "five"])
        self.assertEqual(texts[7], ["x", "x"])
        self.assertEqual(texts[0], ["<product> Setup"] * 2)
        self.assertEqual(tail.u32(), 0xD3E82B97)
        self.assertEqual(tail.p, len(v.settings))

    def test_list_and_optional_fields_in_their_forms(self):
        u = lambda text: text.encode("utf-16-le")  # noqa: E731
        rows = [  # (description keys, bytes that must appear in the settings stream)
            ({"file_deletions": [{"path": "%InstallDir%\\*.tmp", "kind": 2, "value": "v",
                                  "flags": 1}]},
             b"%InstallDir%\\*.tmp\0\x02v\0\x01~~THE END~~\0"),
            ({"associations": [{"kind": 1, "extension": ".smp", "progid": "Smp.File",
                                "command": "x %1", "condition": "English", "icon": "é.ico"}]},
             b"\x01\0\0\0.smp\0Smp.File\0\0open\0\0\x08" + u("x %1") + u("English\0")
             + "|é.ico\0".encode()),
            ({"shortcuts": [{"target": "%InstallDir%\\a.exe", "name": "A", "desktop": 1,
                             "folder": "Tools", "window_state": 2}]},
             b"\x01\0\0\0\x24" + u("%InstallDir%\\a.exe") + b"\x02" + u("A")
             + b"\0\0\0\x01\0\0Tools\0\x02\0"),
            ({"uninstall_values": [{"name": "HelpLink", "type": 2, "value": "h"}]},
             b"\x01\0\0\0HelpLink\0\x02\x02" + u("h")),
            ({"auto_close": [{"pattern": "W*", "pattern2": "T", "display_name": "App",
                              "action": 1, "mode": 3}]},
             b"\x04\0" + u("W*") + b"T\0App\0\x01\x03\x16\0" + u("~~THE~END~~")),
            ({"copyright_pos": 4, "copyright_text": "(c)", "copyright_size": 2.0},
             b"\x04\xec\xfc\xfe\0" + struct.pack("<d", 2.0) + b"\x06" + u("(c)")),
            ({"options1": 0x10000, "master_key": "M", "master_version": "3.0"},
             b"\x02" + u("M") + b"\x00\x033.0"),
            ({"options1": 0x4, "uninstaller_icon": {"hex": "0000010001"}},
             b"\x05\0\0\0\0\0\x01\0\x01~~THE END~~\0"),
            ({"picture": b"BMxx", "picture_tpi": 7}, b"\x04\0\0\0BMxx\x07\0\0\0"),
            ({"licences": ["Terms", b"{\\rtf1}"]},
             b"\x02\0\0\0\x0a\0\0\0" + u("Terms") + b"\x07\0\0\0{\\rtf1}"),
            ({"registry": ["HKLM\\Software\\S", "HKLM\\Software\\S,V,1,x,3"]},
             struct.pack("<I", 2 * 42) + u("HKLM\\Software\\S\r\nHKLM\\Software\\S,V,1,x,3\r\n")),
            ({"batch_post": ["@echo off", "echo é"]}, b"\x13@echo off\r\necho \xe9\r\n"),
            ({"password": "secret", "firewall": "a;b;c;d"}, b"\x06secret"),
        ]
        for desc, expected in rows:
            with self.subTest(keys=sorted(desc)):
                settings = mk.settings_stream(mk.settle(desc))
                self.assertIn(expected, settings)
                self.assertEqual(settings[-4:], struct.pack("<I", 0xD3E82B97))

    def test_bad_descriptions_are_refused(self):
        for desc in ({"prodcut": "x"}, {"files": [{"data": "no name"}]},
                     {"files": [{"name": "a", "colour": 1}]}, {"cipher": "rot13"},
                     {"uninstaller_name": "x" * 200}):
            with self.subTest(desc=desc), self.assertRaises(ValueError):
                mk.build_payload(desc)
        with self.assertRaises(ValueError):
            mk.build_payload({}, damage=["nonsense"])


class DamageTest(unittest.TestCase):
    """Each damage breaks one thing and leaves what a reader checks before it intact."""

    def test_each_damage(self):
        n = len(FILES)
        rows = [  # (damage, check of the read-back view)
            ("magic", lambda v: v.magic != MAGIC and v.settings is not None),
            ("version", lambda v: v.version == "41.1.1.0" and v.settings is not None),
            ("settings_length", lambda v: v.settings_len == 0),
            ("settings_beyond", lambda v: v.settings_len == 0x31FFFFF > len(v.section)),
            ("settings_hash", lambda v: v.settings is not None
                and v.settings_hash != mk.hash_bytes(v.settings)),
            ("settings_xz", lambda v: v.settings is None),
            ("end_marker", lambda v: v.settings_hash == mk.hash_bytes(v.settings)
                and v.settings[-4:] != struct.pack("<I", 0xD3E82B97)),
            ("file_size", lambda v: v.sizes[0] == 0x40000001 and all(v.block_hash_ok)),
            ("sizes_beyond", lambda v: 4 * v.count > len(v.section)),
            ("file_count_more", lambda v: v.count == n + 1 and len(read_records(v, n)) == n
                and v.left_over == 0),
            ("file_count_less", lambda v: v.count == n - 1 and read_records(v)
                and v.left_over > 0),
            ("archive_beyond", lambda v: v.archive_len > len(v.section)
                and v.payload_len == v.header_length + v.archive_len),
            ("archive_hash", lambda v: v.archive_hash != mk.hash_bytes(v.archive)
                and all(v.block_hash_ok)),
            ("block_hash", lambda v: v.archive_hash == mk.hash_bytes(v.archive)
                and v.block_hash_ok == [False] + [True] * (len(v.block_hash_ok) - 1)),
            ("record_hash", lambda v: v.archive_hash == mk.hash_bytes(v.archive)
                and all(v.block_hash_ok)
                and [r.hash_ok for r in read_records(v)] == [False] + [True] * (n - 1)),
            ("straddle", lambda v: all(v.block_hash_ok) and read_records(v) and v.straddles),
            ("extra_block", lambda v: all(v.block_hash_ok) and read_records(v)
                and v.left_over == len(v.chunks[-1]) == 4),
            ("unconsumed", lambda v: read_records(v) and v.left_over == 4
                and len(v.chunks) == 1),
            ("stub", lambda v: v.stub_hash != mk.hash_bytes(v.exe[v.pe.e + 92:v.row.raw])),
            ("truncate", lambda v: len(v.exe) == v.row.raw + v.payload_len - 16),
            ("trailing", lambda v: len(v.exe) == v.row.raw + v.row.raw_size + 16),
        ]
        self.assertEqual(sorted(r[0] for r in rows), sorted(mk.DAMAGE))
        stub = make_stub()
        for damage, check in rows:
            with self.subTest(damage):
                v = read_installer(mk.build_installer(stub, {"files": FILES}, [damage]))
                self.assertTrue(check(v))
                if damage not in ("archive_hash", "archive_beyond", "truncate", "settings_length",
                                  "settings_beyond"):
                    self.assertEqual(v.archive_hash, mk.hash_bytes(v.archive))


class CommandLineTest(unittest.TestCase):
    def test_sample_product(self):
        with tempfile.TemporaryDirectory() as tmp:
            stub, out = os.path.join(tmp, "stub.exe"), os.path.join(tmp, "out.exe")
            with open(stub, "wb") as f:
                f.write(make_stub())
            sample = os.path.join(TOP, "tools", "payload", "sample.json")
            self.assertEqual(mk.main(["--stub", stub, "--product", sample, "--out", out]), 0)
            with open(out, "rb") as f:
                v = read_installer(f.read())
        records = read_records(v)
        self.assertEqual(v.left_over, 0)
        self.assertIn(b"|" + "Übersicht.txt".encode(), [r.name for r in records])
        self.assertTrue(all(r.hash_ok for r in records))
        options1, = struct.unpack_from("<I", v.settings)
        self.assertTrue(options1 & 0x4)  # uninstall support
        with redirect_stdout(io.StringIO()) as listing:
            mk.main(["--list-damage"])
        self.assertEqual(len(listing.getvalue().splitlines()), len(mk.DAMAGE))


if __name__ == "__main__":
    unittest.main()
