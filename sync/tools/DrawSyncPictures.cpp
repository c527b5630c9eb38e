// Draws the pictures of the synchronisation programs into their res folders: each program's icon
// 128 (128.png at 48x48, with 128-32.png and 128-16.png) and RoomPublisher's side picture 129 of
// the folder dialog. The committed files come from this program:
//   xvfb-run build/sync/DrawSyncPictures sync
#include <wx/app.h>
#include <wx/brush.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/pen.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>

namespace {

// Icons are drawn on a 48-unit square and scaled to each size.
constexpr double Unit = 48;
using Draw = std::function<void(wxGraphicsContext&)>;

wxGraphicsPath Polygon(wxGraphicsContext& gc, std::initializer_list<wxPoint2DDouble> points)
{
    wxGraphicsPath path = gc.CreatePath();
    path.MoveToPoint(*points.begin());
    for (auto point = points.begin() + 1; point != points.end(); ++point)
        path.AddLineToPoint(*point);
    path.CloseSubpath();
    return path;
}

void Fill(wxGraphicsContext& gc, const wxGraphicsPath& path, const wxColour& fill, const wxColour& line,
          double width = 1.5)
{
    gc.SetBrush(wxBrush(fill));
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(line).Width(width)));
    gc.FillPath(path);
    gc.StrokePath(path);
}

// A thick arc from one angle to another (radians, clockwise on screen) ending in an arrow head.
void ArcArrow(wxGraphicsContext& gc, double cx, double cy, double r, double from, double to, const wxColour& colour)
{
    const double thickness = 6;
    wxGraphicsPath band = gc.CreatePath();
    band.AddArc(cx, cy, r + thickness / 2, from, to, true);
    band.AddArc(cx, cy, r - thickness / 2, to, from, false);
    band.CloseSubpath();
    Fill(gc, band, colour, colour.ChangeLightness(60), 1);
    // The head points along the turn at the end of the arc.
    const double ux = std::cos(to), uy = std::sin(to), tx = -uy, ty = ux;
    const double head = 7, wide = 7.5;
    const double bx = cx + r * ux, by = cy + r * uy;
    Fill(gc,
         Polygon(gc, {{bx + wide * ux, by + wide * uy},
                      {bx + head * 1.4 * tx, by + head * 1.4 * ty},
                      {bx - wide * ux, by - wide * uy}}),
         colour, colour.ChangeLightness(60), 1);
}

void StraightArrow(wxGraphicsContext& gc, double x, double top, double bottom, double half, const wxColour& colour)
{
    const double shaft = half * 0.5, headEnd = top + half * 1.1;
    Fill(gc,
         Polygon(gc, {{x, top},
                      {x + half, headEnd},
                      {x + shaft, headEnd},
                      {x + shaft, bottom},
                      {x - shaft, bottom},
                      {x - shaft, headEnd},
                      {x - half, headEnd}}),
         colour, colour.ChangeLightness(55), 1.2);
}

// A classroom package: a closed book with its pages' edge.
void Package(wxGraphicsContext& gc, double x, double y, double w, double h)
{
    Fill(gc, Polygon(gc, {{x + 3, y + 3}, {x + w + 3, y + 3}, {x + w + 3, y + h + 3}, {x + 3, y + h + 3}}),
         wxColour(250, 250, 240), wxColour(120, 110, 90), 1);
    wxGraphicsPath cover = gc.CreatePath();
    cover.AddRoundedRectangle(x, y, w, h, 2);
    Fill(gc, cover, wxColour(200, 60, 50), wxColour(120, 30, 25), 1.2);
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(wxColour(250, 220, 120)).Width(1.5)));
    gc.StrokeLine(x + w * 0.25, y + h * 0.35, x + w * 0.75, y + h * 0.35);
    gc.StrokeLine(x + w * 0.25, y + h * 0.55, x + w * 0.75, y + h * 0.55);
}

void MirrorAgentIcon(wxGraphicsContext& gc)
{
    ArcArrow(gc, 24, 24, 17, M_PI * 1.05, M_PI * 1.85, wxColour(40, 160, 80));
    ArcArrow(gc, 24, 24, 17, M_PI * 0.05, M_PI * 0.85, wxColour(40, 110, 200));
    Package(gc, 16, 15, 14, 16);
}

// A server: three stacked slabs with their lights.
void Server(wxGraphicsContext& gc, double x, double y, double w)
{
    for (int i = 0; i < 3; ++i) {
        wxGraphicsPath slab = gc.CreatePath();
        slab.AddRoundedRectangle(x, y + i * 8, w, 7, 2);
        Fill(gc, slab, wxColour(120, 140, 165), wxColour(50, 60, 80), 1.2);
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(wxBrush(wxColour(120, 240, 120)));
        gc.DrawEllipse(x + w - 7, y + i * 8 + 2, 3, 3);
        gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(wxColour(70, 85, 105)).Width(1.2)));
        gc.StrokeLine(x + 4, y + i * 8 + 3.5, x + w - 11, y + i * 8 + 3.5);
    }
}

// A site folder: the folder shape with a globe on it.
void SiteFolder(wxGraphicsContext& gc, double x, double y, double w, double h)
{
    Fill(gc, Polygon(gc, {{x, y}, {x + w * 0.38, y}, {x + w * 0.48, y + 4}, {x + w, y + 4}, {x + w, y + h}, {x, y + h}}),
         wxColour(240, 195, 80), wxColour(150, 100, 20), 1.2);
    Fill(gc, Polygon(gc, {{x, y + 7}, {x + w, y + 7}, {x + w, y + h}, {x, y + h}}), wxColour(250, 215, 110),
         wxColour(150, 100, 20), 1.2);
}

void CourseMirrorIcon(wxGraphicsContext& gc)
{
    Server(gc, 6, 3, 36);
    SiteFolder(gc, 3, 31, 22, 15);
    StraightArrow(gc, 34, 24, 46, 8, wxColour(40, 160, 80));
}

// The board of a classroom on its stand, with a lesson chalked on it.
void Board(wxGraphicsContext& gc, double x, double y, double w, double h)
{
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(wxColour(110, 70, 30)).Width(2.5)));
    gc.StrokeLine(x + w * 0.25, y + h, x + w * 0.15, y + h + 8);
    gc.StrokeLine(x + w * 0.75, y + h, x + w * 0.85, y + h + 8);
    wxGraphicsPath frame = gc.CreatePath();
    frame.AddRoundedRectangle(x, y, w, h, 2);
    Fill(gc, frame, wxColour(40, 110, 75), wxColour(140, 90, 40), 3);
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(wxColour(235, 245, 235)).Width(1.5)));
    gc.StrokeLine(x + 5, y + h * 0.35, x + w * 0.6, y + h * 0.35);
    gc.StrokeLine(x + 5, y + h * 0.65, x + w * 0.45, y + h * 0.65);
}

void RoomPublisherIcon(wxGraphicsContext& gc)
{
    Board(gc, 3, 14, 32, 22);
    gc.PushState();
    gc.Translate(36, 14);
    gc.Rotate(M_PI / 4);
    StraightArrow(gc, 0, -12, 10, 7, wxColour(235, 130, 30));
    gc.PopState();
}

void SaveIcon(const wxString& folder, const Draw& draw)
{
    for (int size : {48, 32, 16}) {
        wxImage image(size, size);
        // Fully transparent at first; the image frees the buffer.
        image.SetAlpha(static_cast<unsigned char*>(std::calloc(size * size, 1)));
        {
            std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
            gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
            gc->Scale(size / Unit, size / Unit);
            draw(*gc);
        }
        image.SaveFile(folder + (size == 48 ? wxString("/128.png") : wxString::Format("/128-%d.png", size)),
                       wxBITMAP_TYPE_PNG);
    }
}

// The folder dialog's side picture: emerald ridges under a morning sky, a classroom board and the
// arrow to the server. Its height is the dialog's.
void SaveSidePicture(const wxString& folder, int width, int height)
{
    wxImage image(width, height);
    {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(gc->CreateLinearGradientBrush(0, 0, 0, height, wxColour(225, 244, 238), wxColour(120, 195, 170)));
        gc->DrawRectangle(0, 0, width, height);
        const double w = width, h = height;
        const wxColour ridges[] = {{120, 190, 160}, {60, 150, 115}, {25, 105, 80}};
        for (int i = 0; i < 3; ++i) {
            const double base = h * (0.62 + 0.11 * i);
            gc->SetBrush(wxBrush(ridges[i]));
            gc->FillPath(Polygon(*gc, {{0, base},
                                       {w * (0.2 + 0.15 * i), base - h * 0.12},
                                       {w * (0.5 + 0.1 * i), base - h * 0.02},
                                       {w * (0.85 - 0.1 * i), base - h * 0.15},
                                       {w, base - h * 0.05},
                                       {w, h},
                                       {0, h}}));
        }
        gc->SetBrush(wxBrush(wxColour(255, 250, 220, 200)));
        gc->DrawEllipse(w * 0.62, h * 0.08, w * 0.22, w * 0.22);
        gc->PushState();
        gc->Translate(w * 0.12, h * 0.24);
        gc->Scale(w * 0.76 / Unit, w * 0.76 / Unit);
        RoomPublisherIcon(*gc);
        gc->PopState();
    }
    image.SaveFile(folder + "/129.png", wxBITMAP_TYPE_PNG);
}

}  // namespace

class CDrawApp : public wxApp {
public:
    bool OnInit() override { return true; }

    int OnRun() override
    {
        if (argc != 2)
            return 2;
        wxInitAllImageHandlers();
        const wxString sync = argv[1];
        SaveIcon(sync + "/mirroragent/res", MirrorAgentIcon);
        SaveIcon(sync + "/coursemirror/res", CourseMirrorIcon);
        SaveIcon(sync + "/roompublisher/res", RoomPublisherIcon);
        SaveSidePicture(sync + "/roompublisher/res", 120, 234);
        return 0;
    }
};

wxIMPLEMENT_APP(CDrawApp);
