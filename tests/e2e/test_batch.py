"""Batch texts of real installers under Wine: the SET lines, the titled batch's output in the log,
the command-line additions, and the conditional deletions before the copy."""
import os
import unittest

import kxwine
from test_filecopy import log_of, write
from test_install import make_installer, product


class BatchTest(unittest.TestCase):
    def test_titled_batch_output_and_the_command_line_addition_reach_the_log(self):
        name = "E2E Batch"
        folder = "C:\\E2E\\Batch Folder"
        run = kxwine.run(make_installer("batch", product(
            name, folder, options3=0x20 | 0x40,
            batch_pre="echo pre:%ProductName%:%Automatic%\r\npause\r\necho [%InstallDir%]")),
            "/silent /b1:\"echo added `quoted`~~echo second\"")
        self.assertEqual(1, run.exit_code, run.dialogs)
        log = log_of(folder)
        self.assertIn("\r\nRunning Pre-Installation Batch...\r\n", log)
        self.assertIn("pre:E2E Batch:1", log)                   # SET lines give the variables
        self.assertIn("[%s]" % folder, log)                     # a folder with a space, quoted
        self.assertIn("added \"quoted\"", log)                  # the B1 text, its back quotes
        self.assertIn("second", log)                            # "~~" is a line break
        self.assertNotIn("Press any key", log)                  # PAUSE dropped when hidden
        leftovers = [f for f in os.listdir(kxwine.host_path(folder)) if f.lower().endswith((".bat", ".log"))
                     and f != "Install.log"]
        self.assertEqual([], leftovers)                         # the batch and its capture are deleted
        kxwine.run(folder + "\\uninst\\Uninstall.exe", "/u:\"%s\"" % name)

    def test_conditional_deletions_before_the_copy(self):
        name = "E2E Delete"
        folder = "C:\\E2E\\Delete"
        write(folder + "\\old\\empty.log", b"")
        write(folder + "\\old\\full.log", b"keep me")
        write(folder + "\\old\\other.txt", b"")
        deletions = [{"path": "%InstallDir%\\old\\*.log", "kind": 4, "value": "0", "flags": 0x4}]
        run = kxwine.run(make_installer("delete", product(name, folder, file_deletions=deletions)), "/silent")
        self.assertEqual(1, run.exit_code)
        self.assertFalse(kxwine.windows_exists(folder + "\\old\\empty.log"))  # size 0: deleted
        self.assertTrue(kxwine.windows_exists(folder + "\\old\\full.log"))    # other sizes stay
        self.assertTrue(kxwine.windows_exists(folder + "\\old\\other.txt"))   # outside the pattern
        self.assertIn("Deleted file: %s\\old\\empty.log" % folder, log_of(folder))
        kxwine.run(folder + "\\uninst\\Uninstall.exe", "/u:\"%s\"" % name)


if __name__ == "__main__":
    unittest.main()
