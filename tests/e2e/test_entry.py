"""The installer executable's start: command line, usage box, uninstall branch, missing payload."""
import unittest

import kxwine

USAGE_TAIL = (
    "\r\n\r\nUsage:\r\nsetup.exe [/a] [/b1:\"commands\"] [/b2:\"commands\"] [/b3:\"commands\"] "
    "[/d:\"dir\"] [/n:\"name\"] [/u:\"name\"] [/r:\"program\"] [/silent]\r\n\r\n"
    "/a                  \tAutomatic mode.\r\n"
    "/d:\"dir\"        \tOverride installation path.\r\n"
    "/b1:\"commands\"\tAdd commands to the end of the Pre-Installation Batch.\r\n"
    "/b2:\"commands\"\tAdd commands to the end of the Post-Installation Batch.\r\n"
    "/b3:\"commands\"\tAdd commands to the end of the Installation-Exit Batch.\r\n"
    "/n:\"name\"\tOverride product name.\r\n"
    "/u:\"name\"\tUninstall product by name.\r\n"
    "/r:\"program\"\tRun the specified program after a successful installation.\r\n"
    "/silent\tDisplay no user interface.")

NO_PAYLOAD = (
    "This program performs installations and uninstallations.\r\n"
    "There is no installation data present.\r\n"
    "No uninstallation parameters were specified.\r\n\r\n"
    "You should not delete this program or execute it directly.")


class EntryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.setup = kxwine.place(kxwine.built("installer/setup.exe"))

    def test_usage_errors_show_the_fatal_box_and_exit_minus_one(self):
        cases = [
            ("/x", "Illegal command line atom:\r\nx"),
            ("stray", "Unexpected command line parameter:\r\nstray"),
            ("/a \"quoted\"", "Unexpected command line parameter:\r\n\"quoted\""),
            ("/u", "Product name required"),
            ("/u:", "Product name required"),
            ("/silent /Uninstall", "Product name required"),  # the fatal box shows even when silent
            ("/x%s%n%s", "Illegal command line atom:\r\nx%s%n%s"),  # an atom is text, never a format
        ]
        for args, message in cases:
            with self.subTest(args=args):
                run = kxwine.run(self.setup, args)
                self.assertEqual(-1, run.exit_code)
                self.assertEqual(1, len(run.dialogs), run.dialogs)
                box = run.dialogs[0]
                self.assertEqual("FATAL ERROR - Brelandor Setup", box["caption"])
                self.assertEqual(message + USAGE_TAIL, box["text"])
                self.assertEqual(["OK"], box["buttons"])

    def test_without_payload_the_program_explains_itself(self):
        run = kxwine.run(self.setup)
        self.assertEqual(1, run.exit_code)
        self.assertEqual(1, len(run.dialogs), run.dialogs)
        self.assertEqual("Error", run.dialogs[0]["caption"])
        self.assertEqual(NO_PAYLOAD, run.dialogs[0]["text"])

    def test_silent_without_payload_shows_nothing(self):
        run = kxwine.run(self.setup, "/silent")
        self.assertEqual(1, run.exit_code)
        self.assertEqual([], run.dialogs)

    def test_uninstall_branch_exits_with_zero(self):
        run = kxwine.run(self.setup, "/u:\"No Such Product\"")
        self.assertEqual(0, run.exit_code)


if __name__ == "__main__":
    unittest.main()
