/*
 * Sends notifications to web addresses from a background thread, and turns an installer crash into
 * a log entry and, if the user agrees, a report sent over HTTP. QueueNotification creates the
 * thread and the firewall entry when first needed and posts one command per address; Run takes the
 * commands from its inbox and gives them to Send. g_thread is null while there is no thread, which
 * tells later calls whether to start or stop one. g_firewallAdded lets NotifyCleanup remove just
 * what this run added. InstallerCrashed does its work without the notification thread.
 */
#include "installer/Notify.h"

#include "core/CodePage.h"
#include "core/ProductIdentity.h"
#include "core/Streng.h"
#include "crash/CrashHandler.h"
#include "crash/CrashReport.h"
#include "crash/ExceptionDialog.h"
#include "installer/InstallLog.h"
#include "installer/InstallVars.h"
#include "installer/InstallerState.h"
#include "installer/Settings.h"
#include "net/HttpClient.h"
#include "net/Socket.h"
#include "net/Url.h"
#include "net/WinInet.h"
#include "platform/CrashGuard.h"
#include "platform/Firewall.h"
#include "platform/Gui.h"
#include "platform/Process.h"
#include "platform/Thread.h"

namespace {

class NotifyThread : public Thread {
public:
    void Run() override;
};

NotifyThread* g_thread = nullptr;
bool g_firewallAdded = false;

// Bit 0 of param1 picks a POST that carries the failure report; otherwise a plain GET goes out. An
// address that does not parse is dropped without a message.
void Send(const GenericCommand& command) {
    Url url;
    if (!url.Parse(command.text, 3)) return;
    bool post = (command.param1 & 1) != 0;
    String header, body;
    if (post) {
        String report = ProductName;
        report.AppendW(L" ");
        report.Append(Settings.Version);
        report.AppendW(L"\r\n");
        report.Append(ProgramFileName());
        report.AppendW(L"\r\n");
        report.Append(InstallErrorsCopy());
        String utf8;
        WideStringToCodePage(report, utf8, kUtf8CodePage, "?");
        String form;
        BuildMultipartFormV(form, "problems", utf8.Chars(), static_cast<const char*>(nullptr));
        // The form's header and body come back as one text, parted by the first blank line. With
        // that line at offset 60, header gets bytes 0 to 59 plus a line end, and body starts at
        // 64, past the four separator bytes.
        int split = form.FindText("\r\n\r\n");
        if (split < 0) split = form.Length();
        header = form.Mid(0, split);
        header.AppendBytes("\r\n", 2);
        body = form.Mid(split + 4, INT_MAX);
    }
    String response;
    const String& host = url.host;
    String object = url.PathAndQuery();
    int result = WinInetRequest(host.Chars(), object.Chars(), &response, 314, post ? header.Chars() : "",
                                post ? body.Chars() : "", post ? body.Length() : 0, post ? "POST" : "GET", 80, 30000);
    // The internet functions answer a status, or a negative value when they could not send.
    if (result <= 0 && command.text.StartsWith("http:"))
        HttpCall(command.text, &response, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void NotifyThread::Run() {
    for (;;) {
        GenericCommand command;
        if (!GetCommand(command)) {
            Inbox().Wait();
            continue;
        }
        if (command.command == 1) return;
        if (command.command != 0) continue;
        auto send = [&command] { Send(command); };
        RunGuardedCall(send);
    }
}

}  // namespace

void QueueNotification(const char* address, int kind) {
    if (!address || !*address) return;
    auto queue = [address, kind] {
        if (!g_thread) {
            // Runs for the first notification, and again for a later one if the thread could not
            // be started. A refused firewall entry does not stop the sending; it just leaves
            // g_firewallAdded as it was.
            InternetInit(nullptr);
            FirewallProfile profile;
            if (profile.Init() == 0 &&
                FirewallAddApplication(profile, ProgramPath().CharsW(), L"Brelandor Setup Installer", 0) == 0)
                g_firewallAdded = true;
            g_thread = new NotifyThread();
            if (!g_thread->Start(3)) {
                delete g_thread;
                g_thread = nullptr;
                return;
            }
        }
        GenericCommand command;
        command.command = 0;
        command.param1 = kind;
        command.text = String(address);
        ExpandSystemVariables(command.text, Settings.DisplayVersion.Chars());
        g_thread->PostCommand(command);
    };
    RunGuardedCall(queue);
}

void StopNotificationThread() {
    if (!g_thread) return;
    GenericCommand quit;
    quit.command = 1;
    g_thread->PostCommand(quit);
    // A fatal error raised on the notification thread leaves through here too: Wait answers at
    // once on the thread itself instead of waiting for its own end.
    g_thread->Wait();
    g_thread->Release();
    g_thread = nullptr;
}

void NotifyCleanup() {
    if (!g_firewallAdded) return;
    // Cleared before the removal, so a second call does nothing even when the profile could not be
    // opened.
    g_firewallAdded = false;
    FirewallProfile profile;
    if (profile.Init() == 0) FirewallRemoveApplication(profile, ProgramPath().CharsW(), 0);
}

int InstallerCrashed(CrashRecord* record) {
    Streng report;
    WriteCrashReport(*record, report);
    String wide;
    CodePageStringToWide(report.Data(), wide, 1252);
    String entry(L"\r\n\r\nINSTALLER CRASHED!\r\n");
    entry.Append(wide);
    // The crash text joins the failure text before the log is written, and the log is written
    // before the dialog opens, so neither depends on what the user answers.
    AppendInstallErrors(entry);
    WriteInstallLog(InstallErrorsCopy(), false, false);
    String text = report.Data();
    // The dialog gets a pointer into text, so text must not change until the dialog has closed;
    // email and comments are appended afterwards.
    INT_PTR result = dlg_run_w("ExceptionDlg", nullptr, ExceptionDlgProc, reinterpret_cast<LPARAM>(text.Chars()), nullptr);
    if (result != kExceptionInformUs) return 0;
    const ProductIdentity& identity = TheProductIdentity();
    String fileName;
    WideStringToCodePage(ProgramFileName(), fileName, kAnsiCodePage, "?");
    String subject = String::Format("Exception - Installer 41.1.1: %s", fileName.Chars());
    String headers(identity.reportHeader ? identity.reportHeader : "");
    // Stripping the end and adding exactly one line end keeps the next header line separate
    // without leaving a blank line, which would end the headers early.
    headers.TrimRight();
    if (!headers.IsEmpty()) headers.AppendBytes("\r\n", 2);
    const String& email = CrashReportEmail();
    if (!email.IsEmpty()) {
        headers.AppendFormat("X-Exception-Email: %s\r\nReply-To: %s\r\n", email.Chars(), email.Chars());
        text.AppendFormat("\r\nEmail: %s\r\n", email.Chars());
    }
    if (!CrashReportComments().IsEmpty()) {
        text.AppendBytes("\r\nComments:\r\n", 13);
        text.Append(CrashReportComments());
    }
    if (identity.reportFormAddress && *identity.reportFormAddress) {
        BeginWaitCursor();
        String form;
        BuildMultipartFormV(form, "from", identity.supportAddress, "body", text.Chars(), "subject", subject.Chars(),
                            "headers", headers.Chars(), static_cast<const char*>(nullptr));
        SocketStartup();
        String response;
        HttpCall(String(identity.reportFormAddress), &response, 1, nullptr, nullptr, form.Chars(), nullptr, nullptr);
        EndWaitCursor();
    }
    return 1;
}
