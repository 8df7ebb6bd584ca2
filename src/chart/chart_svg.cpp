/*
 * Writes a laid-out chart as SVG text, appended piece by piece to one string. Each shape becomes
 * one element; SVG paints later elements over earlier ones, so the order of the shapes decides
 * what covers what. The title and the shapes' texts are the only free text, and both pass through
 * EscapeXmlText; everything else is numbers, colours or fixed words.
 */
#include "chart/chart_svg.h"

#include <cstdio>

#include "common/name_case.h"

namespace tovane {

namespace {

// The buffer holds exactly the hash sign, six hex digits and the terminator: {78, 121, 167} gives
// #4E79A7.
std::string Colour(const ChartColor& c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
  return text;
}

// Does not check the code point: the caller must already have replaced surrogates and values above
// 0x10FFFF. For example 0xD7 takes the two-byte branch and becomes C3 97.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

const char* AnchorName(TextAnchor anchor) {
  switch (anchor) {
    case TextAnchor::kStart:
      return "start";
    case TextAnchor::kMiddle:
      return "middle";
    case TextAnchor::kEnd:
      return "end";
  }
  return "start";
}

}  // namespace

std::string EscapeXmlText(std::string_view text) {
  constexpr uint32_t kReplacement = 0xFFFD;
  std::string out;
  out.reserve(text.size());
  // The loop has no step of its own: NextNameUnit moves pos past the unit it reads.
  for (size_t pos = 0; pos < text.size();) {
    uint32_t unit = NextNameUnit(text, pos);
    // Stray bytes, controls other than TAB/LF/CR, C1 controls, surrogates
    // and the two non-characters XML 1.0 refuses.
    const bool allowed = unit == 0x9 || unit == 0xA || unit == 0xD || (unit >= 0x20 && unit < 0x7F) ||
                         (unit >= 0xA0 && unit <= 0xD7FF) || (unit >= 0xE000 && unit <= 0xFFFD) ||
                         (unit >= 0x10000 && unit <= 0x10FFFF);
    // Replaced before the switch, so the replacement character is encoded by the default branch
    // like other text.
    if (!allowed) unit = kReplacement;
    switch (unit) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case 0x9:
      case 0xA:
      case 0xD:
        // Kept as references: an attribute value would fold them to blanks.
        out += "&#" + std::to_string(unit) + ";";
        break;
      default:
        AppendUtf8(out, unit);
    }
  }
  return out;
}

std::string ChartToSvg(const HistoryChart& chart, std::string_view title) {
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // The viewBox equals the width and height, so the layout's coordinates are written unchanged.
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(chart.width) + "\" height=\"" +
         std::to_string(chart.height) + "\" viewBox=\"0 0 " + std::to_string(chart.width) + " " +
         std::to_string(chart.height) + "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n";
  svg += "<title>" + EscapeXmlText(title) + "</title>\n";
  for (const ChartShape& shape : chart.shapes) {
    switch (shape.kind) {
      case ChartShape::Kind::kRect:
        // An unfilled shape must say "none": SVG fills with black by default, and an outline would
        // hide the bar under it.
        svg += "<rect x=\"" + std::to_string(shape.x) + "\" y=\"" + std::to_string(shape.y) + "\" width=\"" +
               std::to_string(shape.width) + "\" height=\"" + std::to_string(shape.height) + "\" fill=\"" +
               (shape.filled ? Colour(shape.fill) : std::string("none")) + "\"";
        if (shape.outlined) {
          svg += " stroke=\"" + Colour(shape.stroke) + "\" stroke-width=\"" + std::to_string(shape.stroke_width) + "\"";
          if (shape.dashed) svg += " stroke-dasharray=\"3 2\"";
        }
        svg += "/>\n";
        break;
      case ChartShape::Kind::kLine:
        // A line is visible only through its stroke, which SVG leaves out unless a colour is
        // given.
        svg += "<line x1=\"" + std::to_string(shape.x) + "\" y1=\"" + std::to_string(shape.y) + "\" x2=\"" +
               std::to_string(shape.x2) + "\" y2=\"" + std::to_string(shape.y2) + "\" stroke=\"" +
               Colour(shape.stroke) + "\" stroke-width=\"" + std::to_string(shape.stroke_width) + "\"";
        if (shape.dashed) svg += " stroke-dasharray=\"3 2\"";
        svg += "/>\n";
        break;
      case ChartShape::Kind::kText:
        // The layout keeps a text's colour in stroke, so it is written here as the fill. The y is
        // the baseline, not the top, and the anchor says which point of the text sits at x.
        svg += "<text x=\"" + std::to_string(shape.x) + "\" y=\"" + std::to_string(shape.y) + "\" font-size=\"" +
               std::to_string(shape.font_size) + "\" fill=\"" + Colour(shape.stroke) + "\" text-anchor=\"" +
               AnchorName(shape.anchor) + "\"" + (shape.bold ? " font-weight=\"bold\"" : "") + ">" +
               EscapeXmlText(shape.text) + "</text>\n";
        break;
    }
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace tovane
