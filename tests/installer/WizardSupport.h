// Helpers of the wizard tests: a language table whose texts name their numbers, the installer
// state those tests change (put back afterwards), and a driver that acts on each dialog of this
// thread from a timer inside the dialog's own message loop.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/String.h"
#include "platform/Graphics.h"
#include "platform/Win.h"

std::wstring W(const String& s);
// The text that the test tables give number n in a language: "<prefix><n>".
std::wstring TextOf(int n, const wchar_t* prefix = L"T");

// Saves the installer state the wizard reads and writes, sets a neutral start (no options,
// interactive, one language "English" whose texts are "T0".."T119"), and restores it all.
class WizardState {
public:
    WizardState();
    ~WizardState();
    WizardState(const WizardState&) = delete;
    WizardState& operator=(const WizardState&) = delete;

    // Replaces the languages: names and, per language, the prefix of its texts.
    void SetLanguages(const std::vector<std::wstring>& names, const std::vector<std::wstring>& prefixes);
    void SetText(int number, const std::wstring& text);  // in every language

private:
    struct Saved;
    Saved* saved_;
};

// Window texts and places, for the checks.
std::wstring TextOfWindow(HWND window);
std::wstring ItemText(HWND dialog, int id);
Rect ItemRect(HWND dialog, int id);  // in the dialog's client coordinates; unavailable when missing
Rect DialogUnits(HWND dialog, int x, int y, int width, int height);  // a template rectangle in pixels
std::wstring MessageBoxText(HWND box);  // the text of a message box (its first text control)
void Click(HWND dialog, int id);  // a posted BN_CLICKED from the control
HWND FindThreadDialog(const std::vector<HWND>& skip);  // the first visible #32770 of this thread

// Acts on the dialogs this thread shows, in the order they appear: each new visible dialog gets
// the next action (none left: it is cancelled and counted as unexpected). Actions run from a
// thread timer, so they must not block: they read the dialog and post what the user would do.
// Later() runs a step on a later tick, for what must wait until a posted click took effect.
class DialogDriver {
public:
    using Action = std::function<void(HWND)>;
    explicit DialogDriver(std::vector<Action> actions);
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    static void Later(std::function<void()> step);
    int Seen() const { return seen_; }
    int Unexpected() const { return unexpected_; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    void OnTick();
    std::vector<Action> actions_;
    std::vector<HWND> handled_;
    std::vector<std::function<void()>> later_;
    UINT_PTR timer_ = 0;
    int seen_ = 0;
    int unexpected_ = 0;
    DWORD lastProgress_ = 0;
};
