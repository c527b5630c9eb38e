// The panes' rules without windows: what clicks, keys, pointer moves and edits lead to on the
// project window, and which commands the menu and the toolbar offer in each state.
#include "lecturecapture/ControlPaneLogic.h"
#include "lecturecapture/PreviewPaneLogic.h"
#include "lecturecapture/SlideListPaneLogic.h"
#include "lecturecapture/StatusPaneLogic.h"
#include "lecturecapture/WebBrowserPaneLogic.h"
#include "support/FakeProjectWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <tuple>

using namespace Tamrovel::Recorder;
using Tamrovel::Testing::CFakeProjectWindow;
using Strings = std::vector<std::string>;

// Checks the pane rules without any windows. Each logic class is fed a recording state, clicks,
// keys, pointer moves or edits. The calls it makes on a CFakeProjectWindow are compared as strings
// such as "PPTGoNext" or "AddMouseMoveScript 120 88". States are bare numbers: the menu and key
// tests treat 2 and 3 as running and paused, and the status texts name 1, 4 and 5 as starting,
// stopping and ready. The logic keeps the state it was last given through UpdateMenuState or
// UpdateButtonState, so that call comes before the events it governs. Take() returns the recorded
// calls and clears them, so one fake can check several steps in turn.
TEST(SlidePaneLogic, PointerMovesAreReportedOnlyWhileRecordingRunsWithThePointerShown)
{
    // One run: the recording state, whether the pointer is shown, the complete flag passed with
    // the move, and the calls expected from one move followed by one leave.
    struct Case {
        int state;
        bool pointerShown;
        bool complete;
        Strings expected;
    };
    // The move at 120, 88 followed by the leave, which the logic reports as the off-screen point
    // -1000, -1000.
    const Strings both = {"AddMouseMoveScript 120 88", "AddMouseMoveScript -1000 -1000"};
    // The leave comes from the window, not from the frame's document: its state does not count.
    const Case cases[] = {
        {2, true, true, both}, {2, false, true, {}}, {2, true, false, {"AddMouseMoveScript -1000 -1000"}},
        {1, true, true, {}},   {3, true, true, {}},  {4, true, true, {}},
        {5, true, true, {}},
    };
    // A fresh fake and a fresh logic for each case, so no state or recorded call carries over from
    // the case before.
    for (const Case& c : cases) {
        CFakeProjectWindow project;
        project.state = c.state;
        CWebBrowserPaneLogic logic;
        logic.UpdateMenuState(c.state, c.pointerShown, false);
        // With complete false the move is dropped, but in state 2 with the pointer shown the leave
        // is still reported.
        logic.OnSlideMouseMove(project, c.complete, 120, 88);
        logic.OnMouseLeave(project);
        EXPECT_EQ(project.calls, c.expected) << "state " << c.state << " shown " << c.pointerShown;
    }
}

// Coordinates keep only their low 16 bits as a signed value.
TEST(SlidePaneLogic, CoordinatesAreSixteenBitWholeNumbers)
{
    CFakeProjectWindow project;
    project.state = 2;
    CWebBrowserPaneLogic logic;
    logic.UpdateMenuState(2, true, false);
    // 65536 + 7 = 65543 wraps to 7, while -3 stays -3.
    logic.OnSlideMouseMove(project, true, 65536 + 7, -3);
    EXPECT_EQ(project.Take(), Strings{"AddMouseMoveScript 7 -3"});
}

TEST(SlidePaneLogic, ClicksAndKeysLeadToTheNextStepOrTheMenu)
{
    CFakeProjectWindow project;
    CWebBrowserPaneLogic logic;
    using Action = CWebBrowserPaneLogic::PressAction;
    // Left on the slide goes on; left on a link is left to the page; right opens the menu in any state.
    EXPECT_EQ(logic.OnSlideMouseDown(project, 1, false), Action::next);
    // A left click on a link returns none and makes no call, leaving the click to the page.
    EXPECT_EQ(logic.OnSlideMouseDown(project, 1, true), Action::none);
    // Button 2 is the right button: it asks for the menu and makes no call itself.
    EXPECT_EQ(logic.OnSlideMouseDown(project, 2, false), Action::menu);
    // Any other button is ignored.
    EXPECT_EQ(logic.OnSlideMouseDown(project, 4, false), Action::none);
    // Only the plain left click reached the project window.
    EXPECT_EQ(project.Take(), Strings{"PPTGoNext"});

    // Space and Enter go on; Escape stops only while stopping is offered (running or paused).
    EXPECT_TRUE(logic.OnKey(project, 32));
    // Key 13 goes on exactly like key 32, each adding one PPTGoNext.
    EXPECT_TRUE(logic.OnKey(project, 13));
    // In a fresh logic stopping is not offered yet, so key 27 is not handled; key 65 is never
    // handled.
    EXPECT_FALSE(logic.OnKey(project, 27));
    EXPECT_FALSE(logic.OnKey(project, 65));
    EXPECT_EQ(project.Take(), (Strings{"PPTGoNext", "PPTGoNext"}));
    for (int state : {2, 3}) {
        logic.UpdateMenuState(state, true, true);
        EXPECT_TRUE(logic.OnKey(project, 27));
        // Full screen is left before the stop is asked for, in that order.
        EXPECT_EQ(project.Take(), (Strings{"ShowFullScreen false", "StopRecord"}));
    }
    // Starting and stopping keep what they showed before.
    logic.UpdateMenuState(4, true, false);
    // State 4 keeps stopping offered from state 3, so key 27 still stops; state 5 withdraws it.
    EXPECT_TRUE(logic.OnKey(project, 27));
    logic.UpdateMenuState(5, true, false);
    EXPECT_FALSE(logic.OnKey(project, 27));
}

TEST(SlidePaneLogic, ResizesAndPageLoadsGoToTheProjectWindowWhenThereIsOne)
{
    CWebBrowserPaneLogic logic;
    // Without a project window, resizes and page loads are dropped rather than dereferenced.
    logic.OnResize(nullptr, 800, 600);
    logic.OnNavigateComplete(nullptr, "file:///x");
    CFakeProjectWindow project;
    logic.OnResize(&project, 800, 600);
    // The file address becomes a path: the scheme and the fragment go, and the percent escapes are
    // decoded as UTF-8 bytes.
    logic.OnNavigateComplete(&project, "file:///home/t/%E8%AF%BE%20one/ppt/slide0002.htm#top");
    // A non-file address is passed on unchanged.
    logic.OnNavigateComplete(&project, "about:blank");
    EXPECT_EQ(project.Take(), (Strings{"AddSetScaleScript 800 600", "UpdateUrlState /home/t/课 one/ppt/slide0002.htm",
                                       "UpdateUrlState about:blank"}));
}

TEST(SlidePaneLogic, MenuStateFollowsTheRecordingState)
{
    struct Case {
        int state;
        bool pointerShown;
        bool fullScreen;
        // The expected values of all eight items, in the order the comment below lists them.
        SlideMenuState expected;
    };
    // start, pause, stop enabled, start full screen, next, hide pointer, show pointer, exit full screen
    const Case cases[] = {
        {5, true, false, {true, false, false, true, true, true, false, false}},
        {2, true, false, {false, true, true, true, true, true, false, false}},
        {3, false, true, {true, false, true, false, true, false, true, false}},
    };
    // A fresh logic per case, so items are not left over from another state.
    for (const Case& c : cases) {
        CWebBrowserPaneLogic logic;
        logic.UpdateMenuState(c.state, c.pointerShown, c.fullScreen);
        const SlideMenuState& m = logic.GetMenuState();
        const SlideMenuState& e = c.expected;
        EXPECT_EQ(std::tie(m.startShown, m.pauseShown, m.stopEnabled, m.startFullShown, m.nextEnabled,
                           m.hideFeruleShown, m.showFeruleShown, m.exitFullShown),
                  std::tie(e.startShown, e.pauseShown, e.stopEnabled, e.startFullShown, e.nextEnabled,
                           e.hideFeruleShown, e.showFeruleShown, e.exitFullShown))
            << "state " << c.state;
        // IsPointerShown echoes the flag last given to UpdateMenuState.
        EXPECT_EQ(logic.IsPointerShown(), c.pointerShown);
    }
    // States 1 and 4 leave the three recording items as the state before set them.
    CWebBrowserPaneLogic logic;
    logic.UpdateMenuState(2, true, false);
    // Pause and stop stay as state 2 set them, while the pointer items follow the new hidden flag.
    logic.UpdateMenuState(4, false, false);
    EXPECT_TRUE(logic.GetMenuState().pauseShown);
    EXPECT_TRUE(logic.GetMenuState().stopEnabled);
    EXPECT_TRUE(logic.GetMenuState().showFeruleShown);
    // The next item is set on its own, whatever the recording state.
    logic.UpdateNextState(false);
    EXPECT_FALSE(logic.GetMenuState().nextEnabled);
}

TEST(SlidePaneLogic, MenuCommands)
{
    using Command = CWebBrowserPaneLogic::MenuCommand;
    const std::pair<Command, Strings> cases[] = {
        {Command::start, {"StartRecord"}},
        {Command::pause, {"PauseRecord"}},
        {Command::stop, {"ShowFullScreen false", "StopRecord"}},
        {Command::startFullScreen, {"ShowFullScreen true", "StartRecord"}},
        {Command::next, {"PPTGoNext"}},
        {Command::hideFerule, {"ShowFerule false"}},
        {Command::showFerule, {"ShowFerule true"}},
        {Command::exitFullScreen, {"ShowFullScreen false"}},
    };
    // One logic serves every command without UpdateMenuState, so RunCommand issues its calls
    // whatever the menu currently shows.
    CWebBrowserPaneLogic logic;
    for (const auto& [command, expected] : cases) {
        CFakeProjectWindow project;
        logic.RunCommand(project, command);
        EXPECT_EQ(project.calls, expected);
    }
}

TEST(SlidePaneLogic, GotoMenuListsTheSlides)
{
    CWebBrowserPaneLogic logic;
    // Before any slide list there is one placeholder item.
    ASSERT_EQ(logic.GetGotoItems().size(), 1u);
    EXPECT_EQ(logic.GetGotoItems()[0].caption, "<无>");
    CFakeProjectWindow project;
    // Choosing the placeholder makes no call.
    logic.RunGoto(project, 0);
    EXPECT_TRUE(project.calls.empty());

    logic.SetSlideList({"1 开始", "2 Second", "3 Third"});
    logic.UpdatePPTCaption(1, "2 改过");
    logic.UpdatePPTCaption(7, "8 none");
    logic.SetSelectedSlide(2);
    // A shorter list hides the items it no longer needs.
    logic.SetSlideList({"1 开始", "2 改过"});
    logic.SetSelectedSlide(1);
    const auto& items = logic.GetGotoItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].caption, "1 开始");
    EXPECT_EQ(items[1].caption, "2 改过");
    EXPECT_FALSE(items[2].shown);
    // Only the item for the selected slide, index 1, is checked.
    EXPECT_TRUE(items[1].checked);
    EXPECT_FALSE(items[0].checked || items[2].checked);
    logic.RunGoto(project, 1);
    // The hidden third item makes no call, so only the first goto reaches the project window.
    logic.RunGoto(project, 2);
    EXPECT_EQ(project.Take(), Strings{"NavigateToSlide 1"});
}

TEST(SlidePaneLogic, FrameMessages)
{
    // Fields are separated by the 0x1f character: kind first, then the frame's name, then the
    // kind's own fields.
    const std::string sep(1, '\x1f');
    FrameMessage m = ParseFrameMessage("load" + sep + "PPTSld" + sep + "file:///a/b" + sep + "c.htm");
    EXPECT_EQ(m.kind, FrameMessage::Kind::load);
    // "PPTSld" is the name that marks the slide frame.
    EXPECT_TRUE(IsSlideFrame(m.frame));
    // The address takes everything after the frame field, later separators included.
    EXPECT_EQ(m.url, "file:///a/b" + sep + "c.htm");
    m = ParseFrameMessage("move" + sep + "PPTSld" + sep + "1" + sep + "12" + sep + "-4");
    // A move carries the complete flag ("1" is true), then x and y.
    EXPECT_EQ(std::tie(m.kind, m.complete, m.x, m.y), std::make_tuple(FrameMessage::Kind::move, true, 12, -4));
    m = ParseFrameMessage("down" + sep + "PPTSld" + sep + "1" + sep + "1" + sep + "3" + sep + "4");
    // A press carries the button, the on-link flag and two further fields that are not checked
    // here.
    EXPECT_EQ(std::tie(m.kind, m.button, m.onLink), std::make_tuple(FrameMessage::Kind::down, 1, true));
    m = ParseFrameMessage("leave" + sep);
    EXPECT_EQ(m.kind, FrameMessage::Kind::leave);
    // An empty frame name is not the slide frame.
    EXPECT_FALSE(IsSlideFrame(m.frame));
    m = ParseFrameMessage("key" + sep + sep + "27");
    EXPECT_EQ(std::tie(m.kind, m.keyCode), std::make_tuple(FrameMessage::Kind::key, 27));
    // No text, no separator, too few fields or an unknown kind all give unknown.
    for (const std::string& bad : {std::string(), std::string("move"), "move" + sep + "x", "jump" + sep + "x"})
        EXPECT_EQ(ParseFrameMessage(bad).kind, FrameMessage::Kind::unknown) << bad;
}

TEST(SlidePaneLogic, FileAddressesBecomePaths)
{
    EXPECT_EQ(UrlForProject("file:///tmp/a%20b/ppt/slide0001.htm"), "/tmp/a b/ppt/slide0001.htm");
    // The scheme is matched in any case, a localhost host is dropped and so is the query.
    EXPECT_EQ(UrlForProject("FILE://localhost/tmp/x.htm?y=1"), "/tmp/x.htm");
    // A percent sign without two following hex digits stays as it is.
    EXPECT_EQ(UrlForProject("file:///tmp/100%"), "/tmp/100%");
    // Other schemes are neither stripped nor decoded.
    EXPECT_EQ(UrlForProject("http://host/a%20b"), "http://host/a%20b");
    // The rule forces the picture cursor, with its hot spot, on the page and every element in its
    // body, falling back to auto.
    EXPECT_EQ(FeruleCursorCss("data:image/png;base64,AA==", 3, 4),
              "html, body, body * { cursor: url(\"data:image/png;base64,AA==\") 3 4, auto !important; }");
}

TEST(ControlPaneLogic, ButtonsFollowTheRecordingState)
{
    using L = CControlPaneLogic;
    struct Case {
        int state;
        bool pointerShown;
        // Only whether a final recording exists, which is what enables preview in the ready state.
        bool finalStream;
        // shown: record, pause, hide, show; enabled: stop, pointer, preview, properties
        std::array<bool, 8> expected;
    };
    const Case cases[] = {
        {5, true, false, {true, false, true, false, false, true, false, true}},
        {5, false, true, {true, false, false, true, false, true, true, true}},
        {2, true, true, {false, true, true, false, true, false, false, false}},
        {3, false, false, {true, false, false, true, true, false, false, false}},
    };
    for (const Case& c : cases) {
        CControlPaneLogic logic;
        // Set before UpdateButtonState, which reads it when enabling preview.
        logic.SetFinalStreamExists(c.finalStream);
        logic.UpdateButtonState(c.state, c.pointerShown, true);
        const std::array<bool, 8> got = {
            logic.GetButton(L::btnRecord).shown,     logic.GetButton(L::btnPause).shown,
            logic.GetButton(L::btnHideFerule).shown, logic.GetButton(L::btnShowFerule).shown,
            logic.GetButton(L::btnStop).enabled,     logic.GetButton(L::btnFerule).enabled,
            logic.GetButton(L::btnPreview).enabled,  logic.GetButton(L::btnProperties).enabled};
        EXPECT_EQ(got, c.expected) << "state " << c.state;
    }
    // Starting and stopping keep record, pause, stop and properties; the other rules still apply.
    CControlPaneLogic logic;
    logic.UpdateButtonState(2, true, false);
    // Pause and stop stay as state 2 left them; ferule and properties are disabled, and
    // show-pointer follows the hidden flag.
    logic.UpdateButtonState(4, false, false);
    EXPECT_TRUE(logic.GetButton(L::btnPause).shown);
    EXPECT_TRUE(logic.GetButton(L::btnStop).enabled);
    EXPECT_FALSE(logic.GetButton(L::btnProperties).enabled);
    EXPECT_FALSE(logic.GetButton(L::btnFerule).enabled);
    EXPECT_TRUE(logic.GetButton(L::btnShowFerule).shown);
    // State 1 also keeps pause, while hide-pointer follows the shown flag.
    logic.UpdateButtonState(1, true, false);
    EXPECT_TRUE(logic.GetButton(L::btnPause).shown);
    EXPECT_TRUE(logic.GetButton(L::btnHideFerule).shown);

    logic.UpdateNextState(false);
    // Only the next button follows UpdateNextState; full screen stays enabled.
    EXPECT_FALSE(logic.GetButton(L::btnNext).enabled);
    EXPECT_TRUE(logic.GetButton(L::btnFullScreen).enabled);
}

TEST(ControlPaneLogic, TextsPicturesAndCommands)
{
    using L = CControlPaneLogic;
    CControlPaneLogic logic;
    // Buttons are addressed by position, and these positions hold separators.
    for (int position : {1, 4, 6, 8, 10, 13, 15, 17})
        EXPECT_TRUE(logic.GetButton(position).separator) << position;
    EXPECT_EQ(logic.GetButton(L::btnRecord).caption, "录制");
    EXPECT_EQ(logic.GetButton(L::btnFerule).toolTip, "选择教鞭图案");
    EXPECT_EQ(logic.GetButton(L::btnProperties).picture, 9);
    EXPECT_EQ(logic.GetButton(L::btnFerule).picture, 10);
    logic.UpdateFeruleType(2);
    // The ferule picture follows the pointer type: type 2 gives picture 12.
    EXPECT_EQ(logic.GetButton(L::btnFerule).picture, 12);

    // RunCommand returns true only when it made a call; the ferule and properties buttons and a
    // separator make none here.
    const std::pair<int, Strings> cases[] = {
        {L::btnRecord, {"StartRecord"}},
        {L::btnPause, {"PauseRecord"}},
        {L::btnStop, {"StopRecord"}},
        {L::btnNext, {"PPTGoNext"}},
        {L::btnHideFerule, {"ShowFerule false"}},
        {L::btnShowFerule, {"ShowFerule true"}},
        {L::btnFullScreen, {"ShowFullScreen true", "StartRecord"}},
        {L::btnPreview, {"PreviewResult"}},
        {L::btnFerule, {}},
        {L::btnProperties, {}},
        {1, {}},
    };
    for (const auto& [position, expected] : cases) {
        CFakeProjectWindow project;
        EXPECT_EQ(L::RunCommand(project, position), !expected.empty()) << position;
        EXPECT_EQ(project.calls, expected) << position;
    }
}

TEST(StatusPaneLogic, StateTextsPicturesAndClock)
{
    // States outside 1 to 5 give an empty text and no picture.
    const std::tuple<int, std::string, StatusPicture> cases[] = {
        {1, "正在启动录制...", StatusPicture::none},
        {2, "正在录制", StatusPicture::recording},
        {3, "录制暂停", StatusPicture::paused},
        {4, "正在停止录制...", StatusPicture::none},
        {5, "准备录制", StatusPicture::ready},
        {0, "", StatusPicture::none},
        {6, "", StatusPicture::none},
    };
    for (const auto& [state, text, picture] : cases) {
        const StatusView view = StatusForState(state);
        EXPECT_EQ(view.text, text) << state;
        EXPECT_EQ(view.picture, picture) << state;
    }
    EXPECT_EQ(StatusTimeText(0), "00:00:00");
    // 3723999 ms is 3723 whole seconds, which is 1 h 2 min 3 s; the leftover 999 ms is dropped.
    EXPECT_EQ(StatusTimeText(3723999), "01:02:03");
    // Hours are not capped at two digits.
    EXPECT_EQ(StatusTimeText(100LL * 3600000), "100:00:00");
    const StatusLayout layout = StatusLayoutFor(640);
    // For a 640-pixel strip the time sits 100 and the pointer 30 pixels from the right edge.
    EXPECT_EQ(std::tie(layout.pictureLeft, layout.timeLeft, layout.feruleLeft), std::make_tuple(4, 540, 610));
    // (240 - 20) / 2 = 110 centres a 20-pixel label in a 240-pixel box.
    EXPECT_EQ(PreviewLabelTop(240, 20), 110);
}

TEST(SlideListPaneLogic, ClicksAndEdits)
{
    CFakeProjectWindow project;
    CSlideListPaneLogic::OnRowClicked(project, 2);
    // Row -1 means no row, so no call is made.
    CSlideListPaneLogic::OnRowClicked(project, -1);
    // An accepted edit of row 1 in a list of 3 becomes UpdatePPTCaption with the row and the new
    // text.
    CSlideListPaneLogic::OnLabelEdited(project, 1, 3, "2 Summary", false);
    CSlideListPaneLogic::OnLabelEdited(project, 1, 3, "2 Cancelled", true);
    // A cancelled edit and a row at or past the row count make no call.
    CSlideListPaneLogic::OnLabelEdited(project, 3, 3, "4 Beyond", false);
    EXPECT_EQ(project.Take(), (Strings{"NavigateToSlide 2", "UpdatePPTCaption 1 2 Summary"}));
    EXPECT_TRUE(CSlideListPaneLogic::StartsEditing(112));
    EXPECT_TRUE(CSlideListPaneLogic::StartsEditing(113));
    EXPECT_FALSE(CSlideListPaneLogic::StartsEditing(114));
    // The column leaves 10 pixels of the width unused: 200 gives 190.
    EXPECT_EQ(CSlideListPaneLogic::ColumnWidth(200), 190);
}
