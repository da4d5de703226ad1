/*
 * Tests the file and folder pickers, mostly without showing a dialog. A ScopedCommonDialogCalls
 * object puts fake functions in place of the system's; a fake records the structure it receives in
 * a global and answers from another global, so a test sets the answer first, calls the picker and
 * then reads the record. Two tests open the real dialogs and have a WindowWatcher cancel them.
 */
#include "platform/Pickers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Directory.h"
#include "platform/FileOps.h"
#include "platform/SpecialFolders.h"
#include "tests/platform/FileFixture.h"
#include "tests/platform/GuiFixture.h"

// With several files the system dialog returns the folder first and then the bare names, each
// ended by a zero, with an empty string at the end. Flag 0x10 puts the folder before each name,
// and 0x20 separates them by CR LF instead of a semicolon. Without 0x10 only the first name gets
// the folder.
TEST(FileDialogChoiceTest, JoinsSeveralFilesByTheFlags) {
    // An octal escape takes up to three octal digits, so \0 ends here only because a letter
    // follows. The literal's own terminator supplies the second zero that closes the list.
    const wchar_t several[] = L"C:\\Data\0a.txt\0b.txt\0c d.txt\0";
    const wchar_t atRoot[] = L"C:\\\0a.txt\0b.txt\0";
    const wchar_t single[] = L"C:\\Data\\only.txt\0";
    struct Row {
        const char* what;
        const wchar_t* buffer;
        // Counted in UTF-16 units, terminators included. The row with 9 units of C:\Data\xy ends
        // after the x, since no zero comes earlier.
        int length;
        unsigned flags;
        const wchar_t* expected;
    } rows[] = {
        {"one file", single, int(sizeof single / 2), 0x2, L"C:\\Data\\only.txt"},
        {"several: first joined, the rest by name after ';'", several, int(sizeof several / 2), 0x2,
         L"C:\\Data\\a.txt;b.txt;c d.txt"},
        {"several, full paths, CR LF", several, int(sizeof several / 2), 0x32,
         L"C:\\Data\\a.txt\r\nC:\\Data\\b.txt\r\nC:\\Data\\c d.txt"},
        {"several, full paths after ';'", several, int(sizeof several / 2), 0x12,
         L"C:\\Data\\a.txt;C:\\Data\\b.txt;C:\\Data\\c d.txt"},
        {"several, names after CR LF", several, int(sizeof several / 2), 0x22, L"C:\\Data\\a.txt\r\nb.txt\r\nc d.txt"},
        {"the root folder keeps one backslash", atRoot, int(sizeof atRoot / 2), 0x12, L"C:\\a.txt;C:\\b.txt"},
        {"a buffer without terminator ends at its length", L"C:\\Data\\xy", 9, 0, L"C:\\Data\\x"},
        {"empty", L"\0", 2, 0x2, L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_STREQ(row.expected, FileDialogChoice(row.buffer, row.length, row.flags).CharsW());
    }
}

namespace {
// What the fake dialog saw, and what it answers.
struct Seen {
    bool save = false;
    DWORD structSize = 0, flags = 0;
    std::wstring initialDir, initialName, title, defaultExt, filter;
    HWND owner = nullptr;
    int calls = 0;
};
Seen g_seen;
std::vector<wchar_t> g_answer;  // written into the buffer; empty: cancel

// A null pointer gets a text of its own, so a test can tell it from an empty string.
std::wstring Terminated(const wchar_t* s) { return s ? std::wstring(s) : std::wstring(L"<null>"); }

BOOL Fake(OPENFILENAMEW* d, bool save) {
    g_seen.save = save;
    g_seen.structSize = d->lStructSize;
    g_seen.flags = d->Flags;
    g_seen.owner = d->hwndOwner;
    g_seen.initialDir = Terminated(d->lpstrInitialDir);
    // lpstrFile carries the proposed name in and the choice out, so it has to be read before the
    // answer overwrites it.
    g_seen.initialName = Terminated(d->lpstrFile);
    g_seen.title = Terminated(d->lpstrTitle);
    g_seen.defaultExt = Terminated(d->lpstrDefExt);
    g_seen.filter.clear();
    // The filter is a list of strings closed by an empty one. Each step skips a string and its
    // zero, and the bars make the zeros visible to a comparison.
    for (const wchar_t* f = d->lpstrFilter; f && *f; f += wcslen(f) + 1) g_seen.filter += std::wstring(f) + L"|";
    ++g_seen.calls;
    EXPECT_EQ(65536u, d->nMaxFile);
    if (g_answer.empty()) return FALSE;
    // The copy has no limit of its own, so an answer must fit in the 65536 characters checked
    // above.
    std::copy(g_answer.begin(), g_answer.end(), d->lpstrFile);
    return TRUE;
}
// The call table takes plain function pointers, which carry no state; hence these two wrappers and
// the globals.
BOOL WINAPI FakeOpen(OPENFILENAMEW* d) { return Fake(d, false); }
BOOL WINAPI FakeSave(OPENFILENAMEW* d) { return Fake(d, true); }

void Answer(const std::wstring& text) {
    g_answer.assign(text.begin(), text.end());
    // One zero ends the last string and the second ends the list. Zeros inside the text are kept,
    // which allows answers with several files.
    g_answer.push_back(0);
    g_answer.push_back(0);
}

class FileDialogTest : public ::testing::Test {
protected:
    FileDialogTest() : scope_(Calls()) {}
    static const CommonDialogCalls& Calls() {
        static CommonDialogCalls calls = [] {
            // Starting from the system's table keeps the real function in the entries that are not
            // replaced.
            CommonDialogCalls c = SystemCommonDialogCalls();
            c.getOpenFileNameW = FakeOpen;
            c.getSaveFileNameW = FakeSave;
            return c;
        }();
        return calls;
    }
    // The globals outlive a test, so they are reset here. With no answer set, the fake cancels.
    void SetUp() override {
        g_seen = Seen();
        g_answer.clear();
    }
    ScopedCommonDialogCalls scope_;
    ScratchFolder folder_{L"filedlg"};
};
}  // namespace

TEST_F(FileDialogTest, BuildsTheDialogFromThePathAndFlags) {
    const DWORD base = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    std::wstring dir = folder_.Path();
    ASSERT_TRUE(MakeFile(folder_.Path(L"exists.txt"), "x"));
    struct Row {
        const char* what;
        unsigned flags;
        std::wstring path;
        const wchar_t* title;
        DWORD expectedFlags;
        std::wstring initialDir, initialName;
        const wchar_t* expectedTitle;
    } rows[] = {
        {"a folder: starts there, no name", 0, dir, nullptr, base, dir + L"\\", L"", L"Open"},
        {"a folder with its backslash", 0, dir + L"\\", nullptr, base, dir + L"\\", L"", L"Open"},
        {"a file in a folder: the folder and the name", 1, folder_.Path(L"new.rtf"), nullptr,
         base | OFN_OVERWRITEPROMPT, dir + L"\\", L"new.rtf", L"Save"},
        {"an invalid name is not offered", 0, dir + L"\\a?b", nullptr, base, dir + L"\\a?b\\", L"", L"Open"},
        {"several files, must exist, not recent", 0x2 | 0x8 | 0x40, dir, L"Pick",
         base | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_DONTADDTORECENT, dir + L"\\", L"", L"Pick"},
        {"several files mean nothing to a save dialog", 0x3, dir, nullptr, base | OFN_OVERWRITEPROMPT, dir + L"\\", L"",
         L"Save"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        String path(row.path.c_str());
        // No answer is set in this test, so each row is cancelled and only the structure handed to
        // the dialog matters.
        EXPECT_FALSE(FileDialog(reinterpret_cast<HWND>(0x1234), row.flags, path, L"Text (*.txt)\0*.txt\0", L".txt",
                                row.title));
        // 76 is the 32-bit size of OPENFILENAMEW up to lpTemplateName. With 8-byte pointers the
        // same fields would take more room.
        EXPECT_EQ(76u, g_seen.structSize) << "the Windows 2000 layout";
        EXPECT_EQ((row.flags & 1) != 0, g_seen.save);
        EXPECT_EQ(row.expectedFlags, g_seen.flags);
        EXPECT_EQ(row.initialDir, g_seen.initialDir);
        EXPECT_EQ(row.initialName, g_seen.initialName);
        EXPECT_EQ(row.expectedTitle, g_seen.title);
        EXPECT_EQ(L"txt", g_seen.defaultExt) << "without the dot";
        EXPECT_EQ(L"Text (*.txt)|*.txt|", g_seen.filter);
        EXPECT_EQ(reinterpret_cast<HWND>(0x1234), g_seen.owner);
    }
}

TEST_F(FileDialogTest, AnswersTheChoiceAndCreatesSavedFilesOnRequest) {
    // 257: a save dialog in the documents folder for an empty path; cancel keeps that folder.
    String path;
    EXPECT_FALSE(FileDialog(nullptr, 257, path, nullptr, nullptr, nullptr));
    String documents = GetDocumentsDir();
    ASSERT_FALSE(documents.IsEmpty());
    EXPECT_TRUE(g_seen.save);
    EXPECT_EQ(Std(documents) + L"\\", g_seen.initialDir);
    EXPECT_EQ(Std(documents) + L"\\", Std(path)) << "cancel leaves the path as the start made it";

    std::wstring chosen = folder_.Path(L"made.rtf");
    Answer(chosen);
    path = String(folder_.Path().c_str());
    ASSERT_TRUE(FileDialog(nullptr, 0x1 | 0x4, path, nullptr, nullptr, nullptr));
    EXPECT_EQ(chosen, Std(path));
    EXPECT_TRUE(Exists(chosen)) << "flag 4 creates the chosen file";
    EXPECT_EQ("", FileBytes(chosen));
    ASSERT_TRUE(MakeFile(chosen, "kept"));
    // The answer is still the same file, which now has contents that creating it anew would lose.
    ASSERT_TRUE(FileDialog(nullptr, 0x1 | 0x4, path, nullptr, nullptr, nullptr));
    EXPECT_EQ("kept", FileBytes(chosen)) << "an existing file is left as it is";

    // The length is needed because the text starts with a zero: two zeros and two names of five
    // characters make 12.
    std::wstring several = folder_.Path() + std::wstring(L"\0a.txt\0b.txt", 12);
    Answer(several);
    ASSERT_TRUE(FileDialog(nullptr, 0x32, path, nullptr, nullptr, nullptr));
    EXPECT_EQ(folder_.Path(L"a.txt") + L"\r\n" + folder_.Path(L"b.txt"), Std(path));
    EXPECT_FALSE(g_seen.save);

    Answer(folder_.Path(L"never.txt"));
    EXPECT_FALSE(Exists(folder_.Path(L"never.txt")));
    ASSERT_TRUE(FileDialog(nullptr, 0x4, path, nullptr, nullptr, nullptr));
    EXPECT_FALSE(Exists(folder_.Path(L"never.txt"))) << "flag 4 is for save dialogs";
}

TEST(FileDialogRealTest, TheSystemDialogOpensAndCancels) {
    ScratchFolder folder(L"realdlg");
    // The watcher has to exist before FileDialog, which does not return until its dialog is
    // closed. It looks for the title that is passed below, so the two texts must agree.
    WindowWatcher watcher(L"#32770", L"Kx pick a file", [](HWND w) { PressButton(w, IDCANCEL); }, 15000);
    String path(folder.Path().c_str());
    EXPECT_FALSE(FileDialog(nullptr, 0, path, L"All\0*.*\0", nullptr, L"Kx pick a file"));
    watcher.Join();
    EXPECT_TRUE(watcher.Found());
    EXPECT_EQ(folder.Path() + L"\\", Std(path));
}

namespace {
struct BrowseSeen {
    UINT flags = 0;
    bool hasRoot = false;
    std::wstring title;
    std::vector<std::pair<UINT, std::wstring>> selections;  // messages that reached the dialog
    LONG style = 0, exStyle = 0;
};
BrowseSeen g_browse;
std::wstring g_pick;  // the folder the fake picks; empty: cancel

LRESULT CALLBACK BrowseRecorder(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == BFFM_SETSELECTIONW) {
        // The text is copied at once, because the sender's pointer need not stay valid after the
        // message. A first parameter of TRUE says that the second is a path and not an item list.
        g_browse.selections.emplace_back(UINT(wp), reinterpret_cast<const wchar_t*>(lp));
        return 0;
    }
    return ::DefWindowProcW(w, m, wp, lp);
}

PIDLIST_ABSOLUTE WINAPI FakeBrowse(BROWSEINFOW* b) {
    g_browse.flags = b->ulFlags;
    g_browse.hasRoot = b->pidlRoot != nullptr;
    g_browse.title = b->lpszTitle ? b->lpszTitle : L"<null>";
    // The dialog's start-up, against a window that records what the callback sends it.
    WNDCLASSW wc = {};
    wc.lpfnWndProc = BrowseRecorder;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    // Registering the class again on a later call fails, and that does no harm: the class from the
    // first call is still there.
    wc.lpszClassName = L"KxBrowseRecorder";
    ::RegisterClassW(&wc);
    // The window starts with both context help styles, so that the test can see the callback take
    // them off.
    HWND dialog = ::CreateWindowExW(WS_EX_CONTEXTHELP, wc.lpszClassName, L"", WS_POPUP | DS_CONTEXTHELP, 0, 0, 10, 10,
                                    nullptr, nullptr, wc.hInstance, nullptr);
    b->lpfn(dialog, BFFM_INITIALIZED, 0, b->lParam);
    g_browse.style = ::GetWindowLongW(dialog, GWL_STYLE);
    g_browse.exStyle = ::GetWindowLongW(dialog, GWL_EXSTYLE);
    // Sent messages reach the recorder directly, but posted ones wait in the queue until this loop
    // dispatches them. The styles are read before it, so they have to be changed during
    // initialization itself.
    MSG msg;
    while (::PeekMessageW(&msg, dialog, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    ::DestroyWindow(dialog);
    if (g_pick.empty()) return nullptr;
    return ::ILCreateFromPathW(g_pick.c_str());
}
}  // namespace

TEST(BrowseForFolderTest, OptionsCallbackAndTheChosenFolder) {
    CommonDialogCalls calls = SystemCommonDialogCalls();
    calls.shBrowseForFolderW = FakeBrowse;
    ScopedCommonDialogCalls scope(calls);
    ScratchFolder folder(L"browse");
    ASSERT_TRUE(::CreateDirectoryW(folder.Path(L"sub").c_str(), nullptr));
    struct Row {
        const char* what;
        uint32_t mode;
        std::wstring initial, pick;
        bool ok;
        // The value expected in ulFlags. 0x8041 is BIF_SHAREABLE, BIF_NEWDIALOGSTYLE and
        // BIF_RETURNONLYFSDIRS; the two mode bits in the third row drop the first of these and add
        // BIF_EDITBOX, which gives 0x51.
        UINT flags;
        bool root;
        // What the callback selects comes from the initial folder, not from the pick:
        // sub\gone\deeper is cut back to sub, the nearest folder that exists. Without a usable
        // folder an empty text is still sent.
        std::wstring selection, chosen;
    } rows[] = {
        {"plain", 0, folder.Path(L"sub"), folder.Path(L"sub"), true, 0x8041, false, folder.Path(L"sub"),
         folder.Path(L"sub")},
        {"a missing initial folder is cut back", 0, folder.Path(L"sub\\gone\\deeper"), folder.Path(), true, 0x8041,
         false, folder.Path(L"sub"), folder.Path()},
        {"no drive at all: no initial folder", 0x20000 | 0x40000, L"Q:\\nothing", folder.Path(), true, 0x51, false,
         L"", folder.Path()},
        {"rooted at the computer", 1, L"", folder.Path(), true, 0x8041, true, L"", folder.Path()},
        {"cancelled", 0, folder.Path(), L"", false, 0x8041, false, folder.Path(), L"unchanged"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        g_browse = BrowseSeen();
        g_pick = row.pick;
        BrowseFolderRequest request;
        request.title = String(L"Choose one");
        request.mode = row.mode;
        request.initialFolder = String(row.initial.c_str());
        request.chosenFolder = String(L"unchanged");
        EXPECT_EQ(row.ok, BrowseForFolder(request));
        EXPECT_EQ(row.mode | 0x100000, request.mode) << "the texts are marked UTF-16";
        EXPECT_EQ(row.flags, g_browse.flags);
        EXPECT_EQ(row.root, g_browse.hasRoot);
        EXPECT_EQ(L"Choose one", g_browse.title);
        EXPECT_EQ(row.chosen, Std(request.chosenFolder));
        EXPECT_EQ(0, g_browse.style & DS_CONTEXTHELP) << "context help taken off";
        EXPECT_EQ(0, g_browse.exStyle & WS_EX_CONTEXTHELP);
        // Windows 7 (as the test system reports itself) gets the selection a second time.
        ASSERT_EQ(2u, g_browse.selections.size());
        for (const auto& selection : g_browse.selections) {
            EXPECT_EQ(UINT(TRUE), selection.first);
            EXPECT_EQ(row.selection, selection.second);
        }
    }
}

TEST(BrowseForFolderTest, RelativeFoldersUnderTheProgramsFolder) {
    CommonDialogCalls calls = SystemCommonDialogCalls();
    calls.shBrowseForFolderW = FakeBrowse;
    ScopedCommonDialogCalls scope(calls);
    std::wstring programs = Std(GetProgramsDir());
    ASSERT_FALSE(programs.empty());
    // This folder is made in the real programs folder, so the process id keeps parallel runs
    // apart.
    std::wstring sub = programs + L"\\KxBrowse" + std::to_wstring(::GetCurrentProcessId());
    ASSERT_TRUE(::CreateDirectoryW(sub.c_str(), nullptr));
    g_browse = BrowseSeen();
    g_pick = sub;
    BrowseFolderRequest request;
    request.mode = kBrowseRootPrograms | kBrowseRelativeToRoot;
    request.initialFolder = String((L"KxBrowse" + std::to_wstring(::GetCurrentProcessId()) + L"\\Missing").c_str());
    // An EXPECT and not an ASSERT, so that the folder is removed even if the call fails.
    EXPECT_TRUE(BrowseForFolder(request));
    ::RemoveDirectoryW(sub.c_str());
    EXPECT_TRUE(g_browse.hasRoot);
    ASSERT_FALSE(g_browse.selections.empty());
    EXPECT_EQ(sub, g_browse.selections[0].second) << "made absolute against the root, then cut back";
    EXPECT_EQ(L"KxBrowse" + std::to_wstring(::GetCurrentProcessId()), Std(request.chosenFolder))
        << "the root's path is taken off the answer";
}

namespace {
PIDLIST_ABSOLUTE WINAPI PickTheComputer(BROWSEINFOW*) {
    // If the lookup fails this stays null, which the picker would take for a cancel. On success
    // the list goes to the caller, as with the real function.
    PIDLIST_ABSOLUTE computer = nullptr;
    ::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer);
    return computer;
}
}  // namespace

TEST(BrowseForFolderTest, ChoicesWithoutAFileSystemPathAreNoFolder) {
    CommonDialogCalls calls = SystemCommonDialogCalls();
    calls.shBrowseForFolderW = PickTheComputer;
    ScopedCommonDialogCalls scope(calls);
    BrowseFolderRequest request;
    request.chosenFolder = String(L"before");
    EXPECT_FALSE(BrowseForFolder(request)) << "the computer itself has no path";
    EXPECT_STREQ(L"before", request.chosenFolder.CharsW());
}

TEST(BrowseForFolderTest, TheSystemPickerOpensAndCancels) {
    // No title is given to search for, because the request's title appears inside the dialog above
    // the tree and not in its caption.
    WindowWatcher watcher(L"#32770", nullptr, [](HWND w) { PressButton(w, IDCANCEL); }, 15000);
    BrowseFolderRequest request;
    request.title = String(L"Kx browse title");
    request.initialFolder = String(L"C:\\windows");
    EXPECT_FALSE(BrowseForFolder(request));
    watcher.Join();
    EXPECT_TRUE(watcher.Found());
}
