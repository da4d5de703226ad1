/*
 * Starts programs and opens documents through ShellExecute, or through the shell object of the
 * running desktop. The 8-bit entry first resolves markers and file addresses, then calls the ANSI
 * function or, where the text needs UTF-16, goes on through the wide entry. Both entries clear the
 * last error, call through the table that g_calls points to, retry once as "runas" on a refusal
 * and let Finish judge the result. The desktop route uses neither the table nor the retry and
 * answers with an HRESULT.
 */
#include "platform/ShellLaunch.h"

#include <exdisp.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>
#include <shellapi.h>
// The method of IShellDispatch2, not the character-width macro of the shell function.
#undef ShellExecute

#include "core/CodePage.h"
#include "core/UrlCodec.h"
#include "platform/FileOps.h"
#include "platform/Path.h"
#include "platform/detail/ComRef.h"

namespace {
const ShellExecuteCalls kRealCalls = {::ShellExecuteA, ::ShellExecuteW};
// Read anew on each launch, so a table put in place takes effect at the next call, for the whole
// process.
const ShellExecuteCalls* g_calls = &kRealCalls;

// Wants raised rights: the shell answers SE_ERR_ACCESSDENIED.
constexpr INT_PTR kAccessDenied = 5;

// Decides whether a refused call may be retried as "runas". A refused "print" must not turn into
// running the file with raised rights.
bool IsDefaultVerbA(const char* verb) { return !verb || String(verb).IsEqualNoCase("open"); }
bool IsDefaultVerbW(const wchar_t* verb) { return !verb || String(verb).IsEqualNoCaseWStr(L"open"); }

// ShellExecute returns a number dressed as an HINSTANCE: above 32 is success, so 42 gives true and
// 2 gives false. On failure the last error stays as the call left it.
bool Finish(INT_PTR result) {
    if (result > 32) {
        ::SetLastError(0);
        return true;
    }
    return false;
}

// A text argument from the ANSI code page, keeping null as null.
const wchar_t* AnsiToWide(const char* text, String& wide) {
    // A null verb has to stay null: as an empty text it would fail IsDefaultVerbW and lose the
    // retry. The pointer returned below belongs to wide, which must outlive its use.
    if (!text) return nullptr;
    CodePageToString(text, INT_MAX, wide, -1);
    return wide.CharsW();
}

// The other arguments of RunShell in UTF-16: the folder as a path text, the parameters and the
// verb from the ANSI code page.
bool RunShellConverted(const String& wideFile, const char* parameters, const char* folder, const char* verb,
                       int show) {
    // These own the converted texts until RunShellW returns.
    String wideFolder, wideParameters, wideVerb;
    ToWide(String(folder), wideFolder, -1);
    return RunShellW(wideFile.CharsW(), AnsiToWide(parameters, wideParameters), wideFolder.CharsW(),
                     AnsiToWide(verb, wideVerb), show);
}

// Owns a BSTR.
class Bstr {
public:
    explicit Bstr(const wchar_t* text) : b_(::SysAllocString(text ? text : L"")) {}
    ~Bstr() { ::SysFreeString(b_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR Get() const { return b_; }

private:
    BSTR b_;
};

// A VARIANT that is cleared on every way out.
class Variant {
public:
    Variant() { ::VariantInit(&v_); }
    explicit Variant(const wchar_t* text) : Variant() {
        v_.vt = VT_BSTR;
        v_.bstrVal = ::SysAllocString(text ? text : L"");
    }
    explicit Variant(int value) : Variant() {
        v_.vt = VT_I4;
        v_.lVal = value;
    }
    ~Variant() { ::VariantClear(&v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    VARIANT& Get() { return v_; }

private:
    VARIANT v_;
};


// The result of a step that hands out an interface: a success without one is E_NOINTERFACE.
template <class T>
HRESULT Checked(HRESULT hr, const ComRef<T>& out) {
    // out is a reference, so it is looked at after the call that fills it, though both stand in
    // one expression. A lookup that answers S_FALSE without an interface thus ends the chain
    // before a null pointer is used.
    if (FAILED(hr)) return hr;
    return out.Get() ? hr : E_NOINTERFACE;
}
}  // namespace

const ShellExecuteCalls& TheShellExecuteCalls() { return *g_calls; }

// Keeps the address of calls, not a copy, so the table must outlive this object. Nested scopes
// must end in reverse order, because each puts back the pointer it found.
ScopedShellExecuteCalls::ScopedShellExecuteCalls(const ShellExecuteCalls& calls) : previous_(g_calls) {
    g_calls = &calls;
}
ScopedShellExecuteCalls::~ScopedShellExecuteCalls() { g_calls = previous_; }

bool RunShell(const char* file, const char* parameters, const char* folder, const char* verb, int show) {
    if (!file || !*file) {
        ::SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    if (!folder) folder = "";
    // One marked text sends the whole call down the wide route, since a single ShellExecute call
    // takes its texts in one width.
    if (file[0] == '|' || folder[0] == '|') {
        String wideFile;
        ToWide(String(file), wideFile, -1);
        return RunShellConverted(wideFile, parameters, folder, verb, show);
    }
    String name(file);
    if (name.StartsWith("file:///")) {
        String rest = name.Mid(8, INT_MAX);
        if (FileExistsA(rest.Chars())) {
            name = rest;
        } else {
            // A file address writes a blank as %20; a plus sign is a plus sign.
            rest.SearchReplaceStr("+", "%2B");
            UrlDecode(rest);
            String wide;
            // If no file has the decoded name, its bytes are read as UTF-8 and the launch goes on
            // in UTF-16. If that conversion fails, name still holds the whole address and the
            // shell gets it unchanged.
            if (FileExistsA(rest.Chars())) name = rest;
            else if (CodePageStringToWide(rest, wide, CP_UTF8)) return RunShellConverted(wide, parameters, folder, verb, show);
        }
    }
    const ShellExecuteCalls& calls = TheShellExecuteCalls();
    ::SetLastError(0);
    INT_PTR result = INT_PTR(calls.executeA(nullptr, verb, name.Chars(), parameters, folder, show));
    if (result == kAccessDenied && IsDefaultVerbA(verb))
        result = INT_PTR(calls.executeA(nullptr, "runas", name.Chars(), parameters, folder, show));
    return Finish(result);
}

// Passes the file on as given: the "|" marker and file addresses are handled in RunShell alone.
bool RunShellW(const wchar_t* file, const wchar_t* parameters, const wchar_t* folder, const wchar_t* verb,
               int show) {
    if (!file || !*file) {
        ::SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    if (!folder) folder = L"";
    const ShellExecuteCalls& calls = TheShellExecuteCalls();
    ::SetLastError(0);
    INT_PTR result = INT_PTR(calls.executeW(nullptr, verb, file, parameters, folder, show));
    if (result == kAccessDenied && IsDefaultVerbW(verb))
        result = INT_PTR(calls.executeW(nullptr, L"runas", file, parameters, folder, show));
    return Finish(result);
}

bool ShellOpen(const char* file, const char* folder, int show) {
    return RunShell(file, nullptr, folder, nullptr, show);
}

bool ShellOpenW(const wchar_t* file, const wchar_t* folder, int show) {
    return RunShellW(file, nullptr, folder, nullptr, show);
}

// Walks from the list of shell windows to the desktop window, its browser, its active view and
// that view's automation object, whose Application is the shell object living in the desktop's
// process. A ShellExecute called on that object therefore starts the child from there. Each step
// needs the interface of the one before, so the first failure returns. The calling thread must
// have COM initialised.
HRESULT ShellExecuteAsDesktopUser(const wchar_t* file, const wchar_t* arguments, const wchar_t* folder,
                                  const wchar_t* verb, int show) {
    ComRef<IShellWindows> windows;
    HRESULT hr = Checked(::CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_IShellWindows,
                                            windows.OutVoid()), windows);
    if (FAILED(hr)) return hr;

    Variant desktop(0), root;
    long handle = 0;
    ComRef<IDispatch> desktopDispatch;
    // SWFO_NEEDDISPATCH asks for the window's IDispatch, which the next steps need; the window
    // handle is not used further.
    hr = windows->FindWindowSW(&desktop.Get(), &root.Get(), SWC_DESKTOP, &handle, SWFO_NEEDDISPATCH,
                               desktopDispatch.Out());
    if (FAILED(hr = Checked(hr, desktopDispatch))) return hr;

    ComRef<IServiceProvider> provider;
    if (FAILED(hr = Checked(desktopDispatch->QueryInterface(IID_IServiceProvider, provider.OutVoid()), provider)))
        return hr;
    ComRef<IShellBrowser> browser;
    if (FAILED(hr = Checked(provider->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.OutVoid()),
                            browser)))
        return hr;
    ComRef<IShellView> view;
    if (FAILED(hr = Checked(browser->QueryActiveShellView(view.Out()), view))) return hr;

    ComRef<IDispatch> background;
    if (FAILED(hr = Checked(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.OutVoid()), background)))
        return hr;
    ComRef<IShellFolderViewDual> folderView;
    if (FAILED(hr = Checked(background->QueryInterface(IID_IShellFolderViewDual, folderView.OutVoid()), folderView)))
        return hr;

    ComRef<IDispatch> application;
    if (FAILED(hr = Checked(folderView->get_Application(application.Out()), application))) return hr;
    ComRef<IShellDispatch2> shell;
    if (FAILED(hr = Checked(application->QueryInterface(IID_IShellDispatch2, shell.OutVoid()), shell))) return hr;

    // The started program may come to the front although the desktop process starts it.
    ::AllowSetForegroundWindow(ASFW_ANY);
    // The wrappers own these values until the call returns; Get only lends them. A null text
    // becomes an empty one.
    Bstr fileText(file);
    Variant argumentsValue(arguments), folderValue(folder), verbValue(verb), showValue(show);
    return shell->ShellExecute(fileText.Get(), argumentsValue.Get(), folderValue.Get(), verbValue.Get(),
                               showValue.Get());
}
