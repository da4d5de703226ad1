// Test tool: starts a program, waits for the dialogs and message boxes it shows, records what the
// user would see (caption, text, buttons) and presses a chosen button, so end-to-end tests can
// check the visible behaviour of a run. Prints one JSON object per dialog, then the exit code.
//
//   boxwatch [--press TEXT|#ID]... [--timeout MS] -- program [args...]
//
// With BOXWATCH_COMMAND_LINE set, that text is the program's whole command line, verbatim.
// Each dialog gets the next --press choice (the last one repeats); without any, the default
// button is pressed. TEXT matches a button's caption without '&', ignoring case. A choice may
// first fill in the dialog: steps separated by ';' before the button, each "#ID=TEXT" (the
// control's text) or "#ID:N" (list item N selected, as a click would). The choice "-" records
// the dialog and presses nothing (a window that stays, like a progress window).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Seen {
    HWND hwnd;
};

std::vector<std::wstring> g_press;
size_t g_nextPress = 0;
std::vector<HWND> g_handled;
DWORD g_pid = 0;

std::string Utf8(const std::wstring& w) {
    if (w.empty()) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

std::string Json(const std::wstring& w) {
    std::string in = Utf8(w), out = "\"";
    for (unsigned char c : in) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

std::wstring WindowText(HWND h) {
    int n = GetWindowTextLengthW(h);
    std::wstring s(size_t(n) + 1, L'\0');
    n = GetWindowTextW(h, &s[0], n + 1);
    s.resize(size_t(n > 0 ? n : 0));
    return s;
}

// The text a control holds: edit controls keep theirs to themselves, so it is asked for with
// WM_GETTEXT (the system carries it across processes).
std::wstring ControlText(HWND h) {
    DWORD_PTR n = 0;
    if (!SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &n)) return WindowText(h);
    std::wstring s(size_t(n) + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(h, WM_GETTEXT, WPARAM(n + 1), reinterpret_cast<LPARAM>(&s[0]), SMTO_ABORTIFHUNG, 2000, &got);
    s.resize(size_t(got));
    return s;
}

std::wstring ClassOf(HWND h) {
    wchar_t name[256] = {};
    GetClassNameW(h, name, 255);
    return name;
}

std::wstring WithoutAmpersand(std::wstring s) {
    std::wstring out;
    for (wchar_t c : s)
        if (c != L'&') out += c;
    return out;
}

struct DialogInfo {
    std::wstring text;
    std::vector<std::wstring> buttons;
    std::vector<HWND> buttonWindows;
};

BOOL CALLBACK CollectChild(HWND child, LPARAM param) {
    auto* info = reinterpret_cast<DialogInfo*>(param);
    std::wstring cls = ClassOf(child);
    if (!IsWindowVisible(child)) return TRUE;
    if (_wcsicmp(cls.c_str(), L"Button") == 0) {
        LONG style = GetWindowLongW(child, GWL_STYLE) & 0x0F;
        if (style == BS_PUSHBUTTON || style == BS_DEFPUSHBUTTON) {
            info->buttons.push_back(WithoutAmpersand(WindowText(child)));
            info->buttonWindows.push_back(child);
            return TRUE;
        }
    }
    if (_wcsicmp(cls.c_str(), L"Static") == 0 || _wcsicmp(cls.c_str(), L"Edit") == 0 ||
        _wcsnicmp(cls.c_str(), L"RichEdit", 8) == 0) {
        std::wstring t = ControlText(child);
        if (!t.empty()) {
            if (!info->text.empty()) info->text += L"\n";
            info->text += t;
        }
    }
    return TRUE;
}

// Runs the fill-in steps of a choice and answers what is left: the button to press.
std::wstring FillIn(HWND dlg, std::wstring choice) {
    size_t end;
    while ((end = choice.find(L';')) != std::wstring::npos) {
        std::wstring step = choice.substr(0, end);
        choice = choice.substr(end + 1);
        if (step.size() < 2 || step[0] != L'#') continue;
        size_t mark = step.find_first_of(L"=:");
        if (mark == std::wstring::npos) continue;
        int id = _wtoi(step.c_str() + 1);
        HWND item = GetDlgItem(dlg, id);
        std::wstring value = step.substr(mark + 1);
        if (step[mark] == L'=') {
            SendMessageW(item, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
        } else {
            SendMessageW(item, LB_SETCURSEL, WPARAM(_wtoi(value.c_str())), 0);
            SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(item));
        }
    }
    return choice;
}

void Handle(HWND dlg) {
    HWND target = nullptr;
    std::wstring pressed;
    std::wstring choice;
    if (!g_press.empty()) {
        choice = g_press[g_nextPress < g_press.size() ? g_nextPress : g_press.size() - 1];
        ++g_nextPress;
    }
    const bool recordOnly = choice == L"-";
    if (!recordOnly) choice = FillIn(dlg, choice);
    DialogInfo info;  // what the user sees when pressing
    EnumChildWindows(dlg, CollectChild, reinterpret_cast<LPARAM>(&info));
    if (!choice.empty() && choice[0] == L'#') {
        int id = _wtoi(choice.c_str() + 1);
        target = GetDlgItem(dlg, id);
        pressed = choice;
    } else if (recordOnly) {
        pressed = L"-";
    } else if (!choice.empty()) {
        for (size_t i = 0; i < info.buttons.size(); ++i)
            if (_wcsicmp(info.buttons[i].c_str(), choice.c_str()) == 0) target = info.buttonWindows[i];
        if (target) pressed = WithoutAmpersand(WindowText(target));
    } else {
        DWORD def = DWORD(SendMessageW(dlg, DM_GETDEFID, 0, 0));
        if (HIWORD(def) == DC_HASDEFID) target = GetDlgItem(dlg, LOWORD(def));
        if (!target && !info.buttonWindows.empty()) target = info.buttonWindows[0];
        if (target) pressed = WithoutAmpersand(WindowText(target));
    }
    std::string line = "{\"caption\":" + Json(WindowText(dlg)) + ",\"text\":" + Json(info.text) +
                       ",\"buttons\":[";
    for (size_t i = 0; i < info.buttons.size(); ++i) line += (i ? "," : "") + Json(info.buttons[i]);
    line += "],\"pressed\":" + Json(pressed) + "}\n";
    fputs(line.c_str(), stdout);
    fflush(stdout);
    if (recordOnly) {
        // left as it is
    } else if (target) {
        PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(target), BN_CLICKED), LPARAM(target));
    } else {
        // Nothing matched: close the dialog the way Escape would, so the run cannot hang.
        PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
    }
}

// A dialog is read once it has been visible for a moment, so that a program that goes on
// working while its window shows (a progress window) has finished setting it up.
struct Pending {
    HWND hwnd;
    DWORD since;
};
std::vector<Pending> g_pending;

BOOL CALLBACK FindDialogs(HWND h, LPARAM) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid != g_pid || !IsWindowVisible(h)) return TRUE;
    if (ClassOf(h) != L"#32770") return TRUE;
    for (HWND seen : g_handled)
        if (seen == h) return TRUE;
    for (const Pending& p : g_pending) {
        if (p.hwnd != h) continue;
        if (GetTickCount() - p.since < 150) return TRUE;
        g_handled.push_back(h);
        Handle(h);
        return TRUE;
    }
    g_pending.push_back(Pending{h, GetTickCount()});
    return TRUE;
}

std::wstring QuoteArg(const std::wstring& a) {
    if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) return a;
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : a) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        if (c == L'"') out.append(slashes * 2 + 1, L'\\');
        else out.append(slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    DWORD timeout = 60000;
    int i = 1;
    for (; i < argc; ++i) {
        if (wcscmp(argv[i], L"--") == 0) {
            ++i;
            break;
        }
        if (wcscmp(argv[i], L"--press") == 0 && i + 1 < argc) g_press.push_back(argv[++i]);
        else if (wcscmp(argv[i], L"--timeout") == 0 && i + 1 < argc) timeout = DWORD(_wtoi(argv[++i]));
        else {
            fwprintf(stderr, L"boxwatch: unknown option %ls\n", argv[i]);
            return 125;
        }
    }
    if (i >= argc) {
        fputws(L"usage: boxwatch [--press TEXT|#ID]... [--timeout MS] -- program [args...]\n", stderr);
        return 125;
    }
    // The program's command line: BOXWATCH_COMMAND_LINE verbatim when set (no quoting rules of
    // any launcher in between), else everything after " -- ".
    std::wstring cmd;
    const wchar_t* whole = GetCommandLineW();
    const wchar_t* rest = wcsstr(whole, L" -- ");
    wchar_t raw[32768];
    DWORD rawLength = GetEnvironmentVariableW(L"BOXWATCH_COMMAND_LINE", raw, 32768);
    if (rawLength > 0 && rawLength < 32768) {
        cmd = raw;
    } else if (rest) {
        cmd = rest + 4;
    } else {
        for (int k = i; k < argc; ++k) cmd += (k > i ? L" " : L"") + QuoteArg(argv[k]);
    }
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::vector<wchar_t> buf(cmd.begin(), cmd.end());
    buf.push_back(0);
    if (!CreateProcessW(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        printf("{\"error\":\"CreateProcess failed\",\"code\":%lu}\n", GetLastError());
        return 126;
    }
    g_pid = pi.dwProcessId;
    DWORD start = GetTickCount();
    DWORD exitCode = 0;
    for (;;) {
        EnumWindows(FindDialogs, 0);
        if (WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) break;
        if (GetTickCount() - start > timeout) {
            TerminateProcess(pi.hProcess, 124);
            WaitForSingleObject(pi.hProcess, 5000);
            printf("{\"timeout\":true}\n");
            return 124;
        }
    }
    GetExitCodeProcess(pi.hProcess, &exitCode);
    printf("{\"exit\":%ld}\n", long(exitCode));
    fflush(stdout);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return int(exitCode);
}
