"""Real installers (the built executable plus a payload from the project's builder) started
under Wine: damage ends with its numbered message, a sound payload is read through."""
import os
import sys
import unittest

import kxwine

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "payload"))
import mkpayload  # noqa: E402

PRODUCT = dict(product="E2E Product", files=[{"name": "a.txt", "data": "alpha"}])


def make_installer(name, damage=(), **choices):
    stub = open(kxwine.built("installer/setup.exe"), "rb").read()
    data = mkpayload.build_installer(stub, dict(PRODUCT, **choices), damage=damage)
    path = os.path.join(kxwine.BUILD, "tests", "e2e-installers")
    os.makedirs(path, exist_ok=True)
    host = os.path.join(path, name + ".exe")
    with open(host, "wb") as f:
        f.write(data)
    return kxwine.place(host, "C:\\kxinstallers")


class PayloadTest(unittest.TestCase):
    def test_damage_shows_the_numbered_corrupt_installer_message(self):
        for damage, number in [("magic", 20), ("settings_length", 22), ("settings_hash", 25),
                               ("end_marker", 32), ("stub", 40)]:
            with self.subTest(damage=damage):
                options2 = 0x801 if damage == "stub" else 0x800
                run = kxwine.run(make_installer("damage_" + damage, [damage], options2=options2), "/a")
                self.assertEqual(-1, run.exit_code)
                self.assertEqual(1, len(run.dialogs), run.dialogs)
                self.assertEqual("FATAL ERROR - Brelandor Setup", run.dialogs[0]["caption"])
                self.assertTrue(run.dialogs[0]["text"].startswith("This installation program is corrupt."))
                self.assertTrue(run.dialogs[0]["text"].endswith("Error code: %d" % number), run.dialogs[0])

    def test_version_mismatch_goes_through_the_installer_box(self):
        run = kxwine.run(make_installer("damage_version", ["version"]))
        self.assertEqual(1, run.exit_code)
        self.assertEqual([("Error", "The installer version (41.1.1) does not match the version of Brelandor "
                                    "Setup (41.1.1.0).  Close all applications and reinstall Brelandor Setup.")],
                         [(d["caption"], d["text"]) for d in run.dialogs])

    def test_a_sound_payload_is_read_without_a_message(self):
        for cipher in ("xor", "blowfish"):
            with self.subTest(cipher=cipher):
                run = kxwine.run(make_installer("sound_" + cipher, cipher=cipher), "/silent")
                self.assertEqual(1, run.exit_code)
                self.assertEqual([], run.dialogs)


if __name__ == "__main__":
    unittest.main()
