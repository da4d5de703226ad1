"""What real installers register under Wine, and what their uninstallers take away again:
registry lines, file associations (with and without a class there before), shortcuts, shared
file counts, fonts, firewall exceptions, drivers, readme and licence copies, the system path."""
import json
import os
import re
import subprocess
import time
import unittest

import kxwine
from test_install import UNINSTALL_KEY, make_installer, product

SHARED_DLLS = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs"
ENVIRONMENT = "HKLM\\System\\CurrentControlSet\\Control\\Session Manager\\Environment"
COM_SERVER = "HKLM\\Software\\KxE2E ComServer"
FONTS = "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"
SAMPLE = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "payload", "sample.json")
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def reg(*arguments):
    subprocess.run(["wine", "reg"] + list(arguments) + ["/f"], cwd=kxwine.DRIVE_C, stdin=subprocess.DEVNULL,
                   capture_output=True, timeout=120, check=True)


def value(key, name=""):
    values = kxwine.reg_query(key)
    return None if values is None or name not in values else values[name][1]


def system_path():
    values = kxwine.reg_query(ENVIRONMENT)
    return next(v[1] for k, v in values.items() if k.lower() == "path")


def uninstall(name):
    """Runs the command of the product's Uninstall entry and waits for its self-deleting batch."""
    program, arguments = re.match(r'"([^"]*)" (.*)', value(UNINSTALL_KEY + name, "UninstallString")).groups()
    run = kxwine.run(program, arguments)
    for _ in range(60):
        if not kxwine.windows_exists(program):
            break
        time.sleep(0.5)
    return run


class SampleProductTest(unittest.TestCase):
    def test_registry_lines_are_written_and_removed(self):
        with open(SAMPLE, encoding="utf-8") as f:
            desc = json.load(f)
        folder = "C:\\E2E\\Sample"
        desc["default_dir"] = folder
        run = kxwine.run(make_installer("sample", desc), "/silent")
        self.assertEqual(1, run.exit_code, run.dialogs)
        key = "HKLM\\Software\\Sample Company\\Sample Product"
        self.assertEqual("1.2.0", value(key, "InstallVersion"))

        self.assertEqual(0, uninstall("Sample Product").exit_code)
        self.assertIsNone(kxwine.reg_query(key))  # the value, then the key it left empty
        self.assertIsNone(kxwine.reg_query(UNINSTALL_KEY + "Sample Product"))


class RegistrationTest(unittest.TestCase):
    NAME = "E2E Registration"
    FOLDER = "C:\\E2E\\Registration"
    SHARED = "C:\\E2E\\Shared"

    def make(self):
        command = "\"%InstallDir%\\app.exe\" \"%1\""
        files = [
            {"name": "app.exe", "data": "not really a program"},
            {"name": "tool.txt", "target": "bin\\", "data": "in the path"},
            {"name": "kxdrv.inf", "type": 10, "data": "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=System\r\n"},
            {"name": "kxfake.dll", "type": 7, "data": "no COM server here"},
            {"name": "kxcomserver.dll", "type": 7, "data": {"file": kxwine.built("tests/e2e/kxcomserver.dll")}},
            {"name": "kxshared1.dll", "type": 1, "data": "one"},
            {"name": "kxshared2.dll", "type": 1, "data": "two"},
            {"name": "kxkeep.dll", "type": 1, "flags": 0x20, "data": "kept"},
        ]
        if os.path.exists(DEJAVU):
            files.append({"name": "KxDejaVu.ttf", "type": 4, "version": "Kx DejaVu (TrueType)",
                          "data": {"file": DEJAVU}})
        desc = product(
            self.NAME, self.FOLDER, files=files, shared_dir=self.SHARED,
            options1=0x30400044 | 0x200 | 0x100000 | 0x1000, options2=0x800 | 0x4000 | 0x8000,
            add_to_path_dir="bin", product_registry="E2E Company\\E2E Registration",
            taskbar_pin_target="\"%InstallDir%\\app.exe\" -pinned", taskbar_pin_name="<product> Pin",
            associations=[
                # A new extension and class of the product's own.
                {"kind": 1, "extension": "kxnew", "progid": "KxE2E.Document", "description": "E2E Document",
                 "verbs": "open", "verb_label": "&Open", "command": command, "icon": "app.exe,0"},
                # An extension that another program's class had.
                {"extension": ".kxold", "progid": "KxE2E.Document", "verbs": "open", "command": command},
                # An extension whose class is kept: only the verb and the icon are the product's.
                {"extension": ".kxkeep", "verbs": "open", "command": command, "icon": "app.exe,1"},
            ],
            shortcuts=[
                {"target": "app.exe", "name": "App", "arguments": "-x", "desktop": 1, "start_menu": 1,
                 "folder": "%InstallDir%\\links"},
                {"target": "app.exe", "name": "Tools\\Tool", "desktop": 1},
            ],
            firewall=["8080;;3;0", "9090;;1;1", "app.exe;E2E App;0;0"],
            readmes=["Read me first.", b"{\\rtf1 Read me second.}"], licences=["Licence text."],
            reg_text=b"REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\KxE2E Merge]\r\n\"Merged\"=\"yes\"\r\n")
        return make_installer("registration", desc)

    def setUp(self):
        reg("add", SHARED_DLLS, "/v", self.SHARED + "\\kxshared2.dll", "/t", "REG_DWORD", "/d", "2")
        reg("add", "HKCR\\.kxold", "/ve", "/d", "KxOld.File")
        reg("add", "HKCR\\.kxkeep", "/ve", "/d", "KxOther.Class")
        reg("add", "HKCR\\KxOther.Class\\shell", "/ve", "/d", "edit")
        reg("add", "HKCR\\KxOther.Class\\DefaultIcon", "/ve", "/d", "other.ico")
        self.path_before = system_path()

    def test_install_then_uninstall(self):
        folder, name = self.FOLDER, self.NAME
        run = kxwine.run(self.make(), "/silent")
        self.assertEqual(1, run.exit_code, run.dialogs)
        self.assertEqual([], run.dialogs)
        log = kxwine.read_file(folder + "\\uninst\\Install.log").decode("utf-8-sig")
        self.assertNotIn("*** FAILURE SUMMARY ***", log)
        record = kxwine.read_file(folder + "\\uninst\\Uninstall.DAT").decode("latin-1")
        backup = name + " Backup"

        # Associations: the new extension and class, the replaced class kept as the backup, the
        # kept class given only the verb and the icon.
        self.assertEqual("KxE2E.Document", value("HKCR\\.kxnew"))
        self.assertEqual("", value("HKCR\\.kxnew", backup))  # there was none
        self.assertEqual("E2E Document", value("HKCR\\KxE2E.Document"))
        self.assertEqual("open", value("HKCR\\KxE2E.Document\\shell"))
        self.assertEqual("\"%s\\app.exe\" \"%%1\"" % folder, value("HKCR\\KxE2E.Document\\shell\\open\\command"))
        self.assertEqual(folder + "\\app.exe,0", value("HKCR\\KxE2E.Document\\DefaultIcon"))
        self.assertEqual("KxE2E.Document", value("HKCR\\.kxold"))
        self.assertEqual("KxOld.File", value("HKCR\\.kxold", backup))
        self.assertEqual("KxOther.Class", value("HKCR\\.kxkeep"))
        self.assertEqual(folder + "\\app.exe,1", value("HKCR\\KxOther.Class\\DefaultIcon"))
        self.assertEqual("edit", value("HKCR\\KxOther.Class\\shell"))
        self.assertIn("Associated .kxnew with \"%s\\app.exe\" \"%%1\" (verb=open)" % folder, log)
        self.assertIn(".kxold~!~KxE2E.Document~!~open~!~\r\n", record)
        self.assertIn(".kxkeep~!~KxOther.Class~!~open~!~app.exe,1\r\n", record)

        # Shortcuts, found by the lines the log has for them.
        links = {kind: path.strip() for kind, path in re.findall(
            r"^((?:Desktop |Start Menu )?Shortcut)\(App\) >>> (.*?)\r?$", log, re.M)}
        self.assertEqual({"Desktop Shortcut", "Start Menu Shortcut", "Shortcut"}, set(links), log)
        self.assertEqual(folder + "\\links\\App.LNK", links["Shortcut"])
        tool = re.search(r"^Desktop Shortcut\(Tools\\Tool\) >>> (.*?)\r?$", log, re.M).group(1)
        for path in list(links.values()) + [tool]:
            self.assertTrue(kxwine.windows_exists(path), path)

        # Shared counts: a new one, one raised from 2, and a kept file; the COM file counts too.
        counts = kxwine.reg_query(SHARED_DLLS)
        for file_name, count in [("kxshared1.dll", 1), ("kxshared2.dll", 3), ("kxkeep.dll", 1)]:
            self.assertEqual(("REG_DWORD", hex(count)), counts[self.SHARED + "\\" + file_name], file_name)
        self.assertRegex(log, r"Registering COM File \"C:\\windows\\system32\\kxfake.dll\"\.\.\.FAILED, code \d+")
        # regsvr32 reported the server's failure: the installer registered it in its own process.
        self.assertIn("Registering COM File \"C:\\windows\\system32\\kxcomserver.dll\"...OK\r\n", log)
        self.assertEqual("0x2", value(COM_SERVER, "Registered"))
        shared = value(UNINSTALL_KEY + name, "SharedFiles")
        self.assertIn("\"%s\\kxkeep.dll \"" % self.SHARED, shared)
        self.assertIn("\"C:\\windows\\system32\\kxfake.dll^\"", shared)

        # Fonts, the driver, the firewall through the system's COM objects, the copies, the path.
        if os.path.exists(DEJAVU):
            self.assertEqual("KxDejaVu.ttf", value(FONTS, "Kx DejaVu (TrueType)"))
        self.assertIn("Installing driver \"%s\\kxdrv.inf\"...OK\r\nFinal driver location: " % folder, log)
        self.assertIn("[INF]\r\nC:\\windows\\inf\\", record)
        for line in ["Added firewall exception: TCP port 8080", "Added firewall exception: UDP port 8080",
                     "Added firewall exception: TCP port 9090",
                     "Added firewall exception: " + folder + "\\app.exe"]:
            self.assertIn(line + "\r\n", log)
        self.assertIn("[Firewall]\r\n8080;;3;0\r\napp.exe;E2E App;0;0\r\n", record)  # 9090 stays
        self.assertEqual("\ufeffRead me first.".encode("utf-16-le"), kxwine.read_file(folder + "\\readme1.txt"))
        self.assertEqual(b"{\\rtf1 Read me second.}", kxwine.read_file(folder + "\\readme2.rtf"))
        self.assertEqual("\ufeffLicence text.".encode("utf-16-le"), kxwine.read_file(folder + "\\eula.txt"))
        self.assertEqual(self.path_before + ";" + folder + "\\bin", system_path())
        self.assertIsNotNone(kxwine.reg_query("HKLM\\Software\\E2E Company\\E2E Registration"))
        # Wine's shell has no pinning verb; the pin is recorded for the uninstaller all the same.
        self.assertRegex(log, r"Pin to taskbar\(C:\\E2E\\Registration\\app.exe\): (OK|FAIL)\r\n")
        self.assertRegex(record, r"\\User Pinned\\TaskBar\\E2E Registration Pin\.lnk\r\n")
        # The merge file: imported by regedit, which is not waited for, from a folder of its own.
        self.assertIn("Merging registry file...OK\r\n", log)
        for _ in range(40):
            if value("HKLM\\Software\\KxE2E Merge", "Merged"):
                break
            time.sleep(0.25)
        self.assertEqual("yes", value("HKLM\\Software\\KxE2E Merge", "Merged"))
        pending = value("HKLM\\System\\CurrentControlSet\\Control\\Session Manager", "PendingFileRenameOperations")
        self.assertRegex(pending, r"\\KXP[0-9A-F]{4}\\KXT[0-9A-F ]{4}\.reg")

        run = uninstall(name)
        self.assertEqual(0, run.exit_code, run.dialogs)
        self.assertEqual([], run.dialogs)
        self.assertIsNone(kxwine.reg_query(UNINSTALL_KEY + name))  # a run without failures

        self.assertIsNone(kxwine.reg_query("HKCR\\.kxnew"))
        self.assertIsNone(kxwine.reg_query("HKCR\\KxE2E.Document"))
        self.assertEqual({"": ("REG_SZ", "KxOld.File")}, kxwine.reg_query("HKCR\\.kxold"))
        self.assertEqual("KxOther.Class", value("HKCR\\.kxkeep"))
        self.assertEqual("other.ico", value("HKCR\\KxOther.Class\\DefaultIcon"))
        self.assertEqual("edit", value("HKCR\\KxOther.Class\\shell"))  # never the product's
        self.assertIsNone(kxwine.reg_query("HKCR\\KxOther.Class\\shell\\open"))

        for path in list(links.values()) + [tool]:
            self.assertFalse(kxwine.windows_exists(path), path)
        self.assertFalse(kxwine.windows_exists(tool.rsplit("\\", 1)[0]))  # the folder in its name
        self.assertFalse(kxwine.windows_exists(links["Start Menu Shortcut"].rsplit("\\", 1)[0]))

        counts = kxwine.reg_query(SHARED_DLLS) or {}
        self.assertEqual(("REG_DWORD", "0x2"), counts.get(self.SHARED + "\\kxshared2.dll"))
        self.assertNotIn(self.SHARED + "\\kxshared1.dll", counts)
        self.assertNotIn(self.SHARED + "\\kxkeep.dll", counts)
        self.assertFalse(kxwine.windows_exists(self.SHARED + "\\kxshared1.dll"))
        self.assertTrue(kxwine.windows_exists(self.SHARED + "\\kxshared2.dll"))
        self.assertTrue(kxwine.windows_exists(self.SHARED + "\\kxkeep.dll"))
        self.assertFalse(kxwine.windows_exists("C:\\windows\\system32\\kxfake.dll"))
        self.assertFalse(kxwine.windows_exists("C:\\windows\\system32\\kxcomserver.dll"))
        self.assertEqual("0x1", value(COM_SERVER, "Unregistered"))
        self.assertIsNone(kxwine.reg_query("HKLM\\Software\\E2E Company\\E2E Registration"))

        if os.path.exists(DEJAVU):
            self.assertIsNone(value(FONTS, "Kx DejaVu (TrueType)"))
            self.assertFalse(kxwine.windows_exists("C:\\windows\\Fonts\\KxDejaVu.ttf"))
        self.assertEqual(self.path_before, system_path())
        self.assertFalse(kxwine.windows_exists(folder))


if __name__ == "__main__":
    unittest.main()
