"""A sample product installed silently from a real installer and uninstalled again by the
uninstaller the installation wrote, under Wine: files, folders, the Uninstall entry, the log and
the uninstall record appear, then are gone."""
import json
import os
import shutil
import subprocess
import sys
import time
import unittest

import kxwine

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "payload"))
import mkpayload  # noqa: E402

UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"


def make_installer(name, desc):
    with open(kxwine.built("installer/setup.exe"), "rb") as f:
        stub = f.read()
    data = mkpayload.build_installer(stub, desc)
    folder = os.path.join(kxwine.BUILD, "tests", "e2e-installers")
    os.makedirs(folder, exist_ok=True)
    host = os.path.join(folder, name + ".exe")
    with open(host, "wb") as f:
        f.write(data)
    return kxwine.place(host, "C:\\kxinstallers")


def product(name, folder, **extra):
    desc = dict(
        product=name, company="E2E Company", version="3.1.4", default_dir=folder, uninstall_key=name,
        uninstall_subdir="uninst", uninstaller_name="Uninstall.exe",
        options1=0x30400044 | 0x200, options2=0x800, options3=0x20,
        files=[
            {"name": "readme.txt", "data": "Read me.\r\n", "date": [2024, 5, 1, 12, 0, 0]},
            {"name": "empty.dat"},
            {"name": "tool.dat", "target": "bin\\sub\\", "data": {"size": 5000}},
        ])
    desc.update(extra)
    return desc


class InstallTest(unittest.TestCase):
    def test_install_then_uninstall_leaves_nothing(self):
        name = "E2E Install"
        folder = "C:\\E2E\\Install Folder"
        setup = make_installer("install", product(name, folder))
        run = kxwine.run(setup, "/silent")
        self.assertEqual(1, run.exit_code, run.dialogs)
        self.assertEqual([], run.dialogs)

        for path, content in [(folder + "\\readme.txt", b"Read me.\r\n"), (folder + "\\empty.dat", b"")]:
            self.assertEqual(content, kxwine.read_file(path), path)
        self.assertEqual(5000, len(kxwine.read_file(folder + "\\bin\\sub\\tool.dat")))
        uninstaller = folder + "\\uninst\\Uninstall.exe"
        self.assertTrue(kxwine.windows_exists(uninstaller))
        self.assertEqual(os.path.getsize(kxwine.built("installer/setup.exe")),
                         len(kxwine.read_file(uninstaller)))  # the stub without its payload

        entry = kxwine.reg_query(UNINSTALL_KEY + name)
        self.assertIsNotNone(entry)
        self.assertEqual(("REG_SZ", "\"%s\" /u:\"%s\"" % (uninstaller, name)), entry["UninstallString"])
        self.assertEqual(("REG_SZ", folder), entry["InstallLocation"])
        self.assertEqual(("REG_SZ", "3.1.4"), entry["DisplayVersion"])
        self.assertEqual(("REG_SZ", name), entry["DisplayName"])
        self.assertEqual(("REG_SZ", "E2E Company"), entry["Publisher"])

        log = kxwine.read_file(folder + "\\uninst\\Install.log").decode("utf-8-sig")
        lines = log.split("\r\n")
        self.assertEqual("Installation log for: " + name, lines[0])
        self.assertTrue(lines[1].startswith("Install date: "))
        self.assertEqual("Install type: New", lines[2])
        self.assertEqual("Install location: " + folder, lines[3])
        self.assertEqual("Installer version: 41.1.1", lines[4])
        self.assertEqual("Product version: 3.1.4", lines[5])
        self.assertTrue(lines[6].startswith("Operating system: "))
        self.assertNotIn("*** FAILURE SUMMARY ***", log)

        record = kxwine.read_file(folder + "\\uninst\\Uninstall.DAT")
        listed = record.split(b"\r\n\r\n[Strings]\r\n")[0].split(b"\r\n")
        self.assertIn(("~" + folder + "\\bin\\sub").encode(), listed)
        self.assertIn(("~" + folder + "\\bin").encode(), listed)
        self.assertIn((folder + "\\readme.txt").encode(), listed)
        self.assertIn((folder + "\\bin\\sub\\tool.dat").encode(), listed)

        run = kxwine.run(uninstaller, "/u:\"%s\"" % name)
        self.assertEqual(0, run.exit_code, run.dialogs)
        self.assertEqual([], run.dialogs)
        # The self-deleting batch removes the uninstaller once it has ended.
        for _ in range(60):
            if not kxwine.windows_exists(folder):
                break
            time.sleep(0.5)
        self.assertIsNone(kxwine.reg_query(UNINSTALL_KEY + name))
        self.assertFalse(kxwine.windows_exists(folder), os.listdir(kxwine.host_path(folder))
                         if kxwine.windows_exists(folder) else "")


if __name__ == "__main__":
    unittest.main()


class UninstallTest(unittest.TestCase):
    def test_a_file_held_open_keeps_the_entry_and_a_second_run_removes_the_rest(self):
        name = "E2E Busy"
        folder = "C:\\E2E\\Busy"
        run = kxwine.run(make_installer("busy", product(name, folder, texts={58: "Could not remove"})), "/silent")
        self.assertEqual(1, run.exit_code)
        uninstaller = folder + "\\uninst\\Uninstall.exe"
        held = kxwine.Held(folder + "\\readme.txt")
        try:
            run = kxwine.run(uninstaller, "/u:\"%s\"" % name)
        finally:
            held.release()
        self.assertEqual(0, run.exit_code)
        self.assertTrue(kxwine.windows_exists(folder + "\\readme.txt"))
        self.assertFalse(kxwine.windows_exists(folder + "\\empty.dat"))
        self.assertIsNotNone(kxwine.reg_query(UNINSTALL_KEY + name))  # the entry stays for a second run
        record = kxwine.read_file(folder + "\\uninst\\Uninstall.DAT")
        listed = record.split(b"\r\n\r\n[Strings]")[0].split(b"\r\n")
        self.assertEqual([(folder + "\\readme.txt").encode(), b""], listed)  # only what is left
        self.assertTrue(kxwine.windows_exists(uninstaller))  # no self-deletion after failures

        run = kxwine.run(uninstaller, "/u:\"%s\"" % name)
        self.assertEqual(0, run.exit_code)
        for _ in range(60):
            if not kxwine.windows_exists(folder):
                break
            time.sleep(0.5)
        self.assertFalse(kxwine.windows_exists(folder))
        self.assertIsNone(kxwine.reg_query(UNINSTALL_KEY + name))

    def test_an_older_log_in_code_page_1252_is_kept_in_front(self):
        name = "E2E Log"
        folder = "C:\\E2E\\Log"
        path = kxwine.host_path(folder + "\\uninst\\Install.log")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write("Älteres Protokoll\r\n".encode("cp1252"))
        run = kxwine.run(make_installer("log", product(name, folder)), "/silent")
        self.assertEqual(1, run.exit_code)
        log = kxwine.read_file(folder + "\\uninst\\Install.log")
        self.assertTrue(log.startswith(b"\xef\xbb\xbf" + "Älteres Protokoll\r\n".encode("utf-8")))
        self.assertIn(b"\r\n\r\n" + b"*" * 46 + b"\r\nInstallation log for: " + name.encode(), log)
        kxwine.run(folder + "\\uninst\\Uninstall.exe", "/u:\"%s\"" % name)


class ConfirmationTest(unittest.TestCase):
    def test_declining_the_confirmation_removes_nothing_and_exits_with_one(self):
        name = "E2E Confirm"
        folder = "C:\\E2E\\Confirm"
        desc = product(name, folder, options1=0x30400044, texts={53: "Remove <product>?", 55: "Uninstall"})
        self.assertEqual(1, kxwine.run(make_installer("confirm", desc), "/silent").exit_code)
        uninstaller = folder + "\\uninst\\Uninstall.exe"
        run = kxwine.run(uninstaller, "/u:\"%s\"" % name, press=["No"])
        self.assertEqual(1, run.exit_code)
        self.assertEqual([("Uninstall", "Remove E2E Confirm?", ["Yes", "No"])],
                         [(d["caption"], d["text"], d["buttons"]) for d in run.dialogs])
        self.assertTrue(kxwine.windows_exists(folder + "\\readme.txt"))
        self.assertIsNotNone(kxwine.reg_query(UNINSTALL_KEY + name))
        run = kxwine.run(uninstaller, "/u:\"%s\"" % name, press=["Yes"])
        self.assertEqual(0, run.exit_code)
        self.assertIsNone(kxwine.reg_query(UNINSTALL_KEY + name))

    def test_unknown_products_and_broken_entries_are_refused_before_anything_is_removed(self):
        run = kxwine.run(kxwine.place(kxwine.built("installer/setup.exe")), "/u:\"Never Installed\"")
        self.assertEqual(0, run.exit_code)
        self.assertEqual(["No product named 'Never Installed' is installed."], [d["text"] for d in run.dialogs])
        kxwine.subprocess.run(["wine", "reg", "add", UNINSTALL_KEY + "E2E Broken", "/v", "DisplayName", "/d",
                               "Broken", "/f"], cwd=kxwine.DRIVE_C, capture_output=True,
                              stdin=kxwine.subprocess.DEVNULL)
        run = kxwine.run(kxwine.place(kxwine.built("installer/setup.exe")), "/u:\"E2E Broken\"")
        self.assertEqual(0, run.exit_code)
        self.assertEqual(["The uninstall information for Broken is corrupt.\r\n\r\nThe uninstallation cannot be "
                          "performed."], [d["text"] for d in run.dialogs])
        kxwine.subprocess.run(["wine", "reg", "delete", UNINSTALL_KEY + "E2E Broken", "/f"], cwd=kxwine.DRIVE_C,
                              capture_output=True, stdin=kxwine.subprocess.DEVNULL)
