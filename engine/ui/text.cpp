/*
 * Turns marked-up text into placed runs, then draws them or answers questions about them. Parse
 * splits the markup into plain and link pieces, Tokens cuts each piece at spaces and line breaks,
 * and LayoutRuns measures the tokens, fills lines and places the runs in the rectangle. Drawing,
 * hit testing and size queries each lay the text out afresh, so they follow the current fields
 * without any cache to refresh. A link's index is its order in the markup, which ties a run to its
 * entry in links().
 */
#include "engine/ui/text.h"

#include <algorithm>

namespace engine {

namespace {

// One stretch of the markup; `link` is the index of its link, or -1 for plain text.
struct Piece {
    std::string text;
    int link = -1;
};

// Markup to pieces: plain text and link bodies, with the link ids collected.
std::vector<Piece> Parse(const std::string& s, std::vector<Text::Link>* linksOut) {
    std::vector<Piece> out;
    int links = 0;
    size_t i = 0;
    while (i < s.size()) {
        const size_t open = s.find("<link=", i);
        if (open == std::string::npos) {
            out.push_back({s.substr(i), -1});
            break;
        }
        const size_t idEnd = s.find('>', open);
        const size_t close = idEnd == std::string::npos ? std::string::npos : s.find("</link>", idEnd);
        // A tag that is never finished, or a link never closed, is not an error: the rest of the
        // string is shown as typed, tag included.
        if (close == std::string::npos) {
            out.push_back({s.substr(i), -1});
            break;
        }
        if (open > i) out.push_back({s.substr(i, open - i), -1});
        std::string id = s.substr(open + 6, idEnd - open - 6);
        // Quotes around the id are optional and go only as a matching pair. The length check keeps
        // a lone quote, which is both front and back, from counting as a pair.
        if (id.size() >= 2 && (id.front() == '"' || id.front() == '\'') && id.back() == id.front())
            id = id.substr(1, id.size() - 2);
        std::string body = s.substr(idEnd + 1, close - idEnd - 1);
        if (linksOut) linksOut->push_back({id, body});
        // The body is not parsed again, so a tag inside it shows literally. The counter advances
        // in step with linksOut, even for an empty body that will produce no run.
        out.push_back({body, links++});
        i = close + 7;
    }
    return out;
}

// Splits a piece into words and the spaces after them, keeping line breaks as their own tokens.
std::vector<std::string> Tokens(const std::string& s) {
    // "a b\nc" becomes "a ", "b", a line break and "c". Each space stays with the word before it,
    // so joining the tokens gives back the input.
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == '\n') {
            if (!cur.empty()) out.push_back(cur);
            out.push_back("\n");
            cur.clear();
        } else {
            cur += c;
            if (c == ' ') {
                out.push_back(cur);
                cur.clear();
            }
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

} // namespace

TextEffect Text::Outline(float width, const Color& color) {
    TextEffect e;
    e.outlineWidth = width;
    e.outlineColor = color;
    return e;
}

TextEffect Text::Shadow(const Vec2& offset, const Color& color) {
    TextEffect e;
    e.shadowOffset = offset;
    e.shadowColor = color;
    return e;
}

std::vector<Text::Link> Text::links() const {
    std::vector<Link> out;
    Parse(text, &out);
    return out;
}

float Text::drawnSize() const {
    float textSize = 0;
    LayoutRuns(textSize);
    return textSize;
}

std::vector<Text::Run> Text::LayoutRuns(float& sizeOut) const {
    const FontPtr f = font ? font : Font::Default();
    const Rect r = rect();
    float textSize = fontSize * scale();
    struct Line {
        std::vector<Run> runs;
        float width = 0;
    };
    auto build = [&](float sz) {
        // There is one line from the start, so lines.back() is valid before the first token.
        std::vector<Line> lines(1);
        for (const Piece& piece : Parse(text, nullptr)) {
            for (const std::string& tok : Tokens(piece.text)) {
                if (tok == "\n") {
                    lines.emplace_back();
                    continue;
                }
                const float w = f->Measure(tok, sz).x;
                Line& line = lines.back();
                // A line must already hold something before it wraps, so a word wider than the
                // rectangle gets a line to itself without an empty one before it. The half unit
                // absorbs rounding in the summed widths.
                if (wrap && line.width > 0 && line.width + w > r.width + 0.5f) {
                    lines.emplace_back();
                }
                Line& target = lines.back();
                // Neighbouring tokens of the same link merge into one run. A link that wraps has a
                // run on each of its lines, all with the same index, so every part can be hit.
                if (!target.runs.empty() && target.runs.back().link == piece.link) target.runs.back().text += tok;
                else target.runs.push_back({tok, piece.link, {}});
                target.width += w;
            }
        }
        // Trailing spaces do not count for alignment.
        for (Line& line : lines)
            if (!line.runs.empty()) {
                std::string& last = line.runs.back().text;
                while (!last.empty() && last.back() == ' ') {
                    last.pop_back();
                    line.width -= f->Measure(" ", sz).x;
                }
            }
        return lines;
    };
    std::vector<Line> lines = build(textSize);
    if (shrinkToFit && !wrap) {
        float widest = 0;
        for (const Line& l : lines) widest = std::max(widest, l.width);
        if (widest > r.width && widest > 0) {
            // Text 400 wide at size 40 in a rectangle 300 wide drops to size 30. The lines are
            // built again because their widths were measured at the old size.
            textSize *= r.width / widest;
            lines = build(textSize);
        }
    }
    sizeOut = textSize;
    // Lines are exactly one text size high with no extra gap. A block taller than the rectangle
    // spills over equally at top and bottom when centred.
    const float blockHeight = static_cast<float>(lines.size()) * textSize;
    float y = verticalAlignment == VerticalAlign::Top      ? r.y
              : verticalAlignment == VerticalAlign::Bottom ? r.yMax() - blockHeight
                                                           : r.y + (r.height - blockHeight) * 0.5f;
    std::vector<Run> out;
    for (Line& line : lines) {
        float x = alignment == TextAlign::Left    ? r.x
                  : alignment == TextAlign::Right ? r.xMax() - line.width
                                                  : r.x + (r.width - line.width) * 0.5f;
        for (Run& run : line.runs) {
            // Measured again because the run is now merged and may have lost its trailing spaces.
            const float w = f->Measure(run.text, textSize).x;
            run.rect = {x, y, w, textSize};
            x += w;
            out.push_back(std::move(run));
        }
        y += textSize;
    }
    return out;
}

Vec2 Text::PreferredSize() const {
    float textSize = 0;
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const Run& run : LayoutRuns(textSize)) {
        x0 = std::min(x0, run.rect.x);
        x1 = std::max(x1, run.rect.xMax());
        y0 = std::min(y0, run.rect.y);
        y1 = std::max(y1, run.rect.yMax());
    }
    // With no runs the bounds stay inverted and the size is zero. Blank lines have no runs, so
    // they add height between other lines but not at the start or end.
    return x1 < x0 ? Vec2(0) : Vec2(x1 - x0, y1 - y0);
}

int Text::FindLinkAt(const Vec2& point) const {
    float textSize = 0;
    for (const Run& run : LayoutRuns(textSize))
        if (run.link >= 0 && run.rect.Contains(point)) return run.link;
    return -1;
}

void Text::Draw() {
    if (text.empty()) return;
    float textSize = 0;
    const std::vector<Run> runs = LayoutRuns(textSize);
    const float a = drawAlpha();
    // Works on a copy so that scale and opacity do not pile up in the field from one draw to the
    // next. The outline and shadow follow the widget's scale, not the reduction made by
    // shrinkToFit.
    TextEffect e = effect;
    e.outlineWidth *= scale();
    e.shadowOffset *= scale();
    e.outlineColor.a *= a;
    e.shadowColor.a *= a;
    for (const Run& run : runs) {
        Color c = run.link >= 0 ? linkColor : color;
        c.a *= a;
        // Left-aligned whatever the label's setting, because LayoutRuns has already put the
        // alignment into x.
        Draw2D::Text(run.text, Vec2(run.rect.x, run.rect.y), textSize, c, TextAlign::Left, font, e);
        // Underlines the link: at size 40, a bar 2 units thick starting 4 above the bottom of the
        // line.
        if (run.link >= 0)
            Draw2D::FillRect(
                {run.rect.x, run.rect.yMax() - textSize * 0.1f, run.rect.width, std::max(2.0f, textSize * 0.05f)}, c);
    }
}

} // namespace engine
