// A plain wxWidgets program: a frame with a tree control of three rows, shown as soon as it is
// made. bench/studio-start times its start against CourseStudio's.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/treectrl.h>

class CBareApp : public wxApp {
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bare-wx tree", wxDefaultPosition, wxSize(800, 600));
        auto* tree = new wxTreeCtrl(frame, wxID_ANY);
        const wxTreeItemId root = tree->AddRoot("school");
        tree->AppendItem(tree->AppendItem(root, "course"), "teacher");
        tree->ExpandAll();
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(CBareApp);
