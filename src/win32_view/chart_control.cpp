#include "win32_view/chart_control.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "win32_view/view_messages.h"

namespace tovane::win32 {

namespace {

COLORREF ColourOf(const ChartColor& c) { return RGB(c.r, c.g, c.b); }

UINT TextAlignOf(TextAnchor anchor) {
  switch (anchor) {
    case TextAnchor::kStart:
      return TA_LEFT;
    case TextAnchor::kMiddle:
      return TA_CENTER;
    case TextAnchor::kEnd:
      break;
  }
  return TA_RIGHT;
}

// A shape's outline or line. Dashes are 3 on and 2 off in design pixels, the
// dashes of the SVG the command-line tool writes, rather than the system's
// PS_DASH (18 on, 6 off), which would read as a different mark. A pen one
// pixel wide is cosmetic (exact pixels, dashes in pixels); a wider one is
// geometric with flat ends, as the SVG's lines end.
HPEN MakePen(const ChartShape& shape, const Dpi& dpi) {
  const int width = std::max(1, dpi(shape.stroke_width));
  LOGBRUSH brush{BS_SOLID, ColourOf(shape.stroke), 0};
  const DWORD dashes[2] = {static_cast<DWORD>(std::max(1, dpi(3))), static_cast<DWORD>(std::max(1, dpi(2)))};
  const DWORD style = (width == 1 ? PS_COSMETIC : PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER) |
                      (shape.dashed ? PS_USERSTYLE : PS_SOLID);
  return ExtCreatePen(style, static_cast<DWORD>(width), &brush, shape.dashed ? 2 : 0,
                      shape.dashed ? dashes : nullptr);
}

}  // namespace

WindowClass ChartControl::Class() { return WindowClass{kChartClass}; }

HWND ChartControl::Create(HWND parent, int id, const wchar_t* family, COLORREF background,
                          Callbacks callbacks) {
  // Owned by its window from WM_NCCREATE on (deleted at WM_NCDESTROY).
  auto* self = new ChartControl(family, background, std::move(callbacks));
  const HWND hwnd = CreateFor(self, 0, L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
  if (!hwnd) delete self;
  return hwnd;
}

void ChartControl::OnError() {
  if (callbacks_.on_error) callbacks_.on_error();
}

void ChartControl::SetChart(HistoryChart chart) {
  chart_ = std::move(chart);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void ChartControl::SetDpi(int dpi) {
  dpi_.dpi = dpi;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

SIZE ChartControl::DesignSize() const {
  RECT c{};
  GetClientRect(hwnd_, &c);
  return SIZE{dpi_.Unscale(c.right), dpi_.Unscale(c.bottom)};
}

std::wstring ChartControl::BarTexts() const {
  std::wstring text;
  for (const ChartBar& bar : chart_.bars)
    text += Wide(bar.label) + L"\t" + (bar.known ? std::to_wstring(bar.total) : std::wstring(L"-")) + L"\n";
  return text;
}

void ChartControl::Paint(HDC dc, const RECT& client) const {
  FillSolid(dc, client, background_);
  SetBkMode(dc, TRANSPARENT);
  // The texts' fonts by size and weight, made once per paint.
  std::map<std::pair<int, bool>, std::unique_ptr<GdiObject<HFONT>>> fonts;
  const HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  const HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  const HGDIOBJ old_font = GetCurrentObject(dc, OBJ_FONT);
  for (const ChartShape& shape : chart_.shapes) {
    switch (shape.kind) {
      case ChartShape::Kind::kRect: {
        // Edges scaled, not sizes: the parts of a stacked bar meet without
        // gaps or overlaps at any DPI.
        const RECT r{dpi_(shape.x), dpi_(shape.y), dpi_(shape.x + shape.width), dpi_(shape.y + shape.height)};
        if (shape.filled) FillSolid(dc, r, ColourOf(shape.fill));
        if (shape.outlined) {
          // Inside the rectangle, as the fill covers it: GDI's Rectangle
          // leaves out the right and bottom edges as FillRect does.
          GdiObject<HPEN> pen(MakePen(shape, dpi_));
          SelectObject(dc, pen);
          Rectangle(dc, r.left, r.top, r.right, r.bottom);
          SelectObject(dc, GetStockObject(NULL_PEN));
        }
        break;
      }
      case ChartShape::Kind::kLine: {
        GdiObject<HPEN> pen(MakePen(shape, dpi_));
        SelectObject(dc, pen);
        const POINT from{dpi_(shape.x), dpi_(shape.y)};
        POINT to{dpi_(shape.x2), dpi_(shape.y2)};
        // LineTo stops short of its end point; the chart's lines include it.
        to.x += to.x > from.x ? 1 : to.x < from.x ? -1 : 0;
        to.y += to.y > from.y ? 1 : to.y < from.y ? -1 : 0;
        if (to.x == from.x && to.y == from.y) ++to.x;
        MoveToEx(dc, from.x, from.y, nullptr);
        LineTo(dc, to.x, to.y);
        SelectObject(dc, GetStockObject(NULL_PEN));
        break;
      }
      case ChartShape::Kind::kText: {
        auto& font = fonts[{shape.font_size, shape.bold}];
        if (!font)
          font = std::make_unique<GdiObject<HFONT>>(
              MakeFont(family_.c_str(), dpi_(shape.font_size), shape.bold));
        SelectObject(dc, *font);
        // The anchor point is on the text's baseline, as in the SVG.
        SetTextAlign(dc, TA_BASELINE | TA_NOUPDATECP | TextAlignOf(shape.anchor));
        SetTextColor(dc, ColourOf(shape.stroke));
        const std::wstring text = Wide(shape.text);
        TextOutW(dc, dpi_(shape.x), dpi_(shape.y), text.c_str(), static_cast<int>(text.size()));
        break;
      }
    }
  }
  SelectObject(dc, old_font);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
}

LRESULT ChartControl::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintDoubleBuffered(hwnd_, [this](HDC mem, const RECT& client) { Paint(mem, client); });
      return 0;
    case WM_SIZE:
      InvalidateRect(hwnd_, nullptr, FALSE);
      if (callbacks_.resized) callbacks_.resized();
      return 0;
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(BarTexts().size());
    case WM_GETTEXT:
      return AnswerGetText(BarTexts(), wparam, lparam);
    case kCmBarCount:
      return static_cast<LRESULT>(chart_.bars.size());
    case kCmBarSpan:
    case kCmBarExtent: {
      if (wparam >= chart_.bars.size()) return 0;
      const ChartBar& bar = chart_.bars[wparam];
      return msg == kCmBarSpan ? MAKELRESULT(dpi_(bar.left), dpi_(bar.left + bar.width))
                               : MAKELRESULT(dpi_(bar.top), dpi_(bar.bottom));
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wparam, lparam);
}

}  // namespace tovane::win32
