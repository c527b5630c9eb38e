// Draws CourseStudio's pictures into a folder: the tool bar's images (309 normal, 323 disabled,
// 322 hot; eleven 32x32 squares in the buttons' order), the splash and About picture (373) and the
// picture of the view for a section without content (sorry.jpg). The committed files in
// coursestudio/res come from this program:
//   xvfb-run build/coursestudio/DrawStudioPictures coursestudio/res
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

constexpr int Size = 32;
using Draw = std::function<void(wxGraphicsContext&)>;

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

void Page(wxGraphicsContext& gc, double x, double y, double w, double h)
{
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(wxColour(70, 90, 120)).Width(1.5)));
    gc.SetBrush(wxBrush(wxColour(250, 252, 255)));
    gc.FillPath(Path(gc, {{x, y}, {x + w - 7, y}, {x + w, y + 7}, {x + w, y + h}, {x, y + h}}));
    gc.StrokePath(Path(gc, {{x, y}, {x + w - 7, y}, {x + w, y + 7}, {x + w, y + h}, {x, y + h}}));
    gc.SetPen(wxPen(wxColour(160, 175, 195), 1));
    for (double line = y + 10; line < y + h - 3; line += 4)
        gc.StrokeLine(x + 4, line, x + w - 5, line);
}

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
    const double t = up ? 4 : 28, b = up ? 28 : 4, mid = up ? 16 : 16;
    gc.SetPen(wxPen(wxColour(20, 90, 40), 1));
    gc.SetBrush(wxBrush(wxColour(60, 170, 90)));
    gc.FillPath(Path(gc, {{16, t}, {28, mid}, {21, mid}, {21, b}, {11, b}, {11, mid}, {4, mid}}));
    gc.StrokePath(Path(gc, {{16, t}, {28, mid}, {21, mid}, {21, b}, {11, b}, {11, mid}, {4, mid}}));
}

void Pencil(wxGraphicsContext& gc, double x, double y)
{
    gc.SetPen(wxPen(wxColour(120, 70, 10), 1));
    gc.SetBrush(wxBrush(wxColour(240, 180, 60)));
    gc.FillPath(Path(gc, {{x, y + 14}, {x + 12, y + 2}, {x + 16, y + 6}, {x + 4, y + 18}, {x - 1, y + 19}}));
    gc.StrokePath(Path(gc, {{x, y + 14}, {x + 12, y + 2}, {x + 16, y + 6}, {x + 4, y + 18}, {x - 1, y + 19}}));
}

const std::vector<Draw>& Icons()
{
    static const std::vector<Draw> icons{
        // 新建课程
        [](wxGraphicsContext& gc) { Page(gc, 4, 2, 20, 26); Plus(gc, 23, 23, wxColour(40, 150, 70)); },
        // 打开课程
        [](wxGraphicsContext& gc) {
            gc.SetPen(wxPen(wxColour(150, 100, 20), 1));
            gc.SetBrush(wxBrush(wxColour(240, 200, 90)));
            gc.FillPath(Path(gc, {{2, 8}, {11, 8}, {14, 11}, {28, 11}, {28, 27}, {2, 27}}));
            gc.StrokePath(Path(gc, {{2, 8}, {11, 8}, {14, 11}, {28, 11}, {28, 27}, {2, 27}}));
            gc.SetBrush(wxBrush(wxColour(250, 220, 120)));
            gc.FillPath(Path(gc, {{6, 15}, {31, 15}, {27, 27}, {2, 27}}));
            gc.StrokePath(Path(gc, {{6, 15}, {31, 15}, {27, 27}, {2, 27}}));
        },
        // 合成
        [](wxGraphicsContext& gc) {
            const wxColour colours[] = {{70, 120, 200}, {90, 160, 220}, {130, 200, 240}};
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
            gc.DrawRectangle(2, 3, 18, 7);
            gc.StrokeLine(6, 10, 6, 18);
            gc.StrokeLine(6, 18, 10, 18);
            gc.DrawRectangle(10, 14, 12, 7);
            Plus(gc, 24, 24, wxColour(40, 150, 70));
        },
        // 删除栏目
        [](wxGraphicsContext& gc) {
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
            for (int i = 0; i < 10; ++i) {
                const double r = i % 2 ? 3.5 : 8, a = -M_PI / 2 + i * M_PI / 5;
                star.push_back({23 + r * std::cos(a), 22 + r * std::sin(a)});
            }
            wxGraphicsPath path = gc.CreatePath();
            path.MoveToPoint(star[0]);
            for (size_t i = 1; i < star.size(); ++i)
                path.AddLineToPoint(star[i]);
            path.CloseSubpath();
            gc.FillPath(path);
            gc.StrokePath(path);
        },
        // 编辑内容
        [](wxGraphicsContext& gc) { Page(gc, 3, 2, 20, 26); Pencil(gc, 13, 10); },
        // 上移, 下移
        [](wxGraphicsContext& gc) { Arrow(gc, true); },
        [](wxGraphicsContext& gc) { Arrow(gc, false); },
    };
    return icons;
}

wxImage Transparent(int width, int height)
{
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
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(strip));
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        for (size_t i = 0; i < icons.size(); ++i) {
            gc->PushState();
            gc->Translate(static_cast<double>(i) * Size, 0);
            icons[i](*gc);
            gc->PopState();
        }
    }
    strip.SaveFile(folder + "/309.png", wxBITMAP_TYPE_PNG);
    strip.ConvertToDisabled(255).SaveFile(folder + "/323.png", wxBITMAP_TYPE_PNG);
    strip.ChangeLightness(115).SaveFile(folder + "/322.png", wxBITMAP_TYPE_PNG);
}

void Title(wxGraphicsContext& gc, const wxString& text, double pointSize, const wxColour& colour, double x, double y)
{
    wxFont font(wxFontInfo(pointSize).Bold().FaceName("Noto Sans CJK SC"));
    gc.SetFont(font, colour);
    gc.DrawText(text, x, y);
}

void SaveSplash(const wxString& folder)
{
    const int width = 480, height = 300;
    wxImage image(width, height);
    {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        gc->SetBrush(gc->CreateLinearGradientBrush(0, 0, 0, height, wxColour(22, 74, 140), wxColour(120, 190, 230)));
        gc->DrawRectangle(0, 0, width, height);
        // A lake under hills, in ink wash tones.
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(wxBrush(wxColour(40, 90, 130, 160)));
        gc->FillPath(Path(*gc, {{0, 210}, {90, 150}, {170, 195}, {260, 130}, {370, 190}, {480, 160}, {480, 300}, {0, 300}}));
        gc->SetBrush(wxBrush(wxColour(230, 245, 255, 200)));
        gc->DrawEllipse(60, 225, 360, 50);
        gc->SetBrush(wxBrush(wxColour(255, 255, 255, 60)));
        gc->DrawEllipse(370, 30, 60, 60);
        Title(*gc, wxString::FromUTF8("砚湖课程开发系统2006"), 22, *wxWHITE, 30, 40);
        Title(*gc, wxString::FromUTF8("课程网站开发工具"), 14, wxColour(220, 240, 255), 32, 90);
    }
    image.SaveFile(folder + "/373.png", wxBITMAP_TYPE_PNG);
}

void SaveSorry(const wxString& folder)
{
    const int size = 120;
    wxImage image(size, size);
    {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        gc->SetBrush(wxBrush(wxColour(244, 250, 255)));
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->DrawRectangle(0, 0, size, size);
        gc->SetPen(wxPen(wxColour(70, 110, 160), 2));
        gc->SetBrush(wxBrush(wxColour(255, 255, 255)));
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
        mouth.AddArc(61, 90, 14, M_PI * 1.15, M_PI * 1.85, true);
        gc->StrokePath(mouth);
    }
    image.SaveFile(folder + "/sorry.jpg", wxBITMAP_TYPE_JPEG);
}

class CDrawApp : public wxApp {
public:
    bool OnInit() override
    {
        if (argc != 2)
            return false;
        wxInitAllImageHandlers();
        SaveToolBar(argv[1]);
        SaveSplash(argv[1]);
        SaveSorry(argv[1]);
        return false;
    }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(CDrawApp);

int main(int argc, char** argv)
{
    wxApp::SetInstance(new CDrawApp);
    wxEntry(argc, argv);
    return 0;
}
