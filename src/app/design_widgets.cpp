/*
 * Turns plain design records into Qt fonts, alignments, panels and labels, and applies a window's
 * own settings. Colours go in through the palette, with auto-fill switched on where a widget must
 * paint its Window colour itself. The widgets made here belong to the parent passed in, so callers
 * hold plain pointers.
 */
#include "app/design_widgets.h"

#include <QPalette>
#include <string_view>

#include "app/colors.h"

namespace tovane::app {

QFont PixelFont(const DesignFont& d) {
  QFont f(QString::fromLatin1(d.family));
  f.setPixelSize(d.pixels);
  f.setBold(d.bold);
  if (d.underline) f.setUnderline(true);
  return f;
}

// The string_view makes the families compare by their characters, not by address.
bool SameFont(const DesignFont& a, const DesignFont& b) {
  return std::string_view(a.family) == b.family && a.pixels == b.pixels && a.bold == b.bold &&
         a.underline == b.underline;
}

Qt::Alignment AlignmentOf(TextAlign align) {
  switch (align) {
    case TextAlign::kLeftCentre:
      return Qt::AlignLeft | Qt::AlignVCenter;
    case TextAlign::kLeftTop:
      return Qt::AlignLeft | Qt::AlignTop;
    case TextAlign::kCentre:
      return Qt::AlignCenter;
    case TextAlign::kRightCentre:
      break;
  }
  return Qt::AlignRight | Qt::AlignVCenter;
}

QFrame* MakePanel(QWidget* parent, bool raised, uint32_t colour) {
  auto* p = new QFrame(parent);
  if (raised) {
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    p->setLineWidth(1);
  } else {
    p->setFrameShape(QFrame::NoFrame);
  }
  QPalette pal = p->palette();
  pal.setColor(QPalette::Window, FromBgr(colour));
  p->setPalette(pal);
  p->setAutoFillBackground(true);
  return p;
}

TextLabel* MakeLabel(QWidget* parent, const ControlDesign& d) {
  auto* l = new TextLabel(parent);
  l->SetForeground(FromBgr(d.text_colour));
  // kTransparent is tested before the cast so that it is never read as a colour; such a label gets
  // an invalid QColor instead.
  l->SetBackground(d.background == kTransparent ? QColor() : FromBgr(static_cast<uint32_t>(d.background)));
  l->setAlignment(AlignmentOf(d.align));
  l->SetAutoSize(d.auto_size);
  return l;
}

void ApplyWindowDesign(QWidget* window, const WindowDesign& design) {
  window->setWindowTitle(QString::fromLatin1(design.title));
  window->resize(design.client.width, design.client.height);
  // The designed least size includes the frame, while Qt's minimum is that of the client area: a
  // least width of 400 becomes 384.
  window->setMinimumSize(design.min_size.width - kFrameWidth, design.min_size.height - kFrameHeight);
  window->setFont(PixelFont(design.font));
  QPalette pal = window->palette();
  pal.setColor(QPalette::Window, FromBgr(design.colour));
  window->setPalette(pal);
  window->setAutoFillBackground(true);
}

}  // namespace tovane::app
