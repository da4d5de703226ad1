// The installer's message boxes: the hook that gives each box the language's button labels and
// the button row, and the rules of silent and automatic runs.
#include "installer/MessageBoxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/InstallerState.h"
#include "installer/Payload.h"
#include "installer/Settings.h"
#include "tests/installer/WizardSupport.h"

namespace {

struct BoxCase {
    const char* what;
    UINT style;
    // The same index in buttons and labels means the same button, and the order matters for the
    // checks on places.
    std::vector<int> buttons;         // left to right
    std::vector<std::wstring> labels;  // as shown
    int press;                         // the button the user presses
};

TEST(MessageBoxes, LanguageLabelsOnACentredRow) {
    WizardState state;
    const std::vector<BoxCase> cases = {
        {"yes and no", MB_YESNO, {IDYES, IDNO}, {TextOf(79), TextOf(80)}, IDNO},
        {"retry and cancel", MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, {TextOf(100), TextOf(49)}, IDRETRY},
        {"OK keeps its own label", MB_OKCANCEL, {IDOK, IDCANCEL}, {L"OK", TextOf(49)}, IDCANCEL},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::wstring> labels;
        std::vector<Rect> places;
        int width = 0, gap = 0;
        // The callback runs while ShowMessageBox is still in its modal loop. It copies what it
        // needs into the locals and clicks last, because the controls can't be measured once the
        // box has closed.
        DialogDriver driver({[&](HWND box) {
            for (int id : c.buttons) {
                labels.push_back(ItemText(box, id));
                places.push_back(ItemRect(box, id));
            }
            // Four horizontal dialog units make one base unit, so after MapDialogRect the right
            // edge is that unit's width in pixels for this box's font.
            RECT client, unit = {0, 0, 4, 8};
            ::GetClientRect(box, &client);
            ::MapDialogRect(box, &unit);
            width = client.right;
            gap = unit.right;
            Click(box, c.press);
        }});
        EXPECT_EQ(c.press, ShowMessageBox(L"Question?", L"Caption", c.style | MB_ICONQUESTION));
        ASSERT_EQ(1, driver.Seen());
        EXPECT_EQ(c.labels, labels);
        // Stops the test here if a button wasn't recorded, since the next lines index both places.
        ASSERT_EQ(2u, places.size());
        // The right edge is the last pixel inside the button. With right 99 and a gap of 6 the
        // next button starts at 106, leaving pixels 100 to 105 free.
        EXPECT_EQ(places[0].right + gap + 1, places[1].left);  // one base unit apart
        // Compares the left margin with the right one; an odd remainder can't be halved, hence the
        // tolerance of one pixel.
        EXPECT_NEAR(places[0].left, width - 1 - places[1].right, 1);  // centred
    }
}

TEST(MessageBoxes, EmptyLanguageTextKeepsTheSystemLabel) {
    WizardState state;
    state.SetText(79, L"");
    std::wstring yes, no;
    DialogDriver driver({[&](HWND box) {
        yes = ItemText(box, IDYES);
        no = ItemText(box, IDNO);
        Click(box, IDYES);
    }});
    EXPECT_TRUE(AskYesNo(L"Question?", L"Caption"));
    // The system's own label may carry a leading "&" for the access key, which is skipped before
    // comparing. The expected word needs an English Windows.
    EXPECT_EQ(L"Yes", yes.substr(yes.find_first_not_of(L"&")));
    EXPECT_EQ(TextOf(80), no);
}

TEST(MessageBoxes, SilentRunsAnswerWithoutABox) {
    WizardState state;
    SilentMode = true;
    DialogDriver driver({});
    EXPECT_TRUE(AskYesNo(L"Question?", L"Caption"));
    EXPECT_TRUE(AskOkCancel(L"Question?", L"Caption"));
    // 1 is IDOK, returned here although the style has only Yes and No. AskYesNo still answers
    // true, so a silent run counts as agreement there.
    EXPECT_EQ(1, ShowMessageBox(L"Note", nullptr, MB_YESNO));
    ErrorBox(L"Broken");
    EXPECT_EQ(0, driver.Seen());
}

TEST(MessageBoxes, ErrorBoxesInAutomaticRunsOnlyWhenAsked) {
    WizardState state;
    AutomaticMode = true;
    std::vector<std::wstring> seen;
    // One callback for each box that should appear. A box from the first or the blank call would
    // use up a callback and put a wrong entry in the list.
    DialogDriver driver({[&](HWND box) {
        seen.push_back(TextOfWindow(box) + L"|" + MessageBoxText(box));
        Click(box, IDOK);
    }, [&](HWND box) {
        seen.push_back(TextOfWindow(box) + L"|" + MessageBoxText(box));
        Click(box, IDOK);
    }});
    ErrorBox(L"not shown");
    // This bit lets error boxes through in an automatic run; the call just before it shows the
    // rule without the bit.
    InstallOptions2 = 0x8;
    ErrorBox(L"  ");  // blank: nothing
    ErrorBox(L"Disk full");
    // Text 21 is the caption of error boxes. Once it is empty, the next box falls back to "Error".
    state.SetText(21, L"");
    ErrorBoxFormat(L"%d files failed", 3);
    EXPECT_EQ((std::vector<std::wstring>{TextOf(21) + L"|Disk full", L"Error|3 files failed"}), seen);
}

}  // namespace
