"""The file copy phase of real installers under Wine: where files go, the overwrite rules by
existence and date, dates and attributes, system folders through variables, and a file held
open by another program replaced at the next reboot."""
import calendar
import os
import unittest

import kxwine
from test_install import make_installer, product


def write(windows_path, data, mtime=None):
    path = kxwine.host_path(windows_path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    if mtime is not None:
        os.utime(path, (mtime, mtime))


def log_of(folder):
    return kxwine.read_file(folder + "\\uninst\\Install.log").decode("utf-8-sig")


UTC_2024 = calendar.timegm((2024, 5, 1, 12, 0, 0))


class FileCopyTest(unittest.TestCase):
    def test_overwrite_modes(self):
        folder = "C:\\E2E\\Overwrite"
        old, new = calendar.timegm((2020, 1, 1, 0, 0, 0)), calendar.timegm((2030, 1, 1, 0, 0, 0))
        for name, data, mtime in [("only-existing-there.txt", b"old", None),
                                  ("only-missing-there.txt", b"old", None),
                                  ("date-newer-there.txt", b"old", new),
                                  ("date-older-there.txt", b"old", old)]:
            write(folder + "\\" + name, data, mtime)
        date = [2024, 5, 1, 12, 0, 0]
        rows = [  # (file name, overwrite mode, expected content afterwards or None for absent)
            ("skipped.txt", 0x04, None),                      # consumed, nothing written
            ("only-existing-there.txt", 0x08, b"new"),         # exists: the normal rules
            ("only-existing-missing.txt", 0x08, None),         # missing: not installed
            ("only-missing-there.txt", 0x0C, b"old"),          # exists: kept
            ("only-missing-missing.txt", 0x0C, b"new"),        # missing: written
            ("date-newer-there.txt", 0x10, b"old"),            # the existing file is newer
            ("date-older-there.txt", 0x10, b"new"),            # older: replaced
            ("always.txt", 0x00, b"new"),
        ]
        files = [{"name": n, "data": "new", "flags": mode, "date": date} for n, mode, _ in rows]
        name = "E2E Overwrite"
        run = kxwine.run(make_installer("overwrite", product(name, folder, files=files)), "/silent")
        self.assertEqual(1, run.exit_code)
        for file_name, mode, expected in rows:
            with self.subTest(file=file_name, mode=hex(mode)):
                path = folder + "\\" + file_name
                if expected is None:
                    self.assertFalse(kxwine.windows_exists(path))
                else:
                    self.assertEqual(expected, kxwine.read_file(path))
        log = log_of(folder)
        self.assertIn(folder + "\\only-existing-missing.txt was not installed because it does not already exist.", log)
        self.assertIn(folder + "\\only-missing-there.txt was not installed because it already exists.", log)
        self.assertIn(folder + "\\date-newer-there.txt was not installed because the existing file is newer.", log)
        self.assertNotIn("skipped.txt", log)
        listed = kxwine.read_file(folder + "\\uninst\\Uninstall.DAT").split(b"\r\n\r\n[Strings]")[0].split(b"\r\n")
        self.assertNotIn((folder + "\\skipped.txt").encode(), listed)
        self.assertIn((folder + "\\only-missing-there.txt").encode(), listed)  # kept files are recorded
        self.assertNotIn((folder + "\\only-existing-missing.txt").encode(), listed)
        kxwine.run(folder + "\\uninst\\Uninstall.exe", "/u:\"%s\"" % name)

    def test_version_rule_of_versioned_files(self):
        # The existing file carries the file version 1.2.3.4 and the date 2020-01-01.
        folder = "C:\\E2E\\Versions"
        with open(kxwine.built("tests/platform/kx_test_versioned.exe"), "rb") as f:
            versioned = f.read()
        stamp = calendar.timegm((2020, 1, 1, 0, 0, 0))
        rows = [  # (name, record version, record date, replaced, log text)
            ("same.exe", "1.2.3.4", [2024, 1, 1, 0, 0, 0], False,
             " was not installed because its version (1.2.3.4) is not newer than 1.2.3.4"),
            ("older-date.exe", "1.3", [2019, 1, 1, 0, 0, 0], False,
             " was not installed because its date (2019/01/01 00:00:00) is not newer than 2020/01/01 00:00:00."),
            ("newer.exe", "2.0", [2024, 1, 1, 0, 0, 0], True,
             " needs replacement because its version (2.0) is newer than 1.2.3.4 and its date "
             "(2024/01/01 00:00:00) is newer than 2020/01/01 00:00:00"),
        ]
        for name, _, _, _, _ in rows:
            write(folder + "\\" + name, versioned, stamp)
        files = [{"name": n, "data": "replacement", "type": 9, "version": v, "date": d} for n, v, d, _, _ in rows]
        product_name = "E2E Versions"
        run = kxwine.run(make_installer("versions", product(product_name, folder, files=files)), "/silent")
        self.assertEqual(1, run.exit_code)
        log = log_of(folder)
        listed = kxwine.read_file(folder + "\\uninst\\Uninstall.DAT").split(b"\r\n\r\n[Strings]")[0].split(b"\r\n")
        for name, _, _, replaced, text in rows:
            with self.subTest(file=name):
                path = folder + "\\" + name
                self.assertEqual(b"replacement" if replaced else versioned, kxwine.read_file(path))
                self.assertIn(path + text, log)
                self.assertIn(path.encode(), listed)  # kept files of type 9 are still recorded
        kxwine.run(folder + "\\uninst\\Uninstall.exe", "/u:\"%s\"" % product_name)

    def test_dates_attributes_and_folders_of_the_variables(self):
        folder = "C:\\E2E\\Places"
        files = [
            {"name": "dated.txt", "data": "d", "date": [2024, 5, 1, 12, 0, 0]},
            {"name": "readonly.txt", "data": "r", "attributes": 0x1},
            {"name": "kxsystem.dat", "data": "s", "type": 6},                      # the system folder
            {"name": "kxtemp.dat", "data": "t", "target": "%Temp%\\kxe2e\\"},     # a variable target
            {"name": "renamed-in-archive.txt", "data": "n", "target": "new-name.txt"},
        ]
        name = "E2E Places"
        run = kxwine.run(make_installer("places", product(name, folder, files=files)), "/a")
        self.assertEqual(1, run.exit_code, run.dialogs)
        self.assertEqual(UTC_2024, int(os.stat(kxwine.host_path(folder + "\\dated.txt")).st_mtime))
        self.assertTrue(kxwine.windows_exists("C:\\windows\\system32\\kxsystem.dat"))
        temp = [p for p in [kxwine.host_path("C:\\users\\root\\AppData\\Local\\Temp\\kxe2e\\kxtemp.dat"),
                            kxwine.host_path("C:\\users\\root\\Temp\\kxe2e\\kxtemp.dat")] if os.path.exists(p)]
        self.assertTrue(temp)
        self.assertEqual(b"n", kxwine.read_file(folder + "\\new-name.txt"))  # a plain name renames
        attrib = kxwine.subprocess.run(["wine", "cmd", "/c", "attrib", folder + "\\readonly.txt"],
                                       cwd=kxwine.DRIVE_C, capture_output=True, stdin=kxwine.subprocess.DEVNULL)
        self.assertIn("R", attrib.stdout.decode(errors="replace").split(folder)[0])
        kxwine.run(folder + "\\uninst\\Uninstall.exe", "/u:\"%s\"" % name)

    def test_a_file_held_open_is_replaced_at_the_next_reboot(self):
        # An existing system file, and an install-folder file with the "replace even new files"
        # option, are written beside the target and moved onto it at the next reboot.
        folder = "C:\\E2E\\Held"
        targets = [folder + "\\busy.dll", "C:\\windows\\system32\\kxbusy.dll"]
        for target in targets:
            write(target, b"old")
        held = [kxwine.Held(t) for t in targets]
        try:
            name = "E2E Held"
            files = [{"name": "busy.dll", "data": "new"}, {"name": "kxbusy.dll", "data": "new", "type": 6},
                     {"name": "free.txt", "data": "free"}]
            # A needed reboot would end the Wine session of the whole test run: asked (not silent,
            # options2 0x200), the question is answered No.
            run = kxwine.run(make_installer("held", product(name, folder, files=files, options1=0x30400044 | 0x200 | 0x800,
                                                            options2=0x800 | 0x200, texts={37: "Reboot now?"})),
                             "/a", press=["No"])
        finally:
            for h in held:
                h.release()
        self.assertEqual(1, run.exit_code)
        self.assertEqual(["Reboot now?"], [d["text"] for d in run.dialogs])
        self.assertEqual(b"free", kxwine.read_file(folder + "\\free.txt"))
        log = log_of(folder)
        self.assertNotIn("*** FAILURE SUMMARY ***", log)  # a scheduled replacement is no failure
        pending = kxwine.pending_renames()
        for target in targets:
            with self.subTest(target=target):
                self.assertEqual(b"old", kxwine.read_file(target))
                self.assertIn("\"%s\" was successfully registered for replacement." % target, log)
                self.assertIn("!\\??\\" + target, pending)  # moved over the existing file
        kxwine.run(folder + "\\uninst\\Uninstall.exe", "/u:\"%s\"" % name)
        kxwine.subprocess.run(["wine", "reg", "delete", "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                               "/v", "PendingFileRenameOperations", "/f"], cwd=kxwine.DRIVE_C,
                              capture_output=True, stdin=kxwine.subprocess.DEVNULL)

    def test_a_locked_new_file_without_the_option_is_a_failure(self):
        folder = "C:\\E2E\\Locked"
        target = folder + "\\busy.txt"
        write(target, b"old")
        held = kxwine.Held(target)
        try:
            name = "E2E Locked"
            run = kxwine.run(make_installer("locked", product(name, folder, files=[{"name": "busy.txt", "data": "n"}],
                                                              texts={31: "Error writing"})), "/silent")
        finally:
            held.release()
        self.assertEqual(1, run.exit_code)
        log = log_of(folder)
        self.assertIn("*** FAILURE SUMMARY ***", log)
        self.assertIn("Error writing " + target, log)
        listed = kxwine.read_file(folder + "\\uninst\\Uninstall.DAT").split(b"\r\n\r\n[Strings]")[0]
        self.assertNotIn(target.encode(), listed)  # a file that was not written leaves no entry

if __name__ == "__main__":
    unittest.main()
