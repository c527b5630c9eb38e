#include "DialogDriver.h"

#include "ScreenCapture.h"
#include "foundation/TextLocale.h"
#include "promptkit/ThreadStatusDlg.h"
#include "uikit/ToolOnScreen.h"
#include "uikit/UiWait.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/log.h>
#include <wx/menuitem.h>
#include <wx/statbmp.h>
#include <wx/msgdlg.h>
// After msgdlg.h, which declares the generic box's base.
#include <wx/generic/msgdlgg.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <thread>

namespace Tamrovel::Test {

namespace {

// Runs the tests from a timer of the application's main loop, as the programs' handlers run.
class CTestApp : public wxApp {
public:
    bool OnInit() override
    {
        // Library messages go to the test's output, never into a box that waits for a user. Set
        // here: the application's start puts its own message boxes in place of an earlier choice.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        m_start.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            m_result = RUN_ALL_TESTS();
            ExitMainLoop();
        });
        m_start.StartOnce(1);
        return true;
    }
    // wxEntry returns what OnRun returns; OnExit's value is dropped, so the tests' result goes here.
    int OnRun() override
    {
        wxApp::OnRun();
        return m_result;
    }

private:
    wxTimer m_start;
    int m_result = 1;
};

}  // namespace

int RunUiTests(int argc, char** argv)
{
    // The locale the programs run in, set as their main sets it.
    SetTextLocale();
    testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new CTestApp);
    return wxEntry(argc, argv);
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        Ui::DispatchWaitingEvents();
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool PumpUntilShownOnScreen(wxWindow* window, const wxSize& size, std::chrono::milliseconds limit)
{
    wxWindow* top = wxGetTopLevelParent(window);
    // GDK clears the withdrawn state when the X server reports the window mapped, which a window
    // manager does only after it has placed the window; its size settles once the toolkit knows
    // the frame the window manager drew around it.
    return top && PumpUntil(
                      [top, size] {
                          GdkWindow* gdk = top->GetHandle() ? gtk_widget_get_window(top->GetHandle()) : nullptr;
                          return gdk && !(gdk_window_get_state(gdk) & GDK_WINDOW_STATE_WITHDRAWN) &&
                                 top->GetSize() == size;
                      },
                      limit);
}

void Click(wxWindow* dialog, int buttonId)
{
    wxWindow* button = wxWindow::FindWindowById(buttonId, dialog);
    ASSERT_NE(button, nullptr) << "button " << buttonId;
    wxCommandEvent click(wxEVT_BUTTON, buttonId);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

bool HasKeyboardFocus(wxWindow* window)
{
    GtkWidget* widget = window ? window->GetHandle() : nullptr;
    GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
    if (!top || !GTK_IS_WINDOW(top))
        return false;
    // The focus may be a widget inside the window's own (the entry of a text control).
    for (GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(top)); focus; focus = gtk_widget_get_parent(focus)) {
        if (focus == widget)
            return true;
    }
    return false;
}

std::string TitleOnScreen(wxWindow* window)
{
    GtkWidget* top = window && window->GetHandle() ? gtk_widget_get_toplevel(window->GetHandle()) : nullptr;
    GdkWindow* gdk = top ? gtk_widget_get_window(top) : nullptr;
    if (!gdk)
        return {};
    GdkAtom type = GDK_NONE;
    gint format = 0, length = 0;
    guchar* data = nullptr;
    if (!gdk_property_get(gdk, gdk_atom_intern_static_string("_NET_WM_NAME"),
                          gdk_atom_intern_static_string("UTF8_STRING"), 0, 4096, FALSE, &type, &format, &length, &data))
        return {};
    std::string title(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    g_free(data);
    return title;
}

namespace {

// Whether the window manager stacks the top-level window above every other one; true when it does
// not tell its stacking.
bool IsTopmost(GdkWindow* top)
{
    GList* stack = gdk_screen_get_window_stack(gdk_window_get_screen(top));
    if (!stack)
        return true;
    const bool topmost = g_list_last(stack)->data == top;
    g_list_free_full(stack, g_object_unref);
    return topmost;
}

}  // namespace

bool SaveFramedScreenshot(wxWindow* window, const std::filesystem::path& png)
{
    wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
    GdkWindow* gdk = top && top->GetHandle() ? gtk_widget_get_window(top->GetHandle()) : nullptr;
    if (!gdk)
        return false;
    top->Raise();
    // Photographed once the window manager put it on top and it painted itself after that.
    PumpUntil([&] { return IsTopmost(gdk) && Ui::ViewableOnServer(top); }, std::chrono::seconds(2));
    bool painted = false;
    GdkFrameClock* clock = gdk_window_get_frame_clock(gdk);
    const gulong note = clock ? g_signal_connect_swapped(clock, "after-paint",
                                                         G_CALLBACK(+[](bool* flag) { *flag = true; }), &painted)
                              : 0;
    gtk_widget_queue_draw(top->GetHandle());
    PumpUntil([&] { return painted || !clock; }, std::chrono::seconds(2));
    if (note)
        g_signal_handler_disconnect(clock, note);
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    return SaveScreenArea(wxRect(frame.x, frame.y, frame.width, frame.height), png);
}

wxRect ToolScreenRect(wxToolBar* bar, int toolId)
{
    return bar ? Tamrovel::Ui::ToolOnScreen(*bar, toolId) : wxRect();
}

namespace {

// The tool the bar says the pointer is on once the pointer stands at each point asked for.
class CPointerProbe {
public:
    explicit CPointerProbe(wxToolBar& bar) : m_bar(bar) { m_bar.Bind(wxEVT_TOOL_ENTER, &CPointerProbe::OnEnter, this); }
    ~CPointerProbe() { m_bar.Unbind(wxEVT_TOOL_ENTER, &CPointerProbe::OnEnter, this); }

    int ToolAt(const wxPoint& point)
    {
        m_pointer.MouseMove(point);
        // The moves the server made reach this program before the events are read.
        gdk_display_sync(gdk_display_get_default());
        PumpUntil([] { return false; }, std::chrono::milliseconds(15));
        return m_hovered;
    }

private:
    void OnEnter(wxCommandEvent& event)
    {
        m_hovered = event.GetSelection();
        event.Skip();
    }

    wxToolBar& m_bar;
    wxUIActionSimulator m_pointer;
    int m_hovered = wxID_ANY;
};

// The first point from inside toward outside (one step apart) that is no longer on the tool; the
// edge lies between it and the point before.
int EdgeFrom(int inside, int outside, const std::function<bool(int)>& on)
{
    while (std::abs(outside - inside) > 1) {
        const int middle = (inside + outside) / 2;
        (on(middle) ? inside : outside) = middle;
    }
    return outside;
}

}  // namespace

wxRect ToolFoundByPointer(wxToolBar* bar, int toolId)
{
    if (!bar)
        return {};
    CPointerProbe probe(*bar);
    const wxRect area = bar->GetScreenRect();
    const int middleY = area.y + area.height / 2;
    int x = area.x;
    while (x < area.GetRight() && probe.ToolAt(wxPoint(x, middleY)) != toolId)
        x += 6;
    if (x >= area.GetRight())
        return {};
    const auto onX = [&](int at) { return probe.ToolAt(wxPoint(at, middleY)) == toolId; };
    const int left = EdgeFrom(x, area.x - 1, onX) + 1;
    int outsideRight = x;
    while (outsideRight <= area.GetRight() && onX(outsideRight))
        outsideRight += 6;
    const int right = EdgeFrom(x, outsideRight, onX) - 1;
    const int middleX = (left + right) / 2;
    const auto onY = [&](int at) { return probe.ToolAt(wxPoint(middleX, at)) == toolId; };
    const int top = EdgeFrom(middleY, area.y - 1, onY) + 1;
    const int bottom = EdgeFrom(middleY, area.GetBottom() + 1, onY) - 1;
    return wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

bool MenuItemHasKey(const wxMenuItem& item)
{
    GList* keys = item.GetMenuItem() ? gtk_widget_list_accel_closures(item.GetMenuItem()) : nullptr;
    const bool has = keys != nullptr;
    g_list_free(keys);
    return has;
}

wxDialog* ShownJobBox(const std::string& title)
{
    for (wxWindow* window : wxTopLevelWindows) {
        auto* box = dynamic_cast<wxDialog*>(window);
        if (box && box->IsShown() && box->GetTitle().utf8_string() == title &&
            box->FindWindow(Dialog::MFC::CThreadStatusDlg::IDC_BUTTON_CANCEL))
            return box;
    }
    return nullptr;
}

namespace {

std::string ShownWidgetText(GtkWidget* widget)
{
    if (!widget)
        return {};
    if (GTK_IS_LABEL(widget))
        return gtk_label_get_text(GTK_LABEL(widget));
    std::string text;
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child && text.empty(); child = child->next)
            text = ShownWidgetText(GTK_WIDGET(child->data));
        g_list_free(children);
    }
    return text;
}

void CollectAmpersands(GtkWidget* widget, gpointer list)
{
    if (GTK_IS_LABEL(widget)) {
        const std::string text = gtk_label_get_text(GTK_LABEL(widget));
        if (text.find('&') != std::string::npos)
            static_cast<std::vector<std::string>*>(list)->push_back(text);
    }
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), &CollectAmpersands, list);
}

// The last shown and drawn top-level GTK window that matches; null when none is.
GtkWidget* ShownTopLevel(const std::function<bool(GtkWidget*)>& match)
{
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        auto* widget = GTK_WIDGET(w->data);
        if (gtk_widget_get_visible(widget) && gtk_widget_get_mapped(widget) && match(widget))
            found = widget;
    }
    g_list_free(windows);
    return found;
}

// Ticks of 50 ms a window waits after it is drawn, so that a loaded machine has painted it.
constexpr int kTicksShown = 6;

// The first drawn picture inside the widget (a GTK box's icon); null when there is none.
GtkWidget* ShownImage(GtkWidget* widget)
{
    if (GTK_IS_IMAGE(widget))
        return gtk_widget_get_mapped(widget) && gtk_image_get_storage_type(GTK_IMAGE(widget)) != GTK_IMAGE_EMPTY
                   ? widget
                   : nullptr;
    GtkWidget* found = nullptr;
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child && !found; child = child->next)
            found = ShownImage(GTK_WIDGET(child->data));
        g_list_free(children);
    }
    return found;
}

// Where a shown window's drawing is on the screen, its frame left out.
wxRect ShownArea(GtkWidget* window)
{
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(window), &x, &y);
    return wxRect(x, y, gtk_widget_get_allocated_width(window), gtk_widget_get_allocated_height(window));
}

// The suite's message box (the generic wx box) shown and drawn now; null when none is.
wxDialog* ShownGenericBox()
{
    for (wxWindow* window : wxTopLevelWindows) {
        auto* box = dynamic_cast<wxGenericMessageDialog*>(window);
        if (box && box->IsShown() && box->GetHandle() && gtk_widget_get_mapped(box->GetHandle()))
            return box;
    }
    return nullptr;
}

}  // namespace

std::string ShownText(wxWindow* window)
{
    return window ? ShownWidgetText(window->GetHandle()) : std::string();
}

std::vector<std::string> ShownAmpersands(wxWindow* window)
{
    std::vector<std::string> texts;
    if (window && window->GetHandle())
        CollectAmpersands(window->GetHandle(), &texts);
    return texts;
}

CMessageBoxClicker::CMessageBoxClicker(int answer, std::filesystem::path png)
    : m_answer(answer),
      m_png(std::move(png)),
      m_source(g_timeout_add(50, &CMessageBoxClicker::Tick, this))
{
}

CMessageBoxClicker::~CMessageBoxClicker()
{
    if (!m_answered)
        g_source_remove(m_source);
}

std::string CMessageBoxClicker::ButtonText(int id) const
{
    for (const auto& [button, text] : m_buttons)
        if (button == id)
            return text;
    return {};
}

int CMessageBoxClicker::Tick(void* data)
{
    auto* self = static_cast<CMessageBoxClicker*>(data);
    if (wxDialog* generic = ShownGenericBox()) {
        // A key reaches the box only once the window manager has made it active.
        if (++self->m_ticks < kTicksShown || (self->m_answer == kEscapeKey && !generic->IsActive()))
            return G_SOURCE_CONTINUE;
        self->AnswerGenericBox(*generic);
        return G_SOURCE_REMOVE;
    }
    GtkWidget* box = ShownTopLevel([](GtkWidget* widget) { return GTK_IS_MESSAGE_DIALOG(widget); });
    if (!box || ++self->m_ticks < kTicksShown)
        return G_SOURCE_CONTINUE;
    const std::pair<int, GtkResponseType> responses[] = {{wxID_OK, GTK_RESPONSE_OK},
                                                         {wxID_CANCEL, GTK_RESPONSE_CANCEL},
                                                         {wxID_YES, GTK_RESPONSE_YES},
                                                         {wxID_NO, GTK_RESPONSE_NO}};
    GtkWidget* pressed = nullptr;
    for (const auto& [id, response] : responses) {
        GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), response);
        if (button) {
            self->m_buttons.emplace_back(id, ShownWidgetText(button));
            self->m_buttonWidths.emplace_back(id, gtk_widget_get_allocated_width(button));
        }
        if (id == self->m_answer)
            pressed = button;
    }
    if (GtkWidget* image = ShownImage(box))
        self->m_iconSize = wxSize(gtk_widget_get_allocated_width(image), gtk_widget_get_allocated_height(image));
    self->m_boxWidth = gtk_widget_get_allocated_width(box);
    if (!self->m_png.empty())
        self->m_shot = SaveScreenArea(ShownArea(box), self->m_png);
    if (pressed)
        gtk_button_clicked(GTK_BUTTON(pressed));
    else
        gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_DELETE_EVENT);
    self->m_answered = true;
    return G_SOURCE_REMOVE;
}

int CMessageBoxClicker::ButtonWidth(int id) const
{
    for (const auto& [button, width] : m_buttonWidths)
        if (button == id)
            return width;
    return 0;
}

void CMessageBoxClicker::AnswerGenericBox(wxDialog& box)
{
    wxWindow* pressed = nullptr;
    for (const int id : {wxID_OK, wxID_CANCEL, wxID_YES, wxID_NO}) {
        wxWindow* button = box.FindWindow(id);
        if (button) {
            m_buttons.emplace_back(id, ShownText(button));
            m_buttonWidths.emplace_back(id, button->GetSize().x);
        }
        if (id == m_answer)
            pressed = button;
    }
    for (wxWindow* child : box.GetChildren())
        if (auto* picture = dynamic_cast<wxStaticBitmap*>(child); picture && picture->IsShown())
            m_iconSize = picture->GetBitmap().IsOk() ? picture->GetBitmap().GetSize() : wxSize();
    m_boxWidth = box.GetClientSize().x;
    if (const wxWindow* button = box.GetDefaultItem())
        m_defaultButton = button->GetId();
    if (!m_png.empty())
        m_shot = SaveScreenArea(ShownArea(box.GetHandle()), m_png);
    m_answered = true;
    if (m_answer == kEscapeKey) {
        wxUIActionSimulator keys;
        keys.Char(WXK_ESCAPE);
    } else if (m_answer == kCloseBox) {
        // The delete event the window manager's close box brings.
        gtk_window_close(GTK_WINDOW(box.GetHandle()));
    } else if (pressed) {
        wxCommandEvent click(wxEVT_BUTTON, pressed->GetId());
        click.SetEventObject(pressed);
        pressed->GetEventHandler()->ProcessEvent(click);
    } else {
        box.EndModal(wxID_CANCEL);
    }
}

CPopupMenuKey::CPopupMenuKey(char key, std::function<void(const wxRect& menu)> onDrawn)
    : m_key(key),
      m_onDrawn(std::move(onDrawn)),
      m_source(g_timeout_add(50, &CPopupMenuKey::Tick, this))
{
}

CPopupMenuKey::~CPopupMenuKey()
{
    if (!m_pressed)
        g_source_remove(m_source);
}

int CPopupMenuKey::Tick(void* data)
{
    auto* self = static_cast<CPopupMenuKey*>(data);
    GtkWidget* menu = ShownTopLevel([](GtkWidget* widget) {
        return gtk_window_get_window_type(GTK_WINDOW(widget)) == GTK_WINDOW_POPUP &&
               GTK_IS_MENU(gtk_bin_get_child(GTK_BIN(widget)));
    });
    if (!menu || ++self->m_ticks < kTicksShown)
        return G_SOURCE_CONTINUE;
    if (self->m_onDrawn)
        self->m_onDrawn(ShownArea(menu));
    wxUIActionSimulator keys;
    keys.Char(self->m_key);
    self->m_pressed = true;
    return G_SOURCE_REMOVE;
}

CDialogHook::CDialogHook(int answer, std::function<int(wxDialog*)> other)
    : messageAnswer(answer),
      m_other(std::move(other))
{
    Register();
}

CDialogHook::~CDialogHook()
{
    Unregister();
}

int CDialogHook::Enter(wxDialog* dialog)
{
    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    if (!box)
        return m_other ? m_other(dialog) : wxID_NONE;
    const bool again = std::find(m_shownBoxes.begin(), m_shownBoxes.end(), dialog) != m_shownBoxes.end();
    if (!again) {
        messages.push_back(
            {box->GetMessage().utf8_string(), box->GetCaption().utf8_string(), box->GetMessageDialogStyle()});
        if (onMessage)
            onMessage();
    }
    if (messageAnswer == wxID_NONE)
        m_shownBoxes.push_back(dialog);
    return messageAnswer;
}

void CDialogHook::Exit(wxDialog* dialog)
{
    const auto shown = std::find(m_shownBoxes.rbegin(), m_shownBoxes.rend(), dialog);
    if (shown != m_shownBoxes.rend())
        m_shownBoxes.erase(std::next(shown).base());
}

bool ChooseInFileDialog(wxDialog* dialog, const std::filesystem::path& file)
{
    GtkWidget* widget = dialog->GetHandle();
    if (!widget || !GTK_IS_FILE_CHOOSER(widget) ||
        !PumpUntil([widget] { return gtk_widget_get_mapped(widget); }, std::chrono::seconds(10)))
        return false;
    // The chooser takes a file once it has read the file's folder; a save dialog takes a new
    // file's name typed into its name box.
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(widget);
    if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
        gtk_file_chooser_set_current_folder(chooser, file.parent_path().c_str());
        gtk_file_chooser_set_current_name(chooser, file.filename().c_str());
    } else {
        gtk_file_chooser_set_filename(chooser, file.c_str());
    }
    const bool taken = PumpUntil(
        [widget, &file] {
            gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(widget));
            const bool same = chosen && file == chosen;
            g_free(chosen);
            return same;
        },
        std::chrono::seconds(10));
    gtk_dialog_response(GTK_DIALOG(widget), taken ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
    return taken;
}

FileDialogOffer ReadFileDialog(wxDialog* dialog, const std::filesystem::path& png)
{
    FileDialogOffer offer;
    GtkWidget* widget = dialog->GetHandle();
    if (!widget || !GTK_IS_FILE_CHOOSER(widget) ||
        !PumpUntil([widget] { return gtk_widget_get_mapped(widget); }, std::chrono::seconds(10)))
        return offer;
    offer.shown = true;
    // Drawn, and its folder read, before it is looked at.
    PumpUntil([] { return false; }, std::chrono::milliseconds(700));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(widget);
    if (const gchar* title = gtk_window_get_title(GTK_WINDOW(widget)))
        offer.title = title;
    if (gchar* folder = gtk_file_chooser_get_current_folder(chooser)) {
        offer.folder = folder;
        g_free(folder);
    }
    if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
        if (gchar* name = gtk_file_chooser_get_current_name(chooser)) {
            offer.name = name;
            g_free(name);
        }
    }
    if (!png.empty())
        offer.photographed = SaveScreenArea(ShownArea(widget), png);
    return offer;
}

}  // namespace Tamrovel::Test
