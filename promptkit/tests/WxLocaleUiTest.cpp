// The toolkit's own texts in Chinese whatever the system language: a stock button and the buttons
// of a real message box, read from the GTK widgets on a virtual display.
#include "uikit/WxLocale.h"

#include "support/DialogDriver.h"
#include "support/ScreenCapture.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/stockitem.h>
#include <wx/translation.h>

#include <filesystem>
#include <string>

namespace {

// The text a GTK button shows: its own label, or that of the label inside it (stock buttons).
std::string ShownText(GtkWidget* widget)
{
    if (GTK_IS_LABEL(widget))
        return gtk_label_get_text(GTK_LABEL(widget));
    std::string text;
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child && text.empty(); child = child->next)
            text = ShownText(GTK_WIDGET(child->data));
        g_list_free(children);
    }
    return text;
}

struct MessageBoxSeen {
    std::string ok;
    std::string cancel;
    bool shot = false;
    int ticks = 0;
};

// Reads the open message box's buttons, photographs it and answers Cancel.
gboolean ReadMessageBox(gpointer data)
{
    auto* seen = static_cast<MessageBoxSeen*>(data);
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* box = nullptr;
    for (GList* w = windows; w; w = w->next) {
        if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            box = GTK_WIDGET(w->data);
    }
    g_list_free(windows);
    // A few ticks after it is mapped, so that a loaded machine has drawn it before the photograph.
    if (!box || !gtk_widget_get_mapped(box) || ++seen->ticks < 6)
        return G_SOURCE_CONTINUE;
    seen->ok = ShownText(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_OK));
    seen->cancel = ShownText(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL));
    int x = 0, y = 0, width = 0, height = 0;
    gdk_window_get_origin(gtk_widget_get_window(box), &x, &y);
    width = gtk_widget_get_allocated_width(box);
    height = gtk_widget_get_allocated_height(box);
    seen->shot = Tamrovel::Test::SaveScreenArea(
        wxRect(x, y, width, height), std::filesystem::path(SUITE_BINARY_DIR) / "screenshots" / "ChineseMessageBox.png");
    gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
    return G_SOURCE_REMOVE;
}

TEST(WxLocaleUiTest, StockButtonsAndMessageBoxesReadChinese)
{
    ASSERT_TRUE(Tamrovel::Ui::LoadWxChineseCatalog());
    // wx's own catalog.
    EXPECT_EQ(wxGetStockLabel(wxID_CANCEL).utf8_string(), "取消(&C)");
    EXPECT_EQ(wxGetStockLabel(wxID_YES).utf8_string(), "是(&Y)");

    wxFrame frame(nullptr, wxID_ANY, "frame");
    auto* ok = new wxButton(&frame, wxID_OK);
    auto* cancel = new wxButton(&frame, wxID_CANCEL);
    frame.Show();
    // GTK shows the mnemonic underlined, without its "_".
    EXPECT_EQ(ShownText(ok->GetHandle()), "确定(O)");
    EXPECT_EQ(ShownText(cancel->GetHandle()), "取消(C)");

    MessageBoxSeen seen;
    g_timeout_add(50, ReadMessageBox, &seen);
    wxMessageDialog box(&frame, wxString::FromUTF8("您确定取消操作吗？"), wxString::FromUTF8("提示"),
                        wxOK | wxCANCEL | wxICON_QUESTION);
    EXPECT_EQ(box.ShowModal(), wxID_CANCEL);
    g_source_remove_by_user_data(&seen);
    EXPECT_EQ(seen.ok, "确定(O)");
    EXPECT_EQ(seen.cancel, "取消(C)");
    EXPECT_TRUE(seen.shot);
}

TEST(WxLocaleUiTest, ACatalogReadOnItsOwnThreadTranslatesOnceInstalled)
{
    wxTranslations::Set(nullptr);
    Tamrovel::Ui::BeginProgramLocale();
    ASSERT_TRUE(Tamrovel::Ui::InstallProgramLocale());
    EXPECT_EQ(wxGetStockLabel(wxID_CANCEL).utf8_string(), "取消(&C)");
    const wxTranslations* installed = wxTranslations::Get();
    // A second Install, as the frame's after the program's, keeps what the first put in place.
    EXPECT_TRUE(Tamrovel::Ui::InstallProgramLocale());
    EXPECT_EQ(wxTranslations::Get(), installed);
}

}  // namespace

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}
