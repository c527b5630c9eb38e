// Draws CourseStudio's pictures into a folder: the tool bar's images (309 normal, 323 disabled,
// 322 hot; eleven 32x32 squares in the buttons' order), the splash and About picture (373) and the
// picture of the view for a section without content (sorry.jpg); the course tree's pictures (136
// school, 139 course, 140 teacher, 141 closed and 339 open branch, 142 section, 18x18), the child
// list's (326 a child with children, 345 one without, 18x18) and its view's picture (324, 48x48);
// and the editor's tool-bar
// pictures (16x15 BMP files, white for transparent) into a second folder. The committed files in
// coursestudio/res and sysdata/SysData/Images/HtmlEditorToolBarImgs come from this program:
//   xvfb-run build/coursestudio/DrawStudioPictures coursestudio/res sysdata/SysData/Images/HtmlEditorToolBarImgs
#include <wx/app.h>
#include <wx/brush.h>
#include <wx/font.h>
#include <wx/pen.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Side of one main tool-bar square in pixels. The strip is Size times the icon count wide, so
// eleven icons make 352 x 32, and icon i starts at x = 32 * i.
constexpr int Size = 32;
using Draw = std::function<void(wxGraphicsContext&)>;

// Builds a closed polygon. The first point starts the path, each later point adds a straight edge,
// and CloseSubpath joins the last point back to the first. {1,8},{9,2},{17,8} is the school's roof
// triangle.
wxGraphicsPath Path(wxGraphicsContext& gc, std::initializer_list<wxPoint2DDouble> points)
{
    wxGraphicsPath path = gc.CreatePath();
    bool first = true;
    for (const auto& p : points) {
        if (first)
            path.MoveToPoint(p);
        else
            path.AddLineToPoint(p);
        first = false;
    }
    path.CloseSubpath();
    return path;
}

// A page with its top-right corner cut 7 px on the slant, filled light and outlined with a 1.5 px
// pen.
void Page(wxGraphicsContext& gc, double x, double y, double w, double h)
{
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(wxColour(70, 90, 120)).Width(1.5)));
    gc.SetBrush(wxBrush(wxColour(250, 252, 255)));
    // Each shape is built twice, filled first and then stroked, so the outline lies on top of the
    // fill.
    gc.FillPath(Path(gc, {{x, y}, {x + w - 7, y}, {x + w, y + 7}, {x + w, y + h}, {x, y + h}}));
    gc.StrokePath(Path(gc, {{x, y}, {x + w - 7, y}, {x + w, y + 7}, {x + w, y + h}, {x, y + h}}));
    gc.SetPen(wxPen(wxColour(160, 175, 195), 1));
    // Ruled lines every 4 px from y + 10 while still above y + h - 3. For y = 2 and h = 26 that
    // gives rows at 12, 16, 20 and 24; 28 is not below 25.
    for (double line = y + 10; line < y + h - 3; line += 4)
        gc.StrokeLine(x + 4, line, x + w - 5, line);
}

// A disc of radius 7 around cx,cy, outlined in the same colour at lightness 70, which is darker.
// The white plus has arms reaching 4 px from the centre.
void Plus(wxGraphicsContext& gc, double cx, double cy, const wxColour& colour)
{
    gc.SetPen(wxPen(colour.ChangeLightness(70), 1));
    gc.SetBrush(wxBrush(colour));
    gc.DrawEllipse(cx - 7, cy - 7, 14, 14);
    gc.SetPen(wxPen(*wxWHITE, 2.5));
    gc.StrokeLine(cx - 4, cy, cx + 4, cy);
    gc.StrokeLine(cx, cy - 4, cx, cy + 4);
}

void Arrow(wxGraphicsContext& gc, bool up)
{
    // Up puts the tip at y 4 and the tail at 28; down swaps them. The head's base stays at y 16 in
    // both cases, so the same seven points give either arrow.
    const double t = up ? 4 : 28, b = up ? 28 : 4, mid = up ? 16 : 16;
    gc.SetPen(wxPen(wxColour(20, 90, 40), 1));
    gc.SetBrush(wxBrush(wxColour(60, 170, 90)));
    // Head spans x 4 to 28 and the shaft x 11 to 21, centred on 16 in the 32 px square.
    gc.FillPath(Path(gc, {{16, t}, {28, mid}, {21, mid}, {21, b}, {11, b}, {11, mid}, {4, mid}}));
    gc.StrokePath(Path(gc, {{16, t}, {28, mid}, {21, mid}, {21, b}, {11, b}, {11, mid}, {4, mid}}));
}

void Pencil(wxGraphicsContext& gc, double x, double y)
{
    gc.SetPen(wxPen(wxColour(120, 70, 10), 1));
    gc.SetBrush(wxBrush(wxColour(240, 180, 60)));
    // A slanted pencil body running from its point at the lower left (x - 1, y + 19) to its end at
    // the upper right.
    gc.FillPath(Path(gc, {{x, y + 14}, {x + 12, y + 2}, {x + 16, y + 6}, {x + 4, y + 18}, {x - 1, y + 19}}));
    gc.StrokePath(Path(gc, {{x, y + 14}, {x + 12, y + 2}, {x + 16, y + 6}, {x + 4, y + 18}, {x - 1, y + 19}}));
}

const std::vector<Draw>& Icons()
{
    // Built once; each icon's index is its position in the strip, and so its x offset.
    static const std::vector<Draw> icons{
        // 新建课程
        [](wxGraphicsContext& gc) {
            Page(gc, 4, 2, 20, 26);
            // The plus sits over the page's lower right, overlapping its edge.
            Plus(gc, 23, 23, wxColour(40, 150, 70));
        },
        // 打开课程
        [](wxGraphicsContext& gc) {
            gc.SetPen(wxPen(wxColour(150, 100, 20), 1));
            gc.SetBrush(wxBrush(wxColour(240, 200, 90)));
            // Folder back with its tab first, then a lighter, slanted front drawn over it.
            gc.FillPath(Path(gc, {{2, 8}, {11, 8}, {14, 11}, {28, 11}, {28, 27}, {2, 27}}));
            gc.StrokePath(Path(gc, {{2, 8}, {11, 8}, {14, 11}, {28, 11}, {28, 27}, {2, 27}}));
            gc.SetBrush(wxBrush(wxColour(250, 220, 120)));
            gc.FillPath(Path(gc, {{6, 15}, {31, 15}, {27, 27}, {2, 27}}));
            gc.StrokePath(Path(gc, {{6, 15}, {31, 15}, {27, 27}, {2, 27}}));
        },
        // 合成
        [](wxGraphicsContext& gc) {
            const wxColour colours[] = {{70, 120, 200}, {90, 160, 220}, {130, 200, 240}};
            // Three diamonds 7 px apart, each 12 tall, so each overlaps the next by 5. They are
            // drawn from the bottom one (i = 2, y = 20) up to the top one (y = 6), so upper layers
            // cover lower ones.
            for (int i = 2; i >= 0; --i) {
                gc.SetPen(wxPen(wxColour(30, 60, 110), 1));
                gc.SetBrush(wxBrush(colours[i]));
                const double y = 6 + i * 7;
                gc.FillPath(Path(gc, {{16, y}, {29, y + 6}, {16, y + 12}, {3, y + 6}}));
                gc.StrokePath(Path(gc, {{16, y}, {29, y + 6}, {16, y + 12}, {3, y + 6}}));
            }
        },
        // 添加栏目
        [](wxGraphicsContext& gc) {
            gc.SetPen(wxPen(wxColour(60, 80, 110), 1));
            gc.SetBrush(wxBrush(wxColour(200, 220, 245)));
            gc.DrawRectangle(3, 5, 18, 7);
            gc.DrawRectangle(3, 15, 18, 7);
            Plus(gc, 24, 23, wxColour(40, 150, 70));
        },
        // 添加子栏目
        [](wxGraphicsContext& gc) {
            gc.SetPen(wxPen(wxColour(60, 80, 110), 1));
            gc.SetBrush(wxBrush(wxColour(200, 220, 245)));
            // A parent bar, a connector going down and then right, and a smaller indented child
            // bar.
            gc.DrawRectangle(2, 3, 18, 7);
            gc.StrokeLine(6, 10, 6, 18);
            gc.StrokeLine(6, 18, 10, 18);
            gc.DrawRectangle(10, 14, 12, 7);
            Plus(gc, 24, 24, wxColour(40, 150, 70));
        },
        // 删除栏目
        [](wxGraphicsContext& gc) {
            // A 5 px red cross from corner 7,7 to 25,25 and back.
            gc.SetPen(wxPen(wxColour(200, 40, 40), 5));
            gc.StrokeLine(7, 7, 25, 25);
            gc.StrokeLine(25, 7, 7, 25);
        },
        // 编辑标题
        [](wxGraphicsContext& gc) {
            gc.SetPen(wxPen(wxColour(60, 80, 110), 1));
            gc.SetBrush(wxBrush(wxColour(200, 220, 245)));
            gc.DrawRectangle(2, 18, 24, 9);
            gc.SetPen(wxPen(wxColour(40, 60, 90), 3));
            // Two strokes form a T above the box, with a pencil laid over them.
            gc.StrokeLine(5, 5, 17, 5);
            gc.StrokeLine(11, 5, 11, 15);
            Pencil(gc, 14, 5);
        },
        // 创建内容
        [](wxGraphicsContext& gc) {
            Page(gc, 5, 2, 20, 26);
            gc.SetPen(wxPen(wxColour(180, 120, 0), 1));
            gc.SetBrush(wxBrush(wxColour(255, 210, 40)));
            std::vector<wxPoint2DDouble> star;
            // Ten points alternating radius 8 and 3.5, every 36 degrees (pi/5), starting straight
            // up at -pi/2. Around centre 23,22, point 0 lands at (23, 14).
            for (int i = 0; i < 10; ++i) {
                const double r = i % 2 ? 3.5 : 8, a = -M_PI / 2 + i * M_PI / 5;
                star.push_back({23 + r * std::cos(a), 22 + r * std::sin(a)});
            }
            // Built by hand because Path only takes an initializer list, not a vector.
            wxGraphicsPath path = gc.CreatePath();
            path.MoveToPoint(star[0]);
            for (size_t i = 1; i < star.size(); ++i)
                path.AddLineToPoint(star[i]);
            path.CloseSubpath();
            gc.FillPath(path);
            gc.StrokePath(path);
        },
        // 编辑内容
        [](wxGraphicsContext& gc) {
            Page(gc, 3, 2, 20, 26);
            Pencil(gc, 13, 10);
        },
        // 上移, 下移
        [](wxGraphicsContext& gc) { Arrow(gc, true); },
        [](wxGraphicsContext& gc) { Arrow(gc, false); },
    };
    return icons;
}

wxImage Transparent(int width, int height)
{
    // Adds an alpha channel and zeroes all width * height alpha bytes, so any pixel not drawn on
    // stays fully transparent.
    wxImage image(width, height);
    image.InitAlpha();
    std::fill(image.GetAlpha(), image.GetAlpha() + width * height, 0);
    return image;
}

void SaveToolBar(const wxString& folder)
{
    const auto& icons = Icons();
    wxImage strip = Transparent(Size * static_cast<int>(icons.size()), Size);
    {
        // The context lives in its own block so it is destroyed, writing the drawing back into the
        // image, before the image is saved.
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(strip));
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        for (size_t i = 0; i < icons.size(); ++i) {
            // PushState and PopState keep the translations from adding up; icon i is drawn in its
            // own 32 px cell at (32 * i, 0).
            gc->PushState();
            gc->Translate(static_cast<double>(i) * Size, 0);
            icons[i](*gc);
            gc->PopState();
        }
    }
    strip.SaveFile(folder + "/309.png", wxBITMAP_TYPE_PNG);
    // The disabled and hot strips are derived from the same drawn strip. ConvertToDisabled uses
    // brightness 255, and lightness 115 brightens the hot strip.
    strip.ConvertToDisabled(255).SaveFile(folder + "/323.png", wxBITMAP_TYPE_PNG);
    strip.ChangeLightness(115).SaveFile(folder + "/322.png", wxBITMAP_TYPE_PNG);
}

void Title(wxGraphicsContext& gc, const wxString& text, double pointSize, const wxColour& colour, double x, double y)
{
    // Bold, in the given point size and the named CJK face; SetFont also sets the text colour.
    wxFont font(wxFontInfo(pointSize).Bold().FaceName("Noto Sans CJK SC"));
    gc.SetFont(font, colour);
    gc.DrawText(text, x, y);
}

void SaveSplash(const wxString& folder)
{
    // The splash has no alpha channel; the gradient rectangle covers every pixel.
    const int width = 480, height = 300;
    wxImage image(width, height);
    {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        // A vertical gradient from y 0 to 300, dark blue at the top to light blue at the bottom.
        gc->SetBrush(gc->CreateLinearGradientBrush(0, 0, 0, height, wxColour(22, 74, 140), wxColour(120, 190, 230)));
        gc->DrawRectangle(0, 0, width, height);
        // A lake under hills, in ink wash tones.
        gc->SetPen(*wxTRANSPARENT_PEN);
        // Alpha 160 lets the gradient show through the hills. The outline closes along the bottom
        // corners (480,300) and (0,300), filling everything below the ridge.
        gc->SetBrush(wxBrush(wxColour(40, 90, 130, 160)));
        gc->FillPath(
            Path(*gc, {{0, 210}, {90, 150}, {170, 195}, {260, 130}, {370, 190}, {480, 160}, {480, 300}, {0, 300}}));
        gc->SetBrush(wxBrush(wxColour(230, 245, 255, 200)));
        // A pale ellipse from x 60 to 420 and y 225 to 275.
        gc->DrawEllipse(60, 225, 360, 50);
        gc->SetBrush(wxBrush(wxColour(255, 255, 255, 60)));
        // A faint white disc, 60 px across, at the upper right.
        gc->DrawEllipse(370, 30, 60, 60);
        // The main title in white at 30,40, and a smaller light-blue subtitle below it at 32,90.
        Title(*gc, wxString::FromUTF8("砚湖课程开发系统2006"), 22, *wxWHITE, 30, 40);
        Title(*gc, wxString::FromUTF8("课程网站开发工具"), 14, wxColour(220, 240, 255), 32, 90);
    }
    image.SaveFile(folder + "/373.png", wxBITMAP_TYPE_PNG);
}

void SaveSorry(const wxString& folder)
{
    // A 120 px square saved as JPEG, which keeps no alpha, so a light background is painted over
    // the whole image first.
    const int size = 120;
    wxImage image(size, size);
    {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        gc->SetBrush(wxBrush(wxColour(244, 250, 255)));
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->DrawRectangle(0, 0, size, size);
        gc->SetPen(wxPen(wxColour(70, 110, 160), 2));
        gc->SetBrush(wxBrush(wxColour(255, 255, 255)));
        // A white page from x 25 to 97 with its top-right corner cut 17 px.
        gc->FillPath(Path(*gc, {{25, 12}, {80, 12}, {97, 29}, {97, 108}, {25, 108}}));
        gc->StrokePath(Path(*gc, {{25, 12}, {80, 12}, {97, 29}, {97, 108}, {25, 108}}));
        gc->SetPen(wxPen(wxColour(150, 170, 200), 3));
        gc->StrokeLine(44, 62, 78, 62);
        gc->SetBrush(wxBrush(wxColour(70, 110, 160)));
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->DrawEllipse(45, 44, 7, 7);
        gc->DrawEllipse(70, 44, 7, 7);
        gc->SetPen(wxPen(wxColour(70, 110, 160), 3));
        wxGraphicsPath mouth = gc->CreatePath();
        // An arc of radius 14 around 61,90, from 1.15 pi to 1.85 pi. With y pointing down it
        // passes through 1.5 pi, its highest point at y 76, so both ends curve downward.
        mouth.AddArc(61, 90, 14, M_PI * 1.15, M_PI * 1.85, true);
        gc->StrokePath(mouth);
    }
    image.SaveFile(folder + "/sorry.jpg", wxBITMAP_TYPE_JPEG);
}

// ---- The course tree's and the child list's pictures, drawn on an 18 x 18 grid. ----

void Fill(wxGraphicsContext& gc, const wxColour& colour)
{
    // A transparent pen means the 18 x 18 shapes are filled with no outline.
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(wxBrush(colour));
}

// Takes two corners, not a width and height: Box(3, 8, 15, 17) fills a 12 x 9 rectangle. This
// overload is picked by its colour-last argument list; the editor's Box below takes two colours
// first.
void Box(wxGraphicsContext& gc, double x0, double y0, double x1, double y1, const wxColour& colour)
{
    Fill(gc, colour);
    gc.DrawRectangle(x0, y0, x1 - x0, y1 - y0);
}

void Polygon(wxGraphicsContext& gc, std::initializer_list<wxPoint2DDouble> points, const wxColour& colour)
{
    Fill(gc, colour);
    gc.FillPath(Path(gc, points));
}

// Shared by the closed and open folders, so both tree pictures match.
const wxColour FolderEdge(120, 84, 20), FolderFace(240, 196, 80), FolderShade(214, 160, 48);

void School(wxGraphicsContext& gc)
{
    const wxColour wall(120, 80, 60), window(90, 140, 210);
    // Red roof, then the wall; a lighter inner wall leaves a 1 px border. The door is cut back in
    // wall colour down to the bottom edge, and the windows, flagpole and flag follow.
    Polygon(gc, {{1, 8}, {9, 2}, {17, 8}}, wxColour(196, 60, 48));
    Box(gc, 3, 8, 15, 17, wall);
    Box(gc, 4, 9, 14, 16, wxColour(238, 220, 186));
    Box(gc, 7.5, 11, 10.5, 17, wall);
    Box(gc, 4.5, 10, 6.5, 12.5, window);
    Box(gc, 11.5, 10, 13.5, 12.5, window);
    Box(gc, 8.6, 0, 9.4, 3, wxColour(80, 80, 80));
    Box(gc, 9.4, 0, 12, 1.8, wxColour(220, 40, 40));
}

void Course(wxGraphicsContext& gc)
{
    const wxColour cover(60, 110, 200), spine(30, 60, 130), label(230, 240, 255);
    // The spine colour fills the whole book, the cover is inset by 1, and a white strip marks the
    // pages. The spine is painted again at the left over the cover, and two label bars go on top.
    Box(gc, 3, 1, 15.5, 17, spine);
    Box(gc, 4, 2, 14.5, 16, cover);
    Box(gc, 4.5, 15, 15.5, 16.2, *wxWHITE);
    Box(gc, 3, 1, 5, 17, spine);
    Box(gc, 7, 4, 13.5, 5.2, label);
    Box(gc, 7, 6.5, 12, 7.5, label);
}

void Teacher(wxGraphicsContext& gc)
{
    Fill(gc, wxColour(240, 196, 160));
    // Face ellipse, then hair over its top, a blue body, and a white V for the collar.
    gc.DrawEllipse(5.6, 1.4, 6.8, 7.2);
    Polygon(gc, {{8, 1.2}, {12.6, 3.2}, {12.4, 5}, {6, 4.2}, {5.6, 3}}, wxColour(70, 50, 40));
    Polygon(gc, {{2.5, 17}, {3.5, 11.5}, {6.5, 9.5}, {11.5, 9.5}, {14.5, 11.5}, {15.5, 17}}, wxColour(40, 90, 160));
    Polygon(gc, {{7.5, 9.5}, {9, 12.5}, {10.5, 9.5}}, *wxWHITE);
}

void ClosedFolder(wxGraphicsContext& gc)
{
    // An edge-coloured outline shape, then the face inset by 1 px, then a shade band under the
    // tab.
    Polygon(gc, {{1, 4}, {6.5, 4}, {8, 5.5}, {17, 5.5}, {17, 15.5}, {1, 15.5}}, FolderEdge);
    Polygon(gc, {{2, 5}, {6, 5}, {7.5, 6.5}, {16, 6.5}, {16, 14.5}, {2, 14.5}}, FolderFace);
    Box(gc, 2, 7.5, 16, 8.3, FolderShade);
}

void OpenFolder(wxGraphicsContext& gc)
{
    // A narrower back (to x 15), a white sheet in it, and a front flap slanting out to x 17.8. The
    // flap's edge and face are drawn last, so they cover the sheet's lower part.
    Polygon(gc, {{1, 4}, {6.5, 4}, {8, 5.5}, {15, 5.5}, {15, 15.5}, {1, 15.5}}, FolderEdge);
    Polygon(gc, {{2, 5}, {6, 5}, {7.5, 6.5}, {14, 6.5}, {14, 14.5}, {2, 14.5}}, FolderShade);
    Box(gc, 4, 7.5, 13, 12, *wxWHITE);
    Polygon(gc, {{1, 15.5}, {4, 8.5}, {17.8, 8.5}, {14.8, 15.5}}, FolderEdge);
    Polygon(gc, {{2.4, 14.6}, {4.8, 9.5}, {16.4, 9.5}, {14, 14.6}}, FolderFace);
}

void Section(wxGraphicsContext& gc)
{
    // Page with a cut corner, a grey fold triangle, and four 0.8 px text bars at y 7.5 to 13.5.
    Polygon(gc, {{3.5, 1}, {11, 1}, {15, 5}, {15, 17}, {3.5, 17}}, wxColour(96, 104, 120));
    Polygon(gc, {{4.5, 2}, {10.5, 2}, {14, 5.5}, {14, 16}, {4.5, 16}}, *wxWHITE);
    Polygon(gc, {{10.5, 1.5}, {10.5, 5.5}, {14.5, 5.5}}, wxColour(200, 206, 218));
    for (double y : {7.5, 9.5, 11.5, 13.5})
        Box(gc, 6, y, 12.5, y + 0.8, wxColour(150, 170, 200));
}

void SaveTreePictures(const wxString& folder)
{
    // Each picture's file number, drawer and side. The child list reuses the tree's drawers: 326
    // is the closed folder, 345 the section and 324 the open folder at 48 px.
    const struct {
        int number;
        void (*draw)(wxGraphicsContext&);
        int size;
    } pictures[] = {{136, School, 18},       {139, Course, 18},     {140, Teacher, 18},
                    {141, ClosedFolder, 18}, {339, OpenFolder, 18}, {142, Section, 18},
                    {326, ClosedFolder, 18}, {345, Section, 18},    {324, OpenFolder, 48}};
    for (const auto& picture : pictures) {
        wxImage image = Transparent(picture.size, picture.size);
        {
            std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
            gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
            // Every drawer works on an 18-unit grid, scaled by size / 18. For 324 the factor is 48
            // / 18 = 2.67, so the folder's point (17, 15.5) lands near (45.3, 41.3).
            gc->Scale(picture.size / 18.0, picture.size / 18.0);
            picture.draw(*gc);
        }
        // Named after the number, e.g. 324.png.
        image.SaveFile(folder + wxString::Format("/%d.png", picture.number), wxBITMAP_TYPE_PNG);
    }
}

// ---- The editor's tool bars: 16 x 15 pictures on white, which the editor takes as transparent. ----

constexpr int ToolWidth = 16, ToolHeight = 15;
// Colours of the small pictures; none is pure white, which would show the tool bar through.
const wxColour Ink(40, 50, 70), Paper(252, 252, 248), Blue(40, 100, 190), LightBlue(170, 200, 240), Red(200, 40, 40),
    Green(40, 150, 70), Gold(230, 170, 30), Grey(120, 125, 135);

void Line(wxGraphicsContext& gc, const wxColour& colour, double width, double x1, double y1, double x2, double y2)
{
    // A fresh pen is set on every call, and it stays set for whatever the caller draws next.
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(colour).Width(width)));
    gc.StrokeLine(x1, y1, x2, y2);
}

// An open line through the points.
void Polyline(wxGraphicsContext& gc, const wxColour& colour, double width, std::initializer_list<wxPoint2DDouble> points)
{
    // Unlike Path the line is left open and only stroked, never filled.
    wxGraphicsPath path = gc.CreatePath();
    path.MoveToPoint(*points.begin());
    for (auto point = points.begin() + 1; point != points.end(); ++point)
        path.AddLineToPoint(*point);
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(colour).Width(width)));
    gc.StrokePath(path);
}

void Box(wxGraphicsContext& gc, const wxColour& line, const wxColour& fill, double x, double y, double w, double h)
{
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(line).Width(1)));
    gc.SetBrush(wxBrush(fill));
    // Inset by half a pixel with w - 1 and h - 1, so a 1 px outline sits on pixel centres. With x
    // 0 and w 16 the lines run at 0.5 and 15.5, covering exactly columns 0 and 15.
    gc.DrawRectangle(x + 0.5, y + 0.5, w - 1, h - 1);
}

void Letters(wxGraphicsContext& gc, const wxString& text, int pixels, const wxColour& colour, double x, double y,
             wxFontWeight weight = wxFONTWEIGHT_BOLD, wxFontStyle style = wxFONTSTYLE_NORMAL,
             const char* face = "DejaVu Sans")
{
    // The size is a pixel height through wxSize(0, pixels), not a point size. Defaults are bold,
    // upright and DejaVu Sans.
    wxFont font(wxFontInfo(wxSize(0, pixels)).FaceName(face).Weight(weight).Style(style));
    gc.SetFont(font, colour);
    gc.DrawText(text, x, y);
}

// Lines of text as a page shows them, from the top, each of its own width.
void TextLines(wxGraphicsContext& gc, const std::vector<std::pair<double, double>>& lines, double top, double step,
               const wxColour& colour = Ink)
{
    // Each pair is a left and right x; rows start at top and go down by step. LeftAlign's top 2.5
    // and step 3.5 give rows at 2.5, 6, 9.5 and 13.
    double y = top;
    for (const auto& [left, right] : lines) {
        Line(gc, colour, 1.4, left, y, right, y);
        y += step;
    }
}

void Arrowhead(wxGraphicsContext& gc, const wxColour& colour, double x, double y, double dx, double dy, double size)
{
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(wxBrush(colour));
    // (px, py) is the direction (dx, dy) turned a quarter turn. The tip lies size along the
    // direction from (x, y), and the two base corners lie 0.8 * size each side of (x, y). For
    // DeIndent, d = (-1, 0), size 3 at (3, 7.5) gives tip (0, 7.5) and base (3, 5.1), (3, 9.9).
    // The direction is expected to be of length 1.
    const double px = -dy, py = dx;
    gc.FillPath(Path(gc, {{x + dx * size, y + dy * size},
                          {x + px * size * 0.8, y + py * size * 0.8},
                          {x - px * size * 0.8, y - py * size * 0.8}}));
}

void PageShape(wxGraphicsContext& gc, double x, double y, double w, double h, const wxColour& fill = Paper)
{
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(Grey).Width(1)));
    gc.SetBrush(wxBrush(fill));
    // The corner is cut 3.5 px on the slant, and every edge is inset half a pixel like Box.
    const auto shape = Path(gc, {{x + 0.5, y + 0.5},
                                 {x + w - 4, y + 0.5},
                                 {x + w - 0.5, y + 4},
                                 {x + w - 0.5, y + h - 0.5},
                                 {x + 0.5, y + h - 0.5}});
    gc.FillPath(shape);
    gc.StrokePath(shape);
}

void ChainLink(wxGraphicsContext& gc, const wxColour& colour, double x, double y, double angle)
{
    // A rounded 9 x 4 link centred on x,y and turned by angle in radians (-0.6 is about -34
    // degrees); PopState undoes the translation and rotation.
    gc.PushState();
    gc.Translate(x, y);
    gc.Rotate(angle);
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(colour).Width(1.6)));
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    gc.DrawRoundedRectangle(-4.5, -2, 9, 4, 2);
    gc.PopState();
}

void Globe(wxGraphicsContext& gc, double cx, double cy, double r)
{
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(Blue).Width(1)));
    gc.SetBrush(wxBrush(LightBlue));
    gc.DrawEllipse(cx - r, cy - r, 2 * r, 2 * r);
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    // A meridian ellipse 2r / 2.5 wide (4.4 px for r = 5.5) and an equator line drawn over the
    // filled disc.
    gc.DrawEllipse(cx - r / 2.5, cy - r, 2 * r / 2.5, 2 * r);
    gc.StrokeLine(cx - r, cy, cx + r, cy);
}

void Pen(wxGraphicsContext& gc, double x, double y)
{
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(wxColour(120, 70, 10)).Width(1)));
    gc.SetBrush(wxBrush(Gold));
    // A smaller pencil shape for the 16 x 15 grid, tip at the lower left.
    const auto body = Path(gc, {{x, y + 7}, {x + 6, y + 1}, {x + 8, y + 3}, {x + 2, y + 9}, {x - 0.5, y + 9.5}});
    gc.FillPath(body);
    gc.StrokePath(body);
}

void Scissors(wxGraphicsContext& gc)
{
    // Two crossing grey blades with red rings at their lower ends.
    Line(gc, Grey, 1.4, 4, 1, 10, 10);
    Line(gc, Grey, 1.4, 12, 1, 6, 10);
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(Red).Width(1.5)));
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    gc.DrawEllipse(2, 9.5, 4.5, 4.5);
    gc.DrawEllipse(9.5, 9.5, 4.5, 4.5);
}

void CurvedArrow(wxGraphicsContext& gc, bool back)
{
    gc.PushState();
    // Redo mirrors Undo. Translating by 16 and then scaling x by -1 maps x to 16 - x, so the start
    // (13, 13) becomes (3, 13).
    if (!back) {
        gc.Translate(ToolWidth, 0);
        gc.Scale(-1, 1);
    }
    // From the lower right, up and over to the left, where the head points back down.
    wxGraphicsPath arc = gc.CreatePath();
    arc.MoveToPoint(13, 13);
    // A cubic curve from the lower right, up through the control points, ending at (6, 4.5) on the
    // left.
    arc.AddCurveToPoint(15, 6, 11, 2.5, 6, 4.5);
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(Blue).Width(2)));
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    gc.StrokePath(arc);
    // The head sits at the curve's end, pointing along (-0.894, 0.447), a unit vector leftward and
    // slightly down.
    Arrowhead(gc, Blue, 6, 4.8, -0.894, 0.447, 4.5);
    gc.PopState();
}

void DashedFrame(wxGraphicsContext& gc, double x, double y, double w, double h)
{
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(Blue).Width(1).Style(wxPENSTYLE_SHORT_DASH)));
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    gc.DrawRectangle(x + 0.5, y + 0.5, w - 1, h - 1);
}

void Grid(wxGraphicsContext& gc, double x, double y, double w, double h, int rows, int columns)
{
    // A framed box whose top row is filled light blue as a header. Row lines are at y + 0.5 + r *
    // (h - 1) / rows. For the 16 x 13 table at y 1 with 3 rows, lines fall at 5.5 and 9.5, and
    // columns at 5.5 and 10.5.
    Box(gc, Ink, Paper, x, y, w, h);
    gc.SetBrush(wxBrush(LightBlue));
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.DrawRectangle(x + 1, y + 1, w - 2, (h - 2) / rows);
    for (int r = 1; r < rows; ++r)
        Line(gc, Ink, 1, x, y + 0.5 + r * (h - 1) / rows, x + w, y + 0.5 + r * (h - 1) / rows);
    for (int c = 1; c < columns; ++c)
        Line(gc, Ink, 1, x + 0.5 + c * (w - 1) / columns, y, x + 0.5 + c * (w - 1) / columns, y + h);
}

using ToolDraw = std::pair<const char*, std::function<void(wxGraphicsContext&)>>;

const std::vector<ToolDraw>& EditorToolPictures()
{
    // Each entry pairs a file name with its drawer, saved in list order; the comments inside name
    // the bars they belong to.
    static const std::vector<ToolDraw> pictures{
        // Bar 189: formatting.
        {"Bold.bmp", [](wxGraphicsContext& gc) { Letters(gc, "B", 14, Ink, 3, -1); }},
        {"Italic.bmp",
         [](wxGraphicsContext& gc) {
             Letters(gc, "I", 14, Ink, 5, -1, wxFONTWEIGHT_BOLD, wxFONTSTYLE_ITALIC, "DejaVu Serif");
         }},
        {"UnderLine.bmp",
         [](wxGraphicsContext& gc) {
             Letters(gc, "U", 12, Ink, 3, -1);
             // Underline at y 13.5, below the letter.
             Line(gc, Ink, 1.5, 2, 13.5, 14, 13.5);
         }},
        {"FontColor.bmp",
         [](wxGraphicsContext& gc) {
             // Letter raised by 2 px so the red colour bar fills the bottom 4 rows.
             Letters(gc, "A", 12, Ink, 3, -2);
             gc.SetPen(*wxTRANSPARENT_PEN);
             gc.SetBrush(wxBrush(Red));
             gc.DrawRectangle(1, 11, 14, 4);
         }},
        {"BgColor.bmp",
         [](wxGraphicsContext& gc) {
             gc.SetPen(*wxTRANSPARENT_PEN);
             gc.SetBrush(wxBrush(wxColour(255, 230, 60)));
             gc.DrawRectangle(1, 1, 14, 13);
             Letters(gc, "ab", 10, Ink, 2, 1);
         }},
        {"Empty.bmp", [](wxGraphicsContext&) {}},
        {"LeftAlign.bmp",
         [](wxGraphicsContext& gc) {
             // Rows all start at x 2 with differing right ends.
             TextLines(gc, {{2, 14}, {2, 10}, {2, 14}, {2, 8}}, 2.5, 3.5);
         }},
        {"CenterAlign.bmp",
         [](wxGraphicsContext& gc) {
             // Each row is symmetric about x 8: (4, 12), (5, 11).
             TextLines(gc, {{2, 14}, {4, 12}, {2, 14}, {5, 11}}, 2.5, 3.5);
         }},
        {"RightAlign.bmp",
         [](wxGraphicsContext& gc) {
             // Rows all end at x 14 with differing left ends.
             TextLines(gc, {{2, 14}, {6, 14}, {2, 14}, {8, 14}}, 2.5, 3.5);
         }},
        {"NumList.bmp",
         [](wxGraphicsContext& gc) {
             // Numbers at y 0, 5 and 10 stand beside the text rows at 3.5, 8.5 and 13.5.
             Letters(gc, "1", 6, Blue, 1, 0);
             Letters(gc, "2", 6, Blue, 1, 5);
             Letters(gc, "3", 6, Blue, 1, 10);
             TextLines(gc, {{6, 15}, {6, 15}, {6, 15}}, 3.5, 5);
         }},
        {"BulList.bmp",
         [](wxGraphicsContext& gc) {
             gc.SetPen(*wxTRANSPARENT_PEN);
             gc.SetBrush(wxBrush(Blue));
             // Dots 3 px across at y 2, 7 and 12, centred on the same rows as the text lines.
             for (int i = 0; i < 3; ++i)
                 gc.DrawEllipse(1.5, 2 + i * 5, 3, 3);
             TextLines(gc, {{6, 15}, {6, 15}, {6, 15}}, 3.5, 5);
         }},
        {"DeIndent.bmp",
         [](wxGraphicsContext& gc) {
             // The middle two rows are indented to x 8, leaving a gap on the left where the arrow
             // points left.
             TextLines(gc, {{1, 15}, {8, 15}, {8, 15}, {1, 15}}, 1.5, 4);
             Line(gc, Blue, 1.5, 6, 7.5, 2.5, 7.5);
             Arrowhead(gc, Blue, 3, 7.5, -1, 0, 3);
         }},
        {"InIndent.bmp",
         [](wxGraphicsContext& gc) {
             TextLines(gc, {{1, 15}, {8, 15}, {8, 15}, {1, 15}}, 1.5, 4);
             Line(gc, Blue, 1.5, 1, 7.5, 4.5, 7.5);
             // The same rows, with the arrow pointing right; its tip reaches 4.5 + 3 = 7.5, just
             // short of the indented text.
             Arrowhead(gc, Blue, 4.5, 7.5, 1, 0, 3);
         }},
        {"Sup.bmp",
         [](wxGraphicsContext& gc) {
             Letters(gc, "x", 15, Ink, 0, -1);
             // Small 2 raised to y -1 beside the x.
             Letters(gc, "2", 8, Blue, 10, -1);
         }},
        {"Sub.bmp",
         [](wxGraphicsContext& gc) {
             Letters(gc, "x", 15, Ink, 0, -4);
             // Same x and 2, with the x lifted and the 2 lowered to y 6.
             Letters(gc, "2", 8, Blue, 10, 6);
         }},
        // Bar 203: inserting.
        {"InsertImg.bmp",
         [](wxGraphicsContext& gc) {
             Box(gc, Ink, wxColour(200, 225, 250), 0, 1, 16, 13);
             gc.SetPen(*wxTRANSPARENT_PEN);
             gc.SetBrush(wxBrush(Green));
             // Green hills along the picture's bottom edge, and a gold sun at the upper right.
             gc.FillPath(Path(gc, {{1, 13}, {6, 6}, {9, 10}, {11, 8}, {15, 13}}));
             gc.SetBrush(wxBrush(Gold));
             gc.DrawEllipse(10, 3, 3.5, 3.5);
         }},
        {"InsertFlash.bmp",
         [](wxGraphicsContext& gc) {
             gc.SetPen(*wxTRANSPARENT_PEN);
             gc.SetBrush(wxBrush(Red));
             gc.DrawRoundedRectangle(1, 0.5, 14, 14, 3);
             // An italic bold f over a red rounded square.
             Letters(gc, "f", 12, wxColour(250, 250, 250), 5, 0, wxFONTWEIGHT_BOLD, wxFONTSTYLE_ITALIC);
         }},
        {"InsertMedia.bmp",
         [](wxGraphicsContext& gc) {
             Box(gc, Ink, wxColour(60, 60, 70), 0, 1, 16, 13);
             gc.SetPen(*wxTRANSPARENT_PEN);
             gc.SetBrush(wxBrush(wxColour(230, 230, 230)));
             // Four holes each along the top and bottom, 3.5 px apart, like film, around a gold
             // play triangle.
             for (int i = 0; i < 4; ++i) {
                 gc.DrawRectangle(2 + i * 3.5, 2.5, 2, 1.5);
                 gc.DrawRectangle(2 + i * 3.5, 11, 2, 1.5);
             }
             gc.SetBrush(wxBrush(Gold));
             gc.FillPath(Path(gc, {{6, 5}, {11, 7.5}, {6, 10}}));
         }},
        {"InsertOtherFile.bmp",
         [](wxGraphicsContext& gc) {
             PageShape(gc, 2, 0, 11, 15);
             TextLines(gc, {{4, 10}, {4, 11}, {4, 9}}, 5.5, 2.5, Grey);
             gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(Blue).Width(1.3)));
             gc.SetBrush(*wxTRANSPARENT_BRUSH);
             // A blue rounded outline over the page's right edge.
             gc.DrawRoundedRectangle(10, 5, 4, 9, 2);
         }},
        {"InsertTable.bmp", [](wxGraphicsContext& gc) { Grid(gc, 0, 1, 16, 13, 3, 3); }},
        {"EditTable.bmp",
         [](wxGraphicsContext& gc) {
             // A smaller 3 x 2 grid, leaving room for the pen at the lower right.
             Grid(gc, 0, 1, 13, 11, 3, 2);
             Pen(gc, 6, 4.5);
         }},
        {"InsertInput.bmp",
         [](wxGraphicsContext& gc) {
             Box(gc, Ink, Paper, 0, 3, 16, 9);
             Letters(gc, "ab", 9, Blue, 2, 2);
             // A caret line inside the input box after the letters.
             Line(gc, Ink, 1, 12.5, 5, 12.5, 10);
         }},
        {"InsertTextArea.bmp",
         [](wxGraphicsContext& gc) {
             Box(gc, Ink, Paper, 0, 0, 16, 15);
             gc.SetPen(*wxTRANSPARENT_PEN);
             gc.SetBrush(wxBrush(LightBlue));
             // A light-blue strip at the right stands for the text area's scroll bar.
             gc.DrawRectangle(12, 1, 3, 13);
             TextLines(gc, {{2, 10}, {2, 10}, {2, 8}}, 3.5, 3.5, Blue);
         }},
        {"InsertRadio.bmp",
         [](wxGraphicsContext& gc) {
             gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(Ink).Width(1.2)));
             gc.SetBrush(wxBrush(Paper));
             gc.DrawEllipse(2, 1.5, 12, 12);
             gc.SetPen(*wxTRANSPARENT_PEN);
             gc.SetBrush(wxBrush(Blue));
             // A filled inner dot marks the radio button as chosen.
             gc.DrawEllipse(5, 4.5, 6, 6);
         }},
        {"InsertCheckBox.bmp",
         [](wxGraphicsContext& gc) {
             Box(gc, Ink, Paper, 2, 1, 12, 12);
             // A green check mark through three points inside the box.
             Polyline(gc, Green, 2, {{4.5, 7}, {7, 10}, {12, 3.5}});
         }},
        {"InsertButton.bmp",
         [](wxGraphicsContext& gc) {
             gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(Ink).Width(1)));
             // A vertical gradient from y 3 to 12, light at the top.
             gc.SetBrush(gc.CreateLinearGradientBrush(0, 3, 0, 12, wxColour(245, 245, 245), wxColour(190, 195, 205)));
             gc.DrawRoundedRectangle(0.5, 3.5, 15, 8, 2);
             Line(gc, Ink, 1.3, 4, 7.5, 12, 7.5);
         }},
        {"InsertMarquee.bmp",
         [](wxGraphicsContext& gc) {
             Letters(gc, "abc", 9, Ink, 2, -1);
             // Drawn from right to left, with the head on the left, showing the text moving left.
             Line(gc, Blue, 1.5, 15, 11.5, 3, 11.5);
             Arrowhead(gc, Blue, 3, 11.5, -1, 0, 3);
         }},
        {"InsertHR.bmp",
         [](wxGraphicsContext& gc) {
             // A dark rule at 7.5 between grey text rows at 2.5 and 12.5; step 0 is unused with a
             // single row.
             TextLines(gc, {{2, 14}}, 2.5, 0, Grey);
             Line(gc, Ink, 2, 0, 7.5, 16, 7.5);
             TextLines(gc, {{2, 14}}, 12.5, 0, Grey);
         }},
        {"InsertBR.bmp",
         [](wxGraphicsContext& gc) {
             // Down from (13, 2), then left along y 9, ending in a left-pointing head.
             Polyline(gc, Blue, 1.6, {{13, 2}, {13, 9}, {5, 9}});
             Arrowhead(gc, Blue, 3, 9, -1, 0, 3.5);
         }},
        {"InsertP.bmp", [](wxGraphicsContext& gc) { Letters(gc, wxString::FromUTF8("¶"), 13, Blue, 3, 0); }},
        {"InsertWebLink.bmp",
         [](wxGraphicsContext& gc) {
             Globe(gc, 6.5, 6.5, 5.5);
             // Gold at lightness 70, a darker gold, for the link over the globe.
             ChainLink(gc, Gold.ChangeLightness(70), 11, 11, -0.6);
         }},
        {"InsertInnerLink.bmp",
         [](wxGraphicsContext& gc) {
             PageShape(gc, 1, 0, 10, 13);
             TextLines(gc, {{3, 8}, {3, 9}}, 4.5, 2.5, Grey);
             ChainLink(gc, Blue, 11, 11, -0.6);
         }},
        {"UnLink.bmp",
         [](wxGraphicsContext& gc) {
             ChainLink(gc, Grey, 4.5, 10, -0.6);
             ChainLink(gc, Grey, 11.5, 4.5, -0.6);
             // Two separate links with red marks in the gap between them.
             Line(gc, Red, 1.4, 6, 2, 8.5, 6);
             Line(gc, Red, 1.4, 10, 9, 13.5, 11);
         }},
        // 添加浮动帮助: a tip that shows over the text.
        {"InsertAnchor.bmp",
         [](wxGraphicsContext& gc) {
             gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(Ink).Width(1)));
             gc.SetBrush(wxBrush(wxColour(255, 250, 200)));
             const auto balloon = Path(
                 gc, {{0.5, 0.5}, {15.5, 0.5}, {15.5, 9.5}, {7, 9.5}, {3.5, 13.5}, {4, 9.5}, {0.5, 9.5}});
             gc.FillPath(balloon);
             gc.StrokePath(balloon);
             Letters(gc, "?", 9, Blue, 5, 0);
         }},
        // 添加帮助文本: the help picture.
        {"InsertHelp.bmp",
         [](wxGraphicsContext& gc) {
             gc.SetPen(*wxTRANSPARENT_PEN);
             gc.SetBrush(wxBrush(Blue));
             gc.DrawEllipse(1, 0, 14, 14);
             Letters(gc, "?", 11, wxColour(250, 250, 250), 4.5, 0);
         }},
        // Bar 208: editing and the page.
        {"Cut.bmp", [](wxGraphicsContext& gc) { Scissors(gc); }},
        {"Copy.bmp",
         [](wxGraphicsContext& gc) {
             PageShape(gc, 1, 0, 9, 11);
             // The second page is drawn later, offset by (5, 4) and tinted, so it lies over the
             // first.
             PageShape(gc, 6, 4, 9, 11, wxColour(235, 242, 252));
         }},
        {"Paste.bmp",
         [](wxGraphicsContext& gc) {
             Box(gc, wxColour(110, 70, 30), wxColour(190, 140, 80), 1, 1, 11, 14);
             // A clipboard with its clip at the top, and a page laid over it.
             Box(gc, Ink, Grey, 4, 0, 5, 3);
             PageShape(gc, 6, 5, 9, 10);
         }},
        {"Delete.bmp",
         [](wxGraphicsContext& gc) {
             Line(gc, Red, 2.5, 3, 2.5, 13, 12.5);
             Line(gc, Red, 2.5, 13, 2.5, 3, 12.5);
         }},
        {"Undo.bmp", [](wxGraphicsContext& gc) { CurvedArrow(gc, true); }},
        {"Redo.bmp", [](wxGraphicsContext& gc) { CurvedArrow(gc, false); }},
        {"SelectAll.bmp",
         [](wxGraphicsContext& gc) {
             gc.SetPen(*wxTRANSPARENT_PEN);
             gc.SetBrush(wxBrush(LightBlue));
             gc.DrawRectangle(1, 1, 14, 13);
             TextLines(gc, {{3, 13}, {3, 13}, {3, 10}}, 4.5, 3, Ink);
             // The dashed frame is drawn last, around the filled light-blue selection.
             DashedFrame(gc, 0, 0, 16, 15);
         }},
        {"UnSelect.bmp",
         [](wxGraphicsContext& gc) {
             TextLines(gc, {{3, 13}, {3, 13}, {3, 10}}, 4.5, 3, Grey);
             DashedFrame(gc, 0, 0, 16, 15);
             // A red stroke across the unselected text.
             Line(gc, Red, 1.6, 2, 13, 14, 2);
         }},
        {"SetTemplate.bmp",
         [](wxGraphicsContext& gc) {
             PageShape(gc, 2, 0, 12, 15);
             gc.SetPen(*wxTRANSPARENT_PEN);
             gc.SetBrush(wxBrush(Blue));
             gc.DrawRectangle(3, 1, 7, 3);
             gc.SetBrush(wxBrush(LightBlue));
             gc.DrawRectangle(3, 5, 3, 9);
             TextLines(gc, {{7, 12}, {7, 12}, {7, 11}}, 6.5, 2.5, Grey);
         }},
        {"EmptyTemplate.bmp",
         [](wxGraphicsContext& gc) {
             PageShape(gc, 1, 0, 11, 15);
             gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(wxColour(160, 60, 90)).Width(1)));
             gc.SetBrush(wxBrush(wxColour(240, 130, 160)));
             // A pink eraser shape over the lower right of the page.
             const auto eraser = Path(gc, {{7, 13}, {12, 7}, {15.5, 10}, {10.5, 15}});
             gc.FillPath(eraser);
             gc.StrokePath(eraser);
         }},
        {"ClearGarbage.bmp",
         [](wxGraphicsContext& gc) {
             gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(Ink).Width(1)));
             gc.SetBrush(wxBrush(wxColour(160, 170, 185)));
             gc.FillPath(Path(gc, {{3, 4}, {13, 4}, {12, 14.5}, {4, 14.5}}));
             gc.StrokePath(Path(gc, {{3, 4}, {13, 4}, {12, 14.5}, {4, 14.5}}));
             Line(gc, Ink, 1.5, 1.5, 3, 14.5, 3);
             Line(gc, Ink, 1.5, 6.5, 1, 9.5, 1);
             // Paper-coloured slats down the bin's side.
             for (double x : {6.0, 8.0, 10.0})
                 Line(gc, Paper, 1, x, 6, x, 13);
         }},
        {"Save.bmp",
         [](wxGraphicsContext& gc) {
             Box(gc, Ink, Blue, 1, 0, 14, 15);
             gc.SetPen(*wxTRANSPARENT_PEN);
             gc.SetBrush(wxBrush(Paper));
             // Label area at the top, shutter at the bottom, and a blue slot in the shutter.
             gc.DrawRectangle(3, 1, 10, 6);
             gc.SetBrush(wxBrush(wxColour(200, 205, 215)));
             gc.DrawRectangle(4, 9, 8, 5);
             gc.SetBrush(wxBrush(Blue));
             gc.DrawRectangle(9, 10, 2, 3);
         }},
        {"Quit.bmp",
         [](wxGraphicsContext& gc) {
             Box(gc, wxColour(110, 70, 30), wxColour(190, 140, 80), 1, 0, 9, 15);
             Line(gc, Green, 2, 6, 7.5, 13, 7.5);
             // A green arrow leaving a brown door, pointing right.
             Arrowhead(gc, Green, 13.5, 7.5, 1, 0, 3.5);
         }},
    };
    return pictures;
}

void SaveEditorToolBars(const wxString& folder)
{
    for (const auto& [name, draw] : EditorToolPictures()) {
        wxImage image(ToolWidth, ToolHeight);
        // A new wxImage starts black. The whole picture is painted white first so undrawn pixels
        // come out as the white that stands for transparent.
        image.SetRGB(wxRect(0, 0, ToolWidth, ToolHeight), 255, 255, 255);
        {
            // As with the other pictures, the context is destroyed before saving, so the drawing
            // has reached the image.
            std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
            gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
            draw(*gc);
        }
        // Saved as BMP under the entry's own name.
        image.SaveFile(folder + "/" + name, wxBITMAP_TYPE_BMP);
    }
}

}  // namespace

class CDrawApp : public wxApp {
public:
    bool OnInit() override
    {
        // Exactly two folder arguments are needed, the first for the CourseStudio pictures and the
        // second for the editor's bitmaps; otherwise nothing is drawn.
        if (argc != 3)
            return false;
        // Registers the PNG, JPEG and BMP handlers the SaveFile calls need.
        wxInitAllImageHandlers();
        SaveToolBar(argv[1]);
        SaveSplash(argv[1]);
        SaveSorry(argv[1]);
        SaveTreePictures(argv[1]);
        SaveEditorToolBars(argv[2]);
        // All drawing is done by this point; returning false makes wx exit without entering the
        // main loop.
        return false;
    }
};

// No main is generated for the app; the one below creates and runs it.
wxIMPLEMENT_APP_NO_MAIN(CDrawApp);

int main(int argc, char** argv)
{
    // The instance is set before wxEntry, which initialises wx and calls OnInit; GTK needs a
    // display for this, hence the xvfb-run in the command above.
    wxApp::SetInstance(new CDrawApp);
    wxEntry(argc, argv);
    return 0;
}
