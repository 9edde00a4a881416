/*
 * Turns a parsed formula into one box of placed glyphs and rules, by TeX's rules with the
 * distances taken from the font's MATH table. A row of atoms is laid out item by item; each kind
 * of item has its own routine, which lays out its inner rows the same way in a style derived from
 * the outer one and then places the resulting boxes. Coordinates have the baseline at zero and
 * grow upwards, so a depth is a positive distance below it. The first failure is stored and makes
 * the remaining work stop early; boxes returned after it mean nothing and are dropped at the end.
 */
#include "Shared/MathReading/MathLayout.h"

#include "Shared/MathReading/MathGlyphs.h"
#include "Shared/MathReading/MathParser.h"

#include <algorithm>
#include <cmath>

namespace MathLayout {

namespace {

using Kind = MathNode::Kind;
using C = MathAtomClass;

// The most repeats of one extender in a delimiter assembly.
constexpr int maxAssemblyRepeats = 100;

// TeX's four styles: display, text, script, script-script, each plain or cramped.
struct Style
{
    int level = 0; // 0 D, 1 T, 2 S, 3 SS
    bool cramped = false;

    bool isDisplay() const { return level == 0; }
    bool isScript() const { return level >= 2; }
    // Display and text both lead to script, and the two script levels to script-script, where the
    // size stops shrinking.
    Style superscript() const { return {level < 2 ? 2 : 3, cramped}; }
    Style subscript() const { return {level < 2 ? 2 : 3, true}; }
    // One step down per fraction: display gives text, which is still full size, text gives script,
    // and the rest script-script.
    Style numerator() const { return {level == 0 ? 1 : level == 1 ? 2 : 3, cramped}; }
    Style denominator() const { return {numerator().level, true}; }
    Style cramp() const { return {level, true}; }
};

// Spaces between atom classes in thin (1), medium (2) and thick (3) units; negative values apply in
// display and text style only. Rows: left atom; columns: right atom.
constexpr int spacingTable[8][8] = {
    //ord op  bin rel open close punct inner
    {0, 1, -2, -3, 0, 0, 0, -1},      // ord
    {1, 1, 0, -3, 0, 0, 0, -1},       // op
    {-2, -2, 0, 0, -2, 0, 0, -2},     // bin
    {-3, -3, 0, 0, -3, 0, 0, -3},     // rel
    {0, 0, 0, 0, 0, 0, 0, 0},         // open
    {0, 1, -2, -3, 0, 0, 0, -1},      // close
    {-1, -1, 0, -1, -1, -1, -1, -1},  // punct
    {-1, 1, -2, -3, -1, 0, -1, -1},   // inner
};

// Serves one formula: m_error is not cleared, so an object that has failed stays failed.
class Layout
{
public:
    Layout(const MathGlyphs &glyphs, double fontSize) : g(glyphs), m_fontSize(fontSize)
    {
        m_scriptScale = g.percent(HB_OT_MATH_CONSTANT_SCRIPT_PERCENT_SCALE_DOWN) / 100.0;
        m_scriptScriptScale = g.percent(HB_OT_MATH_CONSTANT_SCRIPT_SCRIPT_PERCENT_SCALE_DOWN) / 100.0;
        // Written as a negated comparison so that NaN as well as zero falls back to the default; a
        // scale of zero would make scripts vanish.
        if (!(m_scriptScale > 0))
            m_scriptScale = 0.7;
        if (!(m_scriptScriptScale > 0))
            m_scriptScriptScale = 0.5;
    }

    bool failed() const { return !m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    // Lays out a row in two passes. The classes are settled first, because a later atom can turn
    // the operator before it into an ordinary one, and that changes the space already due on the
    // operator's left.
    MathBox list(const MathList &items, Style style)
    {
        // Binary operators become ordinary where nothing stands on their left to combine.
        std::vector<C> classes(items.size(), C::ord);
        // Index of the last item that is not a space, or -1. Explicit spaces are passed over, so
        // the atoms on both sides of one still count as neighbours.
        int previous = -1;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].kind == Kind::space)
                continue;
            C atomClass = items[i].atomClass;
            // In "a=-b" the minus follows a relation and becomes ordinary, so it sits close to the
            // b instead of taking the space of a binary operator.
            if (atomClass == C::bin
                && (previous < 0 || classes[previous] == C::bin || classes[previous] == C::op
                    || classes[previous] == C::rel || classes[previous] == C::open || classes[previous] == C::punct))
                atomClass = C::ord;
            // The same from the other side: an operator directly before a relation, a closing or a
            // punctuation atom has nothing to combine on its right, like the plus in "(a+)".
            if ((atomClass == C::rel || atomClass == C::close || atomClass == C::punct) && previous >= 0
                && classes[previous] == C::bin)
                classes[previous] = C::ord;
            classes[i] = atomClass;
            previous = int(i);
        }
        // An operator at the end of the row has no right operand either.
        if (previous >= 0 && classes[previous] == C::bin)
            classes[previous] = C::ord;

        MathBox box;
        previous = -1;
        for (size_t i = 0; i < items.size() && !failed(); ++i) {
            MathBox item = node(items[i], style);
            if (items[i].kind != Kind::space) {
                // The space between classes is added on top of an explicit space, not replaced by
                // it.
                if (previous >= 0)
                    box.width += spacing(classes[previous], classes[i], style);
                previous = int(i);
            }
            // A lone item is handed back untouched, so that its glyph, italic correction and
            // accent attachment survive a pair of braces. scripts and accent read them from the
            // box they get; one assembled from several items no longer stands for a single glyph.
            if (items.size() == 1 && !items[i].superscript && !items[i].subscript)
                return item;
            // An italic letter followed by an upright one keeps its overhang clear.
            item.width += item.glyph && !items[i].superscript && !items[i].subscript ? item.italic : 0;
            box.append(item);
        }
        return box;
    }

private:
    // Both scales apply to the base size, not one after the other: with 0.7 and 0.5, a 10 point
    // formula has 7 point scripts and 5 point scripts of scripts.
    double size(Style style) const
    {
        return m_fontSize * (style.level == 2 ? m_scriptScale : style.level == 3 ? m_scriptScriptScale : 1.0);
    }
    double constant(hb_ot_math_constant_t which, Style style) const { return g.constant(which, size(style)); }
    // The first constant in display style, the second in the others.
    double constant(hb_ot_math_constant_t inDisplay, hb_ot_math_constant_t otherwise, Style style) const
    {
        return constant(style.isDisplay() ? inDisplay : otherwise, style);
    }
    double axis(Style style) const { return constant(HB_OT_MATH_CONSTANT_AXIS_HEIGHT, style); }
    // TeX's \nulldelimiterspace, 1.2 points at 10.
    double nullDelimiterSpace(Style style) const { return 0.12 * size(style); }

    // Keeps the first reason; later ones do not overwrite it.
    void fail(const QString &reason)
    {
        if (m_error.isEmpty())
            m_error = reason;
    }

    // Gives the space in points, with 18 mu to the em. An ordinary atom before a relation has
    // entry -3, so 5 mu, or 5 * 10 / 18 = 2.8 points at size 10, and nothing in a script. An
    // operator before an ordinary atom has entry 1, which stays in scripts: 3 * 7 / 18 = 1.2
    // points at size 7.
    double spacing(C left, C right, Style style) const
    {
        const int entry = spacingTable[int(left)][int(right)];
        if (entry == 0 || (entry < 0 && style.isScript()))
            return 0;
        static constexpr int muPerUnit[] = {0, 3, 4, 5};
        return muPerUnit[std::abs(entry)] * size(style) / 18.0;
    }

    // A character missing from the math face fails the whole formula instead of leaving a hole in
    // it.
    MathBox glyph(char32_t c, Style style)
    {
        const auto id = g.glyph(c);
        if (!id) {
            fail(QStringLiteral("no glyph for U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper());
            return {};
        }
        return g.glyphBox(*id, size(style));
    }

    // Lays out the nucleus first and then attaches scripts to it, since their position depends on
    // its size. Operators go through operatorWithLimits, which hands them on to scripts when the
    // limits are not stacked.
    MathBox node(const MathNode &n, Style style)
    {
        if (failed())
            return {};
        if (n.kind == Kind::operatorName || n.kind == Kind::bigOperator)
            return operatorWithLimits(nucleus(n, style), n, style);
        return scripts(nucleus(n, style), n, style, n.kind == Kind::symbol);
    }

    // The node itself, without its scripts.
    MathBox nucleus(const MathNode &n, Style style)
    {
        switch (n.kind) {
        case Kind::symbol:
            return glyph(n.character, style);
        case Kind::group:
        case Kind::operatorName:
            return list(n.lists[0], style);
        case Kind::bigOperator:
            return bigOperator(n.character, style);
        case Kind::fraction:
            return fraction(n, style);
        case Kind::radical:
            return radical(n, style);
        case Kind::accent:
            return accent(n, style);
        case Kind::overline:
        case Kind::underline:
            return bar(n, style);
        case Kind::leftRight:
            return leftRight(n, style);
        case Kind::sizedDelimiter:
            return sizedDelimiter(n, style);
        case Kind::text: {
            // The text face is separate from the math face, so a character can be missing here
            // that the formula could show elsewhere.
            auto box = g.textBox(n.text, size(style));
            if (!box)
                fail(QStringLiteral("no glyph for a character of \\text"));
            return box.value_or(MathBox{});
        }
        case Kind::space: {
            MathBox box;
            // The space is a multiple of the current size, so it shrinks inside scripts.
            box.width = n.space * size(style);
            return box;
        }
        case Kind::environment:
            return environment(n, style);
        }
        return {};
    }

    // Superscript and subscript beside the nucleus.
    MathBox scripts(MathBox nucleus, const MathNode &n, Style style, bool isCharacter)
    {
        // Without scripts the nucleus passes through with its single-glyph facts intact.
        if (failed() || (!n.superscript && !n.subscript))
            return nucleus;
        const Style supStyle = style.superscript();
        const Style subStyle = style.subscript();
        std::optional<MathBox> sup, sub;
        if (n.superscript)
            sup = list(*n.superscript, supStyle);
        if (n.subscript)
            sub = list(*n.subscript, subStyle);
        if (failed())
            return {};

        // The rise of the superscript's baseline and the drop of the subscript's, both counted as
        // positive. A single character starts from zero and relies on the font's standard shifts;
        // a taller nucleus starts from its own top and bottom edges, so that scripts on a big
        // fraction sit at its corners.
        double u = 0, v = 0;
        if (!isCharacter) {
            u = nucleus.height - constant(HB_OT_MATH_CONSTANT_SUPERSCRIPT_BASELINE_DROP_MAX, supStyle);
            v = nucleus.depth + constant(HB_OT_MATH_CONSTANT_SUBSCRIPT_BASELINE_DROP_MIN, subStyle);
        }
        if (sup) {
            // The largest of three demands wins: the nucleus edge, the standard shift, and enough
            // rise to keep the superscript's bottom edge at the font's minimum above the baseline.
            u = std::max({u,
                          constant(style.cramped ? HB_OT_MATH_CONSTANT_SUPERSCRIPT_SHIFT_UP_CRAMPED
                                                 : HB_OT_MATH_CONSTANT_SUPERSCRIPT_SHIFT_UP,
                                   style),
                          sup->depth + constant(HB_OT_MATH_CONSTANT_SUPERSCRIPT_BOTTOM_MIN, style)});
        }
        if (sub && !sup) {
            // A lone subscript is also pushed down until its top is no higher than the font
            // allows; with a superscript present, the gap between the two decides instead.
            v = std::max({v, constant(HB_OT_MATH_CONSTANT_SUBSCRIPT_SHIFT_DOWN, style),
                          sub->height - constant(HB_OT_MATH_CONSTANT_SUBSCRIPT_TOP_MAX, style)});
        }
        if (sub && sup) {
            v = std::max(v, constant(HB_OT_MATH_CONSTANT_SUBSCRIPT_SHIFT_DOWN, style));
            // From the superscript's bottom edge down to the subscript's top edge; negative when
            // they overlap.
            const double gap = (u - sup->depth) - (sub->height - v);
            const double minGap = constant(HB_OT_MATH_CONSTANT_SUB_SUPERSCRIPT_GAP_MIN, style);
            if (gap < minGap) {
                // The subscript moves down first, then both move up together, which leaves the gap
                // as it is. With u = 4, v = 2, a superscript depth of 1 and a subscript height of
                // 4, the gap is 3 - 2 = 1. A minimum of 2 makes v = 3. If the superscript's bottom
                // should reach 3.5, the lift is 0.5, giving u = 4.5 and v = 2.5, and the gap is
                // still 2.
                v += minGap - gap;
                const double lift = constant(HB_OT_MATH_CONSTANT_SUPERSCRIPT_BOTTOM_MAX_WITH_SUBSCRIPT, style)
                    - (u - sup->depth);
                if (lift > 0) {
                    u += lift;
                    v -= lift;
                }
            }
        }

        const double italic = nucleus.glyph ? nucleus.italic : 0;
        // A letter's superscript clears its slant and the subscript tucks in under it; a big
        // operator's advance already covers the slant, so its subscript moves back under it.
        const bool isOperator = n.kind == Kind::bigOperator;
        double supX = nucleus.width + (isOperator ? 0 : italic);
        double subX = nucleus.width - (isOperator ? italic : 0);
        // Kerning exists for single glyphs only, and is measured at the size of the nucleus, not
        // of the script.
        if (nucleus.glyph) {
            const quint32 base = *nucleus.glyph;
            const double baseSize = nucleus.glyphSize;
            if (sup) {
                // The two shapes are compared at the script's bottom edge and at the nucleus's top
                // edge. The larger kern is taken because the script has to stay clear at both
                // heights.
                supX += std::max(g.kerning(base, HB_OT_MATH_KERN_TOP_RIGHT, u - sup->depth, baseSize),
                                 g.kerning(base, HB_OT_MATH_KERN_TOP_RIGHT, nucleus.height, baseSize));
            }
            if (sub) {
                // The same at the lower corner, with the subscript's top edge and the nucleus's
                // bottom edge; heights below the baseline are negative here.
                subX += std::max(g.kerning(base, HB_OT_MATH_KERN_BOTTOM_RIGHT, sub->height - v, baseSize),
                                 g.kerning(base, HB_OT_MATH_KERN_BOTTOM_RIGHT, -nucleus.depth, baseSize));
            }
        }

        MathBox box = nucleus;
        // The result is more than one glyph, so an enclosing list or script must not apply the
        // nucleus's italic correction or kerning a second time.
        box.clearGlyphFacts();
        double right = nucleus.width;
        if (sup) {
            box.draw(*sup, supX, u);
            box.height = std::max(box.height, u + sup->height);
            box.depth = std::max(box.depth, sup->depth - u);
            right = std::max(right, supX + sup->width);
        }
        if (sub) {
            box.draw(*sub, subX, -v);
            box.height = std::max(box.height, sub->height - v);
            box.depth = std::max(box.depth, v + sub->depth);
            right = std::max(right, subX + sub->width);
        }
        // The scripts overlap horizontally, so the one reaching further right sets the width, and
        // the font's trailing space comes after it.
        box.width = right + constant(HB_OT_MATH_CONSTANT_SPACE_AFTER_SCRIPT, style);
        return box;
    }

    MathBox operatorWithLimits(MathBox nucleus, const MathNode &n, Style style)
    {
        if (failed())
            return {};
        // An explicit choice wins. Left automatic, the limits stack only in display style and only
        // for operators that take them, so a sum in running text has its bounds at the side.
        const bool stacked = n.limits == MathNode::Limits::limits
            || (n.limits == MathNode::Limits::automatic && n.takesLimits && style.isDisplay());
        if (!stacked || (!n.superscript && !n.subscript))
            return scripts(nucleus, n, style, false);
        std::optional<MathBox> sup, sub;
        if (n.superscript)
            sup = list(*n.superscript, style.superscript());
        if (n.subscript)
            sub = list(*n.subscript, style.subscript());
        if (failed())
            return {};
        // Zero unless the operator is a single glyph, so a named operator gets its limits centred
        // without a slant.
        const double italic = nucleus.glyph ? nucleus.italic : 0;
        double width = nucleus.width;
        if (sup)
            width = std::max(width, sup->width);
        if (sub)
            width = std::max(width, sub->width);
        MathBox box;
        box.width = width;
        box.height = nucleus.height;
        box.depth = nucleus.depth;
        box.draw(nucleus, (width - nucleus.width) / 2, 0);
        if (sup) {
            // Baseline distance of the upper limit. With an operator height of 10, a minimum gap
            // of 1, a limit depth of 2 and a minimum rise of 2, the gap needs 3, which beats 2,
            // and the limit sits at 13.
            const double shift = nucleus.height
                + std::max(constant(HB_OT_MATH_CONSTANT_UPPER_LIMIT_GAP_MIN, style) + sup->depth,
                           constant(HB_OT_MATH_CONSTANT_UPPER_LIMIT_BASELINE_RISE_MIN, style));
            // Half the italic correction to the right above and, further down, half to the left
            // below, so that the limits follow the slant of an integral sign.
            box.draw(*sup, (width - sup->width + italic) / 2, shift);
            box.height = shift + sup->height;
        }
        if (sub) {
            const double shift = nucleus.depth
                + std::max(constant(HB_OT_MATH_CONSTANT_LOWER_LIMIT_GAP_MIN, style) + sub->height,
                           constant(HB_OT_MATH_CONSTANT_LOWER_LIMIT_BASELINE_DROP_MIN, style));
            box.draw(*sub, (width - sub->width - italic) / 2, -shift);
            box.depth = shift + sub->depth;
        }
        return box;
    }

    // Picks a larger form of the operator in display style and centres it on the axis. The glyph
    // facts are kept, since the limits and scripts still need the italic correction.
    MathBox bigOperator(char32_t c, Style style)
    {
        MathBox box = glyph(c, style);
        if (failed() || !box.glyph)
            return box;
        if (style.isDisplay()) {
            const double minHeight = constant(HB_OT_MATH_CONSTANT_DISPLAY_OPERATOR_MIN_HEIGHT, style);
            const auto variants = g.variants(*box.glyph, true, size(style));
            // Stops at the first variant tall enough; when none is, the last one tried stays.
            for (const auto &variant : variants) {
                if (variant.glyph == *box.glyph)
                    continue;
                box = g.glyphBox(variant.glyph, size(style));
                if (variant.advance >= minHeight)
                    break;
            }
        }
        centerOnAxis(box, style);
        return box;
    }

    // The middle of the box moves onto the axis. A height of 8 and a depth of 2 put the middle at
    // 3; with the axis at 2.5 the box is raised by -0.5.
    void centerOnAxis(MathBox &box, Style style)
    {
        box.raise(axis(style) - (box.height - box.depth) / 2);
    }

    // A glyph of `c` at least `target` points tall (height and depth), from the font's variants or
    // built from its assembly; the largest there is when nothing reaches.
    MathBox verticalGlyph(char32_t c, double target, Style style)
    {
        MathBox box = glyph(c, style);
        if (failed() || !box.glyph || box.height + box.depth >= target)
            return box;
        const double sz = size(style);
        const quint32 base = *box.glyph;
        // The variants are tried in the order given, and the first that reaches the target by
        // advance or by ink is taken. An assembly comes only after them, since a single drawn
        // glyph needs no joints.
        for (const auto &variant : g.variants(base, true, sz)) {
            box = g.glyphBox(variant.glyph, sz);
            if (variant.advance >= target || box.height + box.depth >= target)
                return box;
        }
        const auto parts = g.assembly(base, true);
        if (parts.empty())
            return box;
        return assembly(parts, target, sz);
    }

    // Stacks the parts upwards from the first. It finds the fewest extender repeats that reach the
    // target, and then overlaps the joints more deeply to take back what is too long.
    MathBox assembly(const std::vector<hb_ot_math_glyph_part_t> &parts, double target, double sz)
    {
        // Part lengths and connectors are in font units; this factor turns them into points.
        const double f = g.scale(sz);
        const double overlap = g.minConnectorOverlap(true, sz);
        int fixedCount = 0, extenderCount = 0;
        double fixedAdvance = 0, extenderAdvance = 0;
        for (const auto &part : parts) {
            const bool extender = part.flags & HB_OT_MATH_GLYPH_PART_FLAG_EXTENDER;
            (extender ? extenderCount : fixedCount) += 1;
            (extender ? extenderAdvance : fixedAdvance) += part.full_advance * f;
        }
        int repeats = 0;
        // The height with r repeats of each extender and the joints overlapping as little as
        // allowed. With fixed parts of 12 points in 3 pieces, one extender of 2 points, an overlap
        // of 0.5 and r = 3, there are 6 pieces and 5 joints: 12 + 6 - 2.5 = 15.5.
        const auto longest = [&](int r) {
            const int count = fixedCount + r * extenderCount;
            return fixedAdvance + r * extenderAdvance - overlap * std::max(0, count - 1);
        };
        // Without extenders the height cannot grow, so the parts are used once each, whatever the
        // target.
        if (extenderCount > 0) {
            while (longest(repeats) < target) {
                // Also ends the loop for an extender that gains nothing because the overlap is as
                // long as the part itself.
                if (++repeats > maxAssemblyRepeats) {
                    fail(QStringLiteral("delimiter too tall"));
                    return {};
                }
            }
        }
        std::vector<const hb_ot_math_glyph_part_t *> sequence;
        for (const auto &part : parts) {
            const bool extender = part.flags & HB_OT_MATH_GLYPH_PART_FLAG_EXTENDER;
            for (int i = 0; i < (extender ? repeats : 1); ++i)
                sequence.push_back(&part);
        }
        // Spread what is longer than needed over the joints, as far as each joint's connectors allow.
        const double excess = std::max(0.0, longest(repeats) - target);
        // An excess of 1.5 points over 6 pieces makes each of the 5 joints 0.3 deeper. A single
        // piece has no joint, hence the test before dividing.
        const double extra = sequence.size() > 1 ? excess / double(sequence.size() - 1) : 0;
        MathBox box;
        double y = 0;
        for (size_t i = 0; i < sequence.size(); ++i) {
            MathBox piece = g.glyphBox(sequence[i]->glyph, sz);
            // With y growing upwards, the rectangle's top() is its smallest y and thus the lower
            // edge of the ink. Shifting by it makes the ink start exactly at y, wherever the glyph
            // sits relative to its own baseline.
            const double inkBottom = piece.glyphs.front().ink.top();
            box.draw(piece, 0, y - inkBottom);
            box.width = std::max(box.width, piece.width);
            if (i + 1 < sequence.size()) {
                const double connector
                    = std::min(sequence[i]->end_connector_length, sequence[i + 1]->start_connector_length) * f;
                // Two pieces may overlap by no more than the shorter of their facing connectors,
                // but by at least the font's minimum. The finished delimiter can therefore stay
                // somewhat taller than the target.
                const double joint = std::max(overlap, std::min(overlap + extra, connector));
                y += sequence[i]->full_advance * f - joint;
            } else {
                y += sequence[i]->full_advance * f;
            }
        }
        // The assembly stands on the baseline; the callers move it to the axis or to the rule of a
        // root.
        box.height = y;
        box.depth = 0;
        return box;
    }

    // A delimiter as \left and \right make it around a formula of this height and depth.
    MathBox delimiterAround(char32_t c, double height, double depth, Style style)
    {
        // A delimiter of zero is the invisible one, as "." after \left makes it: it draws nothing
        // but keeps its space.
        if (c == 0) {
            MathBox empty;
            empty.width = nullDelimiterSpace(style);
            return empty;
        }
        const double a = axis(style);
        // The delimiter is centred on the axis, so the side reaching further from it decides for
        // both. Height 12, depth 8 and axis 2.5 give max(9.5, 10.5) = 10.5. At size 10 the target
        // is then max(21 * 0.901, 21 - 5) = 18.9 points, slightly less than full cover.
        const double delta = std::max(height - a, depth + a);
        // TeX's \delimiterfactor 901 and \delimitershortfall 5pt.
        const double target = std::max(delta * 2 * 0.901, 2 * delta - 0.5 * size(style));
        MathBox box = verticalGlyph(c, target, style);
        centerOnAxis(box, style);
        // A delimiter may be one glyph, and its italic correction would otherwise widen the row it
        // stands in.
        box.clearGlyphFacts();
        return box;
    }

    // The height is a multiple of the formula's base size and not of the current style, so the
    // delimiter is as tall inside a script as outside. Size 2 in a 10 point formula asks for 16.23
    // points; sizes outside 1 to 4 are clamped so that the table index stays valid.
    MathBox sizedDelimiter(const MathNode &n, Style style)
    {
        static constexpr double totals[] = {1.2, 1.623, 2.047, 2.470};
        const Style text{std::max(style.level, 1), style.cramped};
        if (n.character == 0) {
            MathBox empty;
            empty.width = nullDelimiterSpace(text);
            return empty;
        }
        MathBox box = verticalGlyph(n.character, totals[std::clamp(n.bigSize, 1, 4) - 1] * m_fontSize, text);
        centerOnAxis(box, text);
        box.clearGlyphFacts();
        return box;
    }

    MathBox leftRight(const MathNode &n, Style style)
    {
        std::vector<MathBox> parts;
        double height = 0, depth = 0;
        // All inner lists come first, because each delimiter is sized for the tallest and deepest
        // of them together.
        for (const MathList &part : n.lists) {
            parts.push_back(list(part, style));
            height = std::max(height, parts.back().height);
            depth = std::max(depth, parts.back().depth);
        }
        if (failed())
            return {};
        MathBox box;
        // Delimiters and lists alternate, starting with a delimiter: three delimiters and two
        // lists come out as delimiter, list, delimiter, list, delimiter.
        for (size_t i = 0; i < n.delimiters.size(); ++i) {
            box.append(delimiterAround(n.delimiters[i], height, depth, style));
            if (i < parts.size())
                box.append(parts[i]);
        }
        return box;
    }

    MathBox fraction(const MathNode &n, Style outer)
    {
        // A forced display or text style changes the level alone; cramping is inherited from
        // outside.
        Style style = outer;
        if (n.fractionStyle == MathNode::FractionStyle::display)
            style.level = 0;
        else if (n.fractionStyle == MathNode::FractionStyle::text)
            style.level = 1;
        MathBox numerator = list(n.lists[0], style.numerator());
        MathBox denominator = list(n.lists[1], style.denominator());
        if (failed())
            return {};
        const double a = axis(style);
        // The rise of the numerator's baseline and the drop of the denominator's, both positive.
        double u = 0, v = 0;
        const double thickness = n.hasBar ? constant(HB_OT_MATH_CONSTANT_FRACTION_RULE_THICKNESS, style) : 0;
        if (n.hasBar) {
            u = constant(HB_OT_MATH_CONSTANT_FRACTION_NUMERATOR_DISPLAY_STYLE_SHIFT_UP,
                         HB_OT_MATH_CONSTANT_FRACTION_NUMERATOR_SHIFT_UP, style);
            v = constant(HB_OT_MATH_CONSTANT_FRACTION_DENOMINATOR_DISPLAY_STYLE_SHIFT_DOWN,
                         HB_OT_MATH_CONSTANT_FRACTION_DENOMINATOR_SHIFT_DOWN, style);
            const double numGap = constant(HB_OT_MATH_CONSTANT_FRACTION_NUM_DISPLAY_STYLE_GAP_MIN,
                                           HB_OT_MATH_CONSTANT_FRACTION_NUMERATOR_GAP_MIN, style);
            const double denGap = constant(HB_OT_MATH_CONSTANT_FRACTION_DENOM_DISPLAY_STYLE_GAP_MIN,
                                           HB_OT_MATH_CONSTANT_FRACTION_DENOMINATOR_GAP_MIN, style);
            // The standard shifts grow where a deep numerator or a tall denominator would come too
            // near the bar. With the axis at 2.5, a bar of 0.4, a gap of 1 and a numerator depth
            // of 2, u is at least 2.5 + 0.2 + 1 + 2 = 5.7.
            u = std::max(u, a + thickness / 2 + numGap + numerator.depth);
            // Measured from the bar's lower edge, which is above the baseline and so shortens the
            // drop: a denominator height of 7 with the same values gives 7 + 1 - 2.3 = 5.7.
            v = std::max(v, denominator.height + denGap - (a - thickness / 2));
        } else {
            u = constant(HB_OT_MATH_CONSTANT_STACK_TOP_DISPLAY_STYLE_SHIFT_UP,
                         HB_OT_MATH_CONSTANT_STACK_TOP_SHIFT_UP, style);
            v = constant(HB_OT_MATH_CONSTANT_STACK_BOTTOM_DISPLAY_STYLE_SHIFT_DOWN,
                         HB_OT_MATH_CONSTANT_STACK_BOTTOM_SHIFT_DOWN, style);
            const double minGap = constant(HB_OT_MATH_CONSTANT_STACK_DISPLAY_STYLE_GAP_MIN,
                                           HB_OT_MATH_CONSTANT_STACK_GAP_MIN, style);
            const double gap = (u - numerator.depth) - (denominator.height - v);
            // Without a bar the two parts only have to clear each other, and each moves by half of
            // what is missing.
            if (gap < minGap) {
                u += (minGap - gap) / 2;
                v += (minGap - gap) / 2;
            }
        }
        const double pad = nullDelimiterSpace(style);
        const double inner = std::max(numerator.width, denominator.width);
        MathBox box;
        box.width = inner + 2 * pad;
        box.draw(numerator, pad + (inner - numerator.width) / 2, u);
        box.draw(denominator, pad + (inner - denominator.width) / 2, -v);
        box.height = u + numerator.height;
        box.depth = v + denominator.depth;
        if (n.hasBar) {
            // A rule's rectangle starts at its lower edge, so half the thickness below the axis
            // centres the bar on it.
            box.rules.push_back(QRectF(pad, a - thickness / 2, inner, thickness));
            box.height = std::max(box.height, a + thickness / 2);
            box.depth = std::max(box.depth, thickness / 2 - a);
        }
        if (n.left == 0 && n.right == 0)
            return box;
        // Reached when at least one delimiter is set; a side left at zero gets the space of an
        // invisible one. Both are sized from the finished fraction, so this has to come last.
        MathBox delimited = delimiterAround(n.left, box.height, box.depth, style);
        delimited.append(box);
        delimited.append(delimiterAround(n.right, box.height, box.depth, style));
        return delimited;
    }

    MathBox radical(const MathNode &n, Style style)
    {
        MathBox radicand = list(n.lists[0], style.cramp());
        if (failed())
            return {};
        const double thickness = constant(HB_OT_MATH_CONSTANT_RADICAL_RULE_THICKNESS, style);
        double gap = constant(HB_OT_MATH_CONSTANT_RADICAL_DISPLAY_STYLE_VERTICAL_GAP,
                              HB_OT_MATH_CONSTANT_RADICAL_VERTICAL_GAP, style);
        const double extra = constant(HB_OT_MATH_CONSTANT_RADICAL_EXTRA_ASCENDER, style);
        // The sign has to span the radicand, the gap above it and the rule.
        const double target = radicand.height + radicand.depth + gap + thickness;
        MathBox surd = verticalGlyph(0x221A, target, style);
        if (failed())
            return {};
        const double surdTotal = surd.height + surd.depth;
        // A sign from the font is often taller than asked. Half of the surplus widens the gap
        // above the radicand and the other half hangs below: for a target of 12 and a sign of 14,
        // the gap grows by 1.
        if (surdTotal > target)
            gap += (surdTotal - target) / 2;
        const double top = radicand.height + gap + thickness;
        // Brings the top of the sign level with the upper edge of the rule, so that the two join.
        surd.raise(top - surd.height);

        MathBox box;
        double surdX = 0;
        if (n.hasIndex) {
            // The index is set in script-script style whatever the style of the root.
            MathBox index = list(n.lists[1], Style{3, false});
            if (failed())
                return {};
            const double before = constant(HB_OT_MATH_CONSTANT_RADICAL_KERN_BEFORE_DEGREE, style);
            const double after = constant(HB_OT_MATH_CONSTANT_RADICAL_KERN_AFTER_DEGREE, style);
            // The font gives the raise as a share of the sign's full height, counted from the
            // sign's bottom edge. This needs the depth after the sign was moved above, so the
            // order matters.
            const double raise = g.percent(HB_OT_MATH_CONSTANT_RADICAL_DEGREE_BOTTOM_RAISE_PERCENT) / 100.0 * surdTotal;
            const double indexBaseline = -surd.depth + raise + index.depth;
            const double indexX = std::max(0.0, before);
            box.draw(index, indexX, indexBaseline);
            box.height = std::max(box.height, indexBaseline + index.height);
            // The kern after the index is usually negative and pulls the sign back under it. The
            // limit at zero keeps a narrow index from pushing the sign out of the box on the left.
            surdX = std::max(0.0, indexX + index.width + after);
        }
        box.draw(surd, surdX, 0);
        box.draw(radicand, surdX + surd.width, 0);
        box.rules.push_back(QRectF(surdX + surd.width, top - thickness, radicand.width, thickness));
        box.width = surdX + surd.width + radicand.width;
        // The extra ascender is blank space above the rule and moves nothing that is drawn.
        box.height = std::max(box.height, top + extra);
        box.depth = std::max({radicand.depth, surd.depth, 0.0});
        return box;
    }

    MathBox accent(const MathNode &n, Style style)
    {
        MathBox base = list(n.lists[0], style.cramp());
        MathBox mark = glyph(n.character, style);
        if (failed() || !mark.glyph)
            return {};
        // A stretchy mark takes the first horizontal variant at least as wide as the base, or the
        // last one tried when none is wide enough.
        if (n.stretchy) {
            for (const auto &variant : g.variants(*mark.glyph, false, size(style))) {
                mark = g.glyphBox(variant.glyph, size(style));
                if (variant.advance >= base.width)
                    break;
            }
        }
        // The font's attachment point holds for one glyph, where it follows the slant; a base of
        // several items is marked at half its width.
        const double baseAttachment = base.topAccent && n.lists[0].size() == 1 ? *base.topAccent : base.width / 2;
        const double markAttachment = mark.topAccent ? *mark.topAccent : mark.width / 2;
        // The mark is drawn to fit bases up to the font's accent base height. A base 7 points high
        // against 4.5 lifts it by 2.5, and a lower base leaves it where it is.
        const double lift = std::max(0.0, base.height - constant(HB_OT_MATH_CONSTANT_ACCENT_BASE_HEIGHT, style));
        MathBox box = base;
        box.clearGlyphFacts();
        box.draw(mark, baseAttachment - markAttachment, lift);
        // The width stays that of the base, so a wider mark overhangs without pushing its
        // neighbours away.
        box.height = std::max(base.height, lift + mark.height);
        return box;
    }

    MathBox bar(const MathNode &n, Style style)
    {
        const bool over = n.kind == Kind::overline;
        MathBox box = list(n.lists[0], over ? style.cramp() : style);
        if (failed())
            return {};
        // The box now carries a rule, so the letter's own facts no longer describe it.
        box.clearGlyphFacts();
        if (over) {
            const double gap = constant(HB_OT_MATH_CONSTANT_OVERBAR_VERTICAL_GAP, style);
            const double thickness = constant(HB_OT_MATH_CONSTANT_OVERBAR_RULE_THICKNESS, style);
            // Placed before the height is increased, because the rule is measured from the
            // content's own top edge.
            box.rules.push_back(QRectF(0, box.height + gap, box.width, thickness));
            box.height += gap + thickness + constant(HB_OT_MATH_CONSTANT_OVERBAR_EXTRA_ASCENDER, style);
        } else {
            const double gap = constant(HB_OT_MATH_CONSTANT_UNDERBAR_VERTICAL_GAP, style);
            const double thickness = constant(HB_OT_MATH_CONSTANT_UNDERBAR_RULE_THICKNESS, style);
            // The rectangle starts at its lower edge, hence the thickness is part of the offset
            // below the content.
            box.rules.push_back(QRectF(0, -(box.depth + gap + thickness), box.width, thickness));
            box.depth += gap + thickness + constant(HB_OT_MATH_CONSTANT_UNDERBAR_EXTRA_DESCENDER, style);
        }
        return box;
    }

    MathBox environment(const MathNode &n, Style outer)
    {
        const QString &name = n.environment;
        const bool aligned = name == QLatin1String("aligned");
        const bool cases = name == QLatin1String("cases");
        // Aligned rows are set in display style. Other environments use text style at most, and
        // stay small inside a script.
        const Style style{aligned ? 0 : std::max(outer.level, 1), outer.cramped};
        const double em = size(style);

        size_t columns = 0;
        // Rows may differ in length. The longest one sets the number of columns, and a short row
        // leaves its last columns blank.
        for (const auto &row : n.cells)
            columns = std::max(columns, row.size());
        std::vector<std::vector<MathBox>> boxes(n.cells.size());
        std::vector<double> widths(columns, 0), heights(n.cells.size(), 0), depths(n.cells.size(), 0);
        // Every row at least as tall as a strut of the line spacing, as arrays make them.
        const double stretch = cases ? 1.2 : 1.0;
        // The strut is 1.2 em in all, or 1.44 em in cases, so rows of small letters keep an even
        // distance while taller content still widens its own row.
        const double strutHeight = 0.84 * em * stretch, strutDepth = 0.36 * em * stretch;
        for (size_t r = 0; r < n.cells.size() && !failed(); ++r) {
            heights[r] = strutHeight;
            depths[r] = strutDepth;
            for (size_t c = 0; c < n.cells[r].size(); ++c) {
                const MathList &cell = n.cells[r][c];
                MathBox box;
                if (aligned && c % 2 == 1 && !cell.empty()
                    && (cell.front().atomClass == C::rel || cell.front().atomClass == C::bin)) {
                    // The left side of an alignment point acts as an atom: "&= x" spaces as "{}= x".
                    MathList withLeft;
                    MathNode empty;
                    empty.kind = Kind::group;
                    empty.lists.emplace_back();
                    withLeft.push_back(empty);
                    withLeft.insert(withLeft.end(), cell.begin(), cell.end());
                    box = list(withLeft, style);
                } else {
                    box = list(cell, style);
                }
                widths[c] = std::max(widths[c], box.width);
                heights[r] = std::max(heights[r], box.height);
                depths[r] = std::max(depths[r], box.depth);
                boxes[r].push_back(std::move(box));
            }
        }
        if (failed())
            return {};
        const double rowGap = aligned ? 0.3 * em : 0;
        // The gap after column c. In aligned rows the two columns of a pair touch at the alignment
        // point, and the space comes only after the second, between one pair and the next.
        const auto columnGap = [&](size_t c) {
            if (aligned)
                return c % 2 == 1 ? 1.0 * em : 0.0;
            return 1.0 * em;
        };
        std::vector<double> columnX(columns, 0);
        double width = 0;
        for (size_t c = 0; c < columns; ++c) {
            if (c > 0)
                width += columnGap(c - 1);
            columnX[c] = width;
            width += widths[c];
        }
        double total = 0;
        for (size_t r = 0; r < n.cells.size(); ++r)
            total += heights[r] + depths[r] + (r > 0 ? rowGap : 0);

        MathBox array;
        array.width = width;
        // Half of the total lies above the axis: a total of 30 with the axis at 2.5 gives height
        // 17.5 and depth 12.5. From here on y runs down through the rows.
        double y = total / 2 + axis(style);
        array.height = y;
        array.depth = total - y;
        for (size_t r = 0; r < boxes.size(); ++r) {
            // Going down by the row's height, and by the gap except for the first row, reaches its
            // baseline; the depth is taken off after the cells are drawn.
            y -= heights[r] + (r > 0 ? rowGap : 0);
            for (size_t c = 0; c < boxes[r].size(); ++c) {
                const MathBox &box = boxes[r][c];
                double x = columnX[c];
                // Even columns of aligned rows go right and odd ones left, so that they meet at
                // the alignment point. Columns of cases go left, and the remaining environments
                // are centred.
                const bool left = cases || (aligned && c % 2 == 1);
                const bool right = aligned && c % 2 == 0;
                if (right)
                    x += widths[c] - box.width;
                else if (!left)
                    x += (widths[c] - box.width) / 2;
                array.draw(box, x, y);
            }
            y -= depths[r];
        }

        char32_t open = 0, close = 0;
        if (name == QLatin1String("pmatrix")) {
            open = '(';
            close = ')';
        } else if (name == QLatin1String("bmatrix")) {
            open = '[';
            close = ']';
        } else if (name == QLatin1String("vmatrix")) {
            open = close = '|';
        } else if (cases) {
            open = '{';
        } else {
            return array;
        }
        // The delimiters are sized for the finished array, which is already centred on the axis.
        MathBox box = delimiterAround(open, array.height, array.depth, style);
        box.append(array);
        // Only cases arrives here without a closing delimiter, and it gets the space of an
        // invisible one.
        if (close)
            box.append(delimiterAround(close, array.height, array.depth, style));
        else
            box.width += nullDelimiterSpace(style);
        return box;
    }

    // Held by reference, so the glyph source has to outlive this object.
    const MathGlyphs &g;
    double m_fontSize;
    double m_scriptScale = 0.7;
    double m_scriptScriptScale = 0.5;
    // Empty means no failure so far, which is why each reason has to be a non-empty text.
    QString m_error;
};

} // namespace

// Display formulas start at level 0 and inline ones at level 1. The error is tested before the box
// is used, because a failed layout may return one that is only partly filled.
std::variant<MathBox, Error> layout(const MathList &list, const MathGlyphs &glyphs, double fontSize, bool display)
{
    Layout layout(glyphs, fontSize);
    MathBox box = layout.list(list, Style{display ? 0 : 1, false});
    if (layout.failed())
        return Error{layout.error()};
    return box;
}

} // namespace MathLayout
