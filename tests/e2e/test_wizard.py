"""An interactive installation under Wine, page by page, answered by the dialog watcher: the
language page (two languages, the other one chosen), the greeting, the licence, the destination
folder with a drive root refused and a folder accepted, the start-menu folder, the progress
window and the summary, whose offers start the program, the document and the file."""
import time
import unittest

import kxwine
from test_install import make_installer

# Texts of the two languages: German first, English second. Unlisted numbers stay empty.
TEXTS = {
    0: ["Installation von <product>", "<product> Setup"],
    1: ["Willkommen bei <product>.", "Welcome to <product>."],
    11: ["Zielordner:", "Destination folder:"],
    17: ["Bitte einen Ordner w\u00e4hlen, kein Laufwerk.", "Please choose a folder, not a drive."],
    20: ["Installation", "Setup"],
    21: ["Fehler", "Error"],
    24: ["Zielordner w\u00e4hlen", "Choose the destination"],
    39: ["<product> wird installiert.", "Installing <product>."],
    42: ["<product> ist installiert.", "<product> has been installed."],
    43: ["Fertig", "Finished"],
    44: ["Lizenzvertrag", "License agreement"],
    45: ["Ich stimme zu", "I agree"],
    46: ["Ablehnen", "Decline"],
    47: ["Bitte lesen:", "Please read:"],
    48: ["Weiter", "Next"],
    49: ["Abbrechen", "Cancel"],
    52: ["Durchsuchen...", "Browse..."],
    54: ["Installation", "Installation"],
    65: ["<product> Installation", "<product> Setup"],
    82: ["Sprache w\u00e4hlen:", "Choose a language:"],
    83: ["Dokument \u00f6ffnen", "Open the document"],
    84: ["Programm starten", "Start the program"],
    85: ["Protokoll anzeigen", "Show the log"],
    87: ["Datei \u00f6ffnen", "Open the file"],
    88: ["Startmen\u00fc-Ordner:", "Start menu folder:"],
    89: ["Startmen\u00fc", "Start menu"],
    90: ["Installieren", "Install"],
    94: ["Sprache", "Language"],
    95: ["Schlie\u00dfen", "Close"],
    103: ["Willkommen", "Welcome"],
    114: ["Sprachwahl", "Language choice"],
}

PRODUCT = "Wizard Product"
FOLDER = "C:\\Wizard Product"


def desc(**extra):
    d = dict(
        product=PRODUCT, company="Wizard Company", version="2.0", default_dir=FOLDER, uninstall_key=PRODUCT,
        # uninstall support, a log, the folder page, no question about an earlier installation;
        # with the background window
        options1=0x4 | 0x40 | 0x80 | 0x10000000,
        # start-menu page, progress window, dialog icons, the summary's log offer
        options2=0x4 | 0x80000 | 0x100000 | 0x2000000,
        # the summary's three offers, ticked
        options3=0x20 | 0x4 | 0x8 | 0x10,
        launch_app='"%InstallDir%\\app.cmd" started',
        launch_doc="doc.cmd",  # resolved against the install folder
        launch_file="%InstallDir%\\file.cmd",
        languages=("Deutsch", "English"), texts=TEXTS, title="Wizard Setup",
        # greeting banner, language side picture, licence white page, readme plain, destination
        # style 7 (banner), start menu plain, progress side picture, summary banner
        dialog_styles=(2, 1, 3, 0, 7, 0, 1, 2),
        licences=["Die Lizenz.\r\nZweite Zeile."],
        start_menu=PRODUCT,
        display_time=2000,  # each status text stands two seconds: the progress window is seen
        files=[{"name": "readme.txt", "data": "Read me.\r\n"},
               {"name": "app.cmd", "data": '@echo %1>"%~dp0app.out"\r\n'},
               {"name": "doc.cmd", "data": '@echo doc>"%~dp0doc.out"\r\n'},
               {"name": "file.cmd", "data": '@echo file>"%~dp0file.out"\r\n'}])
    d.update(extra)
    return d


class WizardTest(unittest.TestCase):
    def test_interactive_install_page_by_page(self):
        setup = make_installer("wizard", desc())
        press = [
            "#1017:0;#1001",                      # language: Deutsch, then Next
            "#1001",                              # greeting
            "#1001",                              # licence: I agree
            "#1015=C:\\;#1001",                   # a drive root...
            "#1",                                 # ...is refused: OK on the error box
            "#1015=" + FOLDER + "\\;#1001",       # an accepted folder (its backslash goes)
            "#1001",                              # start-menu folder
            "-",                                  # the progress window, left alone
            "#1001",                              # summary: close
        ]
        run = kxwine.run(setup, "", press=press, timeout_ms=180000)
        pages = run.dialogs
        self.assertEqual(1, run.exit_code, pages)
        self.assertEqual(len(press), len(pages), pages)
        language, greeting, licence, refused, error, folder, start_menu, progress, summary = pages

        # The language page relabels itself with the chosen language at once.
        self.assertEqual("Sprache", language["caption"])
        self.assertEqual(["Weiter", "Abbrechen"], language["buttons"])
        self.assertIn("Sprache w\u00e4hlen:", language["text"])

        # Every later page speaks German.
        self.assertEqual("Wizard Product Installation", greeting["caption"])  # banner layout: text 65
        self.assertIn("Willkommen bei Wizard Product.", greeting["text"])
        self.assertIn("Willkommen", greeting["text"].split("\n"))               # the banner's header line
        self.assertEqual(["Weiter", "Abbrechen"], greeting["buttons"])

        self.assertEqual("Lizenzvertrag", licence["caption"])
        self.assertIn("Die Lizenz.\r\nZweite Zeile.", licence["text"])
        self.assertEqual(["Ich stimme zu", "Ablehnen"], licence["buttons"])

        # Style 7 is the banner layout: text 65 in the caption, the header in the banner.
        self.assertEqual("Wizard Product Installation", refused["caption"])
        self.assertIn("Zielordner w\u00e4hlen", refused["text"].split("\n"))
        self.assertIn("C:\\", refused["text"].split("\n"))
        self.assertEqual(["Durchsuchen...", "Weiter", "Abbrechen"], refused["buttons"])  # a page follows
        self.assertEqual("Fehler", error["caption"])
        self.assertEqual("Bitte einen Ordner w\u00e4hlen, kein Laufwerk.", error["text"])
        self.assertIn(FOLDER + "\\", folder["text"].split("\n"))

        self.assertEqual("Startmen\u00fc", start_menu["caption"])
        self.assertIn(PRODUCT, start_menu["text"].split("\n"))
        self.assertEqual("Installation", progress["caption"])
        self.assertIn("Wizard Product wird installiert.", progress["text"])
        self.assertEqual(["Abbrechen"], progress["buttons"])

        self.assertEqual("Wizard Product Installation", summary["caption"])
        self.assertIn("Wizard Product ist installiert.", summary["text"])
        self.assertEqual(["Schlie\u00dfen"], summary["buttons"])

        # The accepted folder is where the product went.
        self.assertEqual(b"Read me.\r\n", kxwine.read_file(FOLDER + "\\readme.txt"))

        # The ticked offers were started after the summary closed, the program with its argument.
        expected = {"app.out": b"started\r\n", "doc.out": b"doc\r\n", "file.out": b"file\r\n"}
        deadline = time.time() + 30
        while time.time() < deadline and not all(kxwine.windows_exists(FOLDER + "\\" + n) for n in expected):
            time.sleep(0.5)
        for name, data in expected.items():
            self.assertEqual(data, kxwine.read_file(FOLDER + "\\" + name), name)
        self.assertNotIn(b"Failed to launch", kxwine.read_file(FOLDER + "\\Install.log"))

    def test_cancelled_language_page_ends_without_installing(self):
        setup = make_installer("wizard-cancel", desc(default_dir="C:\\Wizard Cancelled"))
        run = kxwine.run(setup, "", press=["#1003"], timeout_ms=60000)
        self.assertEqual(1, run.exit_code, run.dialogs)
        self.assertEqual(1, len(run.dialogs), run.dialogs)
        self.assertEqual(["Next", "Cancel"], run.dialogs[0]["buttons"])  # the locale's language first
        self.assertFalse(kxwine.windows_exists("C:\\Wizard Cancelled"))


if __name__ == "__main__":
    unittest.main()
