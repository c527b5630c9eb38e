// Draws the picture down the left side of the connect wizard's pages (129): a night-blue sky over
// the campus, the course server with its lights, and the key of the login on the way to it. The
// committed file serversession/res/129.png comes from this program:
//   xvfb-run build/serversession/DrawConnectPicture serversession/res
#include <wx/app.h>
#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/pen.h>

#include <cmath>
#include <initializer_list>
#include <tuple>
#include <memory>

namespace {

// The picture size; the height 250 is the bitmap height the wizard test expects for every page's
// side picture.
constexpr int Width = 120, Height = 250;

// Builds a closed polygon from the first point through the rest; the list must not be empty, since
// its first element is read without a check.
wxGraphicsPath Polygon(wxGraphicsContext& gc, std::initializer_list<wxPoint2DDouble> points)
{
    wxGraphicsPath path = gc.CreatePath();
    path.MoveToPoint(*points.begin());
    for (auto point = points.begin() + 1; point != points.end(); ++point)
        path.AddLineToPoint(*point);
    path.CloseSubpath();
    return path;
}

// Fills and then strokes, so the outline is drawn on top of the fill.
void Fill(wxGraphicsContext& gc, const wxGraphicsPath& path, const wxColour& fill, const wxColour& line, double width)
{
    gc.SetBrush(wxBrush(fill));
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(line).Width(width)));
    gc.FillPath(path);
    gc.StrokePath(path);
}

void Sky(wxGraphicsContext& gc)
{
    gc.SetPen(*wxTRANSPARENT_PEN);
    // A vertical gradient from the dark top to the lighter bottom across the whole picture.
    gc.SetBrush(gc.CreateLinearGradientBrush(0, 0, 0, Height, wxColour(18, 42, 96), wxColour(90, 150, 210)));
    gc.DrawRectangle(0, 0, Width, Height);
    gc.SetBrush(wxBrush(wxColour(255, 255, 255, 170)));
    // Each star is an (x, y, radius) tuple drawn as a circle centred on (x, y).
    for (const auto& [x, y, r] : {std::tuple{14.0, 18.0, 1.2},
                                  {40.0, 9.0, 0.9},
                                  {96.0, 22.0, 1.3},
                                  {72.0, 40.0, 0.8},
                                  {22.0, 52.0, 0.9},
                                  {106.0, 60.0, 1.0}})
        gc.DrawEllipse(x - r, y - r, 2 * r, 2 * r);
}

// The campus: a row of roofs under the hills at the bottom.
void Campus(wxGraphicsContext& gc)
{
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(wxBrush(wxColour(30, 80, 120)));
    // The hills run across the full width, from a ragged top edge between y 186 and 205 down to
    // the bottom edge at 250.
    gc.FillPath(Polygon(gc, {{0, 205}, {30, 190}, {62, 200}, {92, 186}, {120, 196}, {120, 250}, {0, 250}}));
    const wxColour wall(235, 225, 200), roof(170, 60, 45);
    // Each building is (left x, width, wall height) standing on y 238; its roof overhangs the wall
    // by 3 on each side and peaks 10 above the wall.
    for (const auto& [x, w, h] : {std::tuple{10.0, 26.0, 20.0}, {44.0, 34.0, 28.0}, {86.0, 24.0, 18.0}}) {
        const double base = 238;
        Fill(gc, Polygon(gc, {{x, base}, {x, base - h}, {x + w, base - h}, {x + w, base}}), wall,
             wall.ChangeLightness(70), 1);
        Fill(gc, Polygon(gc, {{x - 3, base - h}, {x + w / 2, base - h - 10}, {x + w + 3, base - h}}), roof,
             roof.ChangeLightness(70), 1);
        gc.SetBrush(wxBrush(wxColour(250, 220, 120)));
        gc.SetPen(*wxTRANSPARENT_PEN);
        // Windows are 4 wide and spaced 8 apart, drawn only while one ends before the right wall:
        // for x 10 and width 26 they start at 14, 22 and 30, and 38 is dropped because 42 is not
        // below 36.
        for (double wx = x + 4; wx + 4 < x + w; wx += 8)
            gc.DrawRectangle(wx, base - h + 5, 4, 5);
    }
}

// The course server: a tower of slabs with their lights, sending signal arcs.
void Server(wxGraphicsContext& gc, double x, double y)
{
    const double w = 46;
    wxGraphicsPath body = gc.CreatePath();
    // A 46 by 66 body; the four slabs are 11 high every 15, starting 5 below the top, so the last
    // ends at 61 and leaves 5 below it.
    body.AddRoundedRectangle(x, y, w, 66, 4);
    Fill(gc, body, wxColour(70, 82, 100), wxColour(20, 26, 36), 1.5);
    for (int i = 0; i < 4; ++i) {
        wxGraphicsPath slab = gc.CreatePath();
        slab.AddRoundedRectangle(x + 4, y + 5 + i * 15, w - 8, 11, 2);
        Fill(gc, slab, wxColour(150, 168, 192), wxColour(60, 72, 92), 1);
        gc.SetPen(*wxTRANSPARENT_PEN);
        // The second slab's light is amber and the others are green.
        gc.SetBrush(wxBrush(i == 1 ? wxColour(255, 190, 60) : wxColour(110, 240, 120)));
        gc.DrawEllipse(x + w - 12, y + 8 + i * 15, 4, 4);
        gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(wxColour(80, 95, 120)).Width(1.2)));
        gc.StrokeLine(x + 8, y + 10.5 + i * 15, x + w - 17, y + 10.5 + i * 15);
    }
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (int i = 1; i <= 3; ++i) {
        // Three arcs of radius 8, 16 and 24 around a point just above the top centre, each fainter
        // than the last: alpha 170, 120 and 70.
        gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(wxColour(200, 230, 255, 220 - i * 50)).Width(2)));
        wxGraphicsPath arc = gc.CreatePath();
        arc.AddArc(x + w / 2, y - 2, 8.0 * i, M_PI * 1.2, M_PI * 1.8, true);
        gc.StrokePath(arc);
    }
}

// The key of the login, turned toward the server.
void Key(wxGraphicsContext& gc, double x, double y)
{
    // PushState and PopState keep the translation and rotation local to the key, so later drawing
    // is not moved.
    gc.PushState();
    gc.Translate(x, y);
    gc.Rotate(-M_PI / 5);
    const wxColour gold(240, 190, 60), edge(140, 95, 20);
    wxGraphicsPath bow = gc.CreatePath();
    bow.AddCircle(0, 0, 11);
    bow.AddCircle(0, 0, 4.5);
    gc.SetBrush(wxBrush(gold));
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(edge).Width(1.3)));
    // The odd-even rule turns the inner circle into a hole in the bow.
    gc.FillPath(bow, wxODDEVEN_RULE);
    gc.StrokePath(bow);
    // The shaft, then two bits hanging below it, all in the rotated frame.
    Fill(gc, Polygon(gc, {{10, -3}, {44, -3}, {44, 3}, {10, 3}}), gold, edge, 1.3);
    Fill(gc, Polygon(gc, {{34, 3}, {34, 11}, {39, 11}, {39, 3}}), gold, edge, 1.3);
    Fill(gc, Polygon(gc, {{26, 3}, {26, 9}, {30, 9}, {30, 3}}), gold, edge, 1.3);
    gc.PopState();
}

void SavePicture(const wxString& folder)
{
    wxImage image(Width, Height);
    {
        // The context lives in its own block and is destroyed before SaveFile, which writes the
        // drawing into the image first.
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        Sky(*gc);
        // Drawing order matters: the campus comes last, so the hills cover the lower end of the
        // dotted way, which starts at y 200.
        Server(*gc, 37, 68);
        // The dotted way from the campus up to the server.
        gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(wxColour(230, 240, 255)).Width(2).Style(wxPENSTYLE_DOT)));
        wxGraphicsPath way = gc->CreatePath();
        way.MoveToPoint(60, 200);
        way.AddCurveToPoint(20, 180, 95, 170, 60, 138);
        gc->StrokePath(way);
        Key(*gc, 26, 166);
        Campus(*gc);
    }
    image.SaveFile(folder + "/129.png", wxBITMAP_TYPE_PNG);
}

}  // namespace

class CDrawApp : public wxApp {
public:
    // No window is needed; OnInit only lets the app start, and OnRun's return value becomes the
    // exit code.
    bool OnInit() override { return true; }

    int OnRun() override
    {
        // Exactly one argument, the output folder, is required; anything else exits with 2.
        if (argc != 2)
            return 2;
        // The PNG handler must be registered before SaveFile can write the file.
        wxInitAllImageHandlers();
        SavePicture(argv[1]);
        return 0;
    }
};

wxIMPLEMENT_APP(CDrawApp);
