"""Runs the build's Windows programs inside the test run's Wine prefix.

The prefix (WINEPREFIX, set by tools/test.sh) has no drive mapped to the host, so programs are
copied into drive_c and started by their C:\\ paths. Dialogs are watched and answered by the
boxwatch tool, which reports what the user would have seen.
"""
import json
import os
import subprocess

BUILD = os.environ.get("KX_BUILD_DIR") or os.path.join(os.path.dirname(__file__), "..", "..", "build")
PREFIX = os.environ.get("WINEPREFIX", "")
DRIVE_C = os.path.join(PREFIX, "drive_c")


def host_path(windows_path):
    """The host path of a C:\\ path inside the prefix."""
    assert windows_path[:3].upper() == "C:\\", windows_path
    return os.path.join(DRIVE_C, *windows_path[3:].split("\\"))


def place(host_file, windows_dir="C:\\kxbin", name=None):
    """Copies a file into the prefix and answers its C:\\ path."""
    name = name or os.path.basename(host_file)
    target_dir = host_path(windows_dir)
    os.makedirs(target_dir, exist_ok=True)
    target = os.path.join(target_dir, name)
    with open(host_file, "rb") as f:
        data = f.read()
    if os.path.exists(target):
        with open(target, "rb") as f:
            if f.read() == data:
                return windows_dir + "\\" + name
    # Other tests may be starting the program from this path right now: a new file is renamed
    # over it, so no one ever maps a half-written image.
    temporary = "%s.%d.tmp" % (target, os.getpid())
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, target)
    return windows_dir + "\\" + name


def built(relative):
    return os.path.join(BUILD, relative)


class Run:
    def __init__(self, exit_code, dialogs, output):
        self.exit_code = exit_code
        self.dialogs = dialogs
        self.output = output

    def __repr__(self):
        return "Run(exit=%r, dialogs=%r)" % (self.exit_code, self.dialogs)


def run(program, arguments="", press=(), timeout_ms=60000):
    """Starts a program under boxwatch with the command line `program arguments` exactly as
    written (no quoting added); answers its exit code and the dialogs it showed."""
    watcher = place(built("tools/boxwatch.exe"))
    command = ["wine", watcher, "--timeout", str(timeout_ms)]
    for choice in press:
        command += ["--press", choice]
    command += ["--", program]
    env = dict(os.environ)
    env["BOXWATCH_COMMAND_LINE"] = program + (" " + arguments if arguments else "")
    result = subprocess.run(command, cwd=DRIVE_C, stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=timeout_ms / 1000 + 60, env=env)
    dialogs, exit_code = [], None
    for line in result.stdout.decode("utf-8", "replace").splitlines():
        line = line.strip()
        if not line.startswith("{"):
            continue
        record = json.loads(line)
        if "exit" in record:
            exit_code = record["exit"]
        elif "caption" in record:
            dialogs.append(record)
        elif "timeout" in record:
            raise AssertionError("program did not end within %d ms" % timeout_ms)
    if exit_code is None:
        raise AssertionError("boxwatch gave no exit code: %r" % result.stdout)
    # GetExitCodeProcess as a signed 32-bit value: -1 stays -1 (wine itself would report 255).
    exit_code &= 0xFFFFFFFF
    return Run(exit_code - (1 << 32) if exit_code >= 1 << 31 else exit_code, dialogs, result.stdout)


def reg_query(key):
    """The values of a registry key in the prefix as {name: (type, data)}; None when missing."""
    result = subprocess.run(["wine", "reg", "query", key], cwd=DRIVE_C, stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=120)
    if result.returncode != 0:
        return None
    values = {}
    for line in result.stdout.decode("utf-8", "replace").splitlines():
        # "    name    REG_TYPE    data": four spaces apart, as names and data may hold spaces.
        parts = line[4:].split("    ", 2) if line.startswith("    ") else []
        if len(parts) >= 2 and parts[1].startswith("REG_"):
            values[parts[0] if parts[0] != "(Default)" else ""] = (parts[1], parts[2] if len(parts) > 2 else "")
    return values


def windows_exists(windows_path):
    return os.path.exists(host_path(windows_path))


def read_file(windows_path):
    with open(host_path(windows_path), "rb") as f:
        return f.read()


class Held:
    """A file held open without sharing by a program of its own until released."""
    count = 0

    def __init__(self, windows_path):
        tool = place(built("tools/holdfile.exe"))
        os.makedirs(host_path("C:\\kxrelease"), exist_ok=True)
        Held.count += 1
        self.release_file = "C:\\kxrelease\\%d-%d" % (os.getpid(), Held.count)
        if os.path.exists(host_path(self.release_file)):
            os.remove(host_path(self.release_file))
        self.process = subprocess.Popen(["wine", tool, windows_path, self.release_file, "300"], cwd=DRIVE_C,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        line = self.process.stdout.readline().decode().strip()
        if line != "held":
            raise AssertionError("could not hold %s: %s" % (windows_path, line))

    def release(self):
        open(host_path(self.release_file), "w").close()
        self.process.wait(timeout=60)
        os.remove(host_path(self.release_file))


def pending_renames():
    """PendingFileRenameOperations as a list of texts (empty when missing)."""
    result = subprocess.run(["wine", "reg", "query", "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                             "/v", "PendingFileRenameOperations"], cwd=DRIVE_C, stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=120)
    for line in result.stdout.decode("utf-8", "replace").splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[0] == "PendingFileRenameOperations":
            return parts[2].split("\\0")
    return []
