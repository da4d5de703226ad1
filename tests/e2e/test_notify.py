"""Notifications of a real installer, run in a network namespace of its own (netns-python.sh)
against a web server the test starts on 127.0.0.1: the calls of one run in order, one session
number in all of them, the failure report as a multipart POST with the field "problems"."""
import http.server
import re
import threading
import unittest

import kxwine
from test_filecopy import write
from test_install import make_installer, product


class Recorder(http.server.BaseHTTPRequestHandler):
    requests = []

    def _record(self, body=b""):
        Recorder.requests.append((self.command, self.path, dict(self.headers), body))
        self.send_response(200)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"OK")

    def do_GET(self):
        self._record()

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self._record(self.rfile.read(length))

    def log_message(self, *args):
        pass


class NotifyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 80), Recorder)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()

    def test_the_calls_of_a_run_and_the_failure_report(self):
        Recorder.requests.clear()
        folder = "C:\\E2E\\Notify"
        write(folder + "\\busy.txt", b"old")
        held = kxwine.Held(folder + "\\busy.txt")
        try:
            desc = product("E2E Notify", folder, files=[{"name": "busy.txt", "data": "new"}],
                           url_start="http://127.0.0.1/start?s=%Session%&v=%version%",
                           url_install="http://127.0.0.1/install?s=%SESSION%",
                           url_end_new="  http://127.0.0.1/end?s=%session%\r\n",
                           url_failure="http://127.0.0.1/failure", url_abort="")
            run = kxwine.run(make_installer("notify", desc), "/silent")
        finally:
            held.release()
        self.assertEqual(1, run.exit_code)
        paths = [r[1].split("?")[0] for r in Recorder.requests]
        # The end call goes out before "Install.log" is written, and with it the failure report.
        self.assertEqual(["/start", "/install", "/end", "/failure"], paths)
        sessions = {re.search(r"s=([0-9A-F]{16})", r[1]).group(1) for r in Recorder.requests if "s=" in r[1]}
        self.assertEqual(1, len(sessions))  # one session number for the whole run
        self.assertIn("v=3.1.4", Recorder.requests[0][1])
        method, _, headers, body = Recorder.requests[3]
        self.assertEqual("POST", method)
        self.assertIn("multipart/form-data; boundary=AaB03x", headers.get("Content-Type", ""))
        self.assertIn(b'name="problems"', body)
        self.assertIn(b"E2E Notify 3.1.4", body)
        self.assertIn(b"busy.txt", body)  # the failure text travels in the report
        kxwine.run(folder + "\\uninst\\Uninstall.exe", "/u:\"E2E Notify\"")


if __name__ == "__main__":
    unittest.main()
