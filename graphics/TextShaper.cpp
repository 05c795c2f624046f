#include "graphics/TextShaper.h"

#include <algorithm>
#include <memory>

#include <hb.h>
#include <unicode/ubidi.h>

#include "graphics/FontRep.h"
#include "platform/Unicode.h"

namespace parlex {

namespace {

struct BidiCloser {
    void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
};
struct BufferDestroyer {
    void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};

// Each thread keeps one bidi object and one buffer and refills them.
UBiDi* bidi_object() {
    thread_local std::unique_ptr<UBiDi, BidiCloser> bidi(ubidi_open());
    return bidi.get();
}

hb_buffer_t* shaping_buffer() {
    thread_local std::unique_ptr<hb_buffer_t, BufferDestroyer> buffer(hb_buffer_create());
    return buffer.get();
}

// Code points that only tell how their neighbours are shown (joiners,
// variation selectors, direction marks, tags): any face does for them.
bool is_format(char32_t c) {
    return c < 0x20 || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

// A grapheme cluster shown as one emoji: a pictograph shown as emoji by
// default, or any sequence with an emoji selector, a keycap, a joiner, a
// skin tone, regional indicators or tags.
bool is_emoji_cluster(std::u16string_view cluster) {
    platform::CodePoint first = platform::code_point_at(cluster, 0);
    if (first.value >= 0x80 && platform::shows_as_emoji(first.value))
        return true;
    for (std::size_t i = 0; i < cluster.size();) {
        platform::CodePoint point = platform::code_point_at(cluster, i);
        char32_t c = point.value;
        if (c == 0xFE0F || c == 0x20E3 || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0x1F1E6 && c <= 0x1F1FF) ||
            (c >= 0xE0020 && c <= 0xE007F) || (c == 0x200D && platform::is_emoji(first.value)))
            return true;
        i += point.units;
    }
    return false;
}

bool is_common(hb_script_t script) {
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

// One grapheme cluster of the text with what it is shaped with.
struct Cluster {
    std::size_t start = 0;
    std::size_t end = 0;
    hb_script_t script = HB_SCRIPT_COMMON;
    bool emoji = false;
    const FontFace* face = nullptr;
};

// The first code point of the range the face has no glyph for, or 0.
char32_t first_missing(const FontFace& face, std::u16string_view text, std::size_t start, std::size_t end) {
    for (std::size_t i = start; i < end;) {
        platform::CodePoint point = platform::code_point_at(text, i);
        if (!is_format(point.value) && !face.has_glyph(point.value))
            return point.value;
        i += point.units;
    }
    return 0;
}

class RunShaper {
public:
    RunShaper(FontRep& font, std::u16string_view text, ShapedText& out)
        : m_font(font), m_text(text), m_out(out) {
        cluster_starts(text, m_starts);
    }

    // Shapes the logical range [start, end) as one bidi run.
    void shape_run(std::size_t start, std::size_t end, bool right_to_left) {
        make_clusters(start, end);
        pick_faces();
        // Items of one face and script, in logical order; drawn from the
        // last one first in a right-to-left run.
        std::vector<std::pair<std::size_t, std::size_t>> items;
        for (std::size_t k = 0; k < m_clusters.size();) {
            std::size_t first = k;
            while (++k < m_clusters.size() && m_clusters[k].face == m_clusters[first].face &&
                   m_clusters[k].script == m_clusters[first].script) {
            }
            items.emplace_back(first, k);
        }
        if (right_to_left)
            std::reverse(items.begin(), items.end());
        for (auto [first, last] : items)
            shape_item(m_clusters[first], m_clusters[first].start, m_clusters[last - 1].end, right_to_left);
    }

    int pen() const { return m_pen; }

private:
    // The run's grapheme clusters, each with its script; a cluster of
    // common characters (spaces, digits, punctuation) takes the script of
    // the letters before it, or after it at the start.
    void make_clusters(std::size_t start, std::size_t end) {
        m_clusters.clear();
        hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
        for (std::size_t i = start; i < end;) {
            Cluster cluster;
            cluster.start = i;
            std::size_t next = i + 1;
            while (next < end && !m_starts[next])
                ++next;
            cluster.end = next;
            std::u16string_view units = m_text.substr(i, next - i);
            cluster.emoji = is_emoji_cluster(units);
            cluster.script = hb_unicode_script(unicode, platform::code_point_at(units, 0).value);
            m_clusters.push_back(cluster);
            i = next;
        }
        hb_script_t last = HB_SCRIPT_COMMON;
        for (Cluster& cluster : m_clusters)
            if (is_common(cluster.script))
                cluster.script = last;
            else
                last = cluster.script;
        last = HB_SCRIPT_COMMON;
        for (auto cluster = m_clusters.rbegin(); cluster != m_clusters.rend(); ++cluster)
            if (is_common(cluster->script))
                cluster->script = last;
            else
                last = cluster->script;
    }

    // Every letter of a script item in one face where one face has them
    // all: the font's own, else the one found for its first missing letter.
    void pick_faces() {
        const FontFace* active = m_font.active_face();
        for (std::size_t k = 0; k < m_clusters.size();) {
            std::size_t first = k;
            bool emoji = m_clusters[first].emoji;
            while (++k < m_clusters.size() && m_clusters[k].emoji == emoji &&
                   m_clusters[k].script == m_clusters[first].script) {
            }
            if (emoji) {
                for (std::size_t c = first; c < k; ++c)
                    m_clusters[c].face = m_font.face_for(platform::code_point_at(m_text, m_clusters[c].start).value |
                                                         FontRep::emoji_variant);
                continue;
            }
            std::size_t start = m_clusters[first].start, end = m_clusters[k - 1].end;
            const FontFace* whole = active;
            if (char32_t missing = first_missing(*active, m_text, start, end)) {
                const FontFace* found = m_font.face_for(missing);
                whole = found && first_missing(*found, m_text, start, end) == 0 ? found : nullptr;
            }
            for (std::size_t c = first; c < k; ++c)
                m_clusters[c].face = whole ? whole : face_of_cluster(m_clusters[c]);
        }
    }

    // A cluster's face when no one face has its whole item.
    const FontFace* face_of_cluster(const Cluster& cluster) {
        const FontFace* active = m_font.active_face();
        char32_t missing = first_missing(*active, m_text, cluster.start, cluster.end);
        return missing ? m_font.face_for(missing) : active;
    }

    void shape_item(const Cluster& first, std::size_t start, std::size_t end, bool right_to_left) {
        const FontFace* face = first.face;
        if (!face || !face->shaper())
            return;
        hb_buffer_t* buffer = shaping_buffer();
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf16(buffer, reinterpret_cast<const std::uint16_t*>(m_text.data()),
                            static_cast<int>(m_text.size()), static_cast<unsigned>(start),
                            static_cast<int>(end - start));
        hb_buffer_set_direction(buffer, right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, is_common(first.script) ? HB_SCRIPT_LATIN : first.script);
        hb_buffer_set_language(buffer, hb_language_get_default());
        hb_shape(face->shaper(), buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        for (unsigned g = 0; g < count; ++g) {
            std::uint32_t cluster = infos[g].cluster;
            if (cluster < m_text.size() && m_text[cluster] < 0x20)
                continue;  // line ends and other controls take no room and draw nothing
            int advance = pixels(positions[g].x_advance);
            m_out.glyphs.push_back(ShapedGlyph{face, infos[g].codepoint, m_pen + pixels(positions[g].x_offset),
                                               pixels(positions[g].y_offset), cluster});
            m_out.advances[cluster_start(m_starts, cluster)] += advance;
            m_pen += advance;
        }
    }

    static int pixels(hb_position_t value) { return (value + 32) >> 6; }

    FontRep& m_font;
    std::u16string_view m_text;
    ShapedText& m_out;
    std::vector<std::uint8_t> m_starts;
    std::vector<Cluster> m_clusters;
    int m_pen = 0;
};

}  // namespace

ShapedText shape_text(FontRep& font, std::u16string_view text, TextDirection direction) {
    ShapedText out;
    out.direction = direction;
    out.advances.assign(text.size(), 0);
    if (text.empty())
        return out;
    RunShaper shaper(font, text, out);
    bool needs_bidi = direction == TextDirection::right_to_left || may_be_right_to_left(text);
    UBiDi* bidi = needs_bidi ? bidi_object() : nullptr;
    UErrorCode status = U_ZERO_ERROR;
    if (bidi)
        ubidi_setPara(bidi, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                      direction == TextDirection::right_to_left ? 1 : 0, nullptr, &status);
    if (!bidi || U_FAILURE(status)) {
        shaper.shape_run(0, text.size(), direction == TextDirection::right_to_left);
    } else {
        int32_t runs = ubidi_countRuns(bidi, &status);
        for (int32_t r = 0; r < runs && U_SUCCESS(status); ++r) {
            int32_t start = 0, length = 0;
            UBiDiDirection run = ubidi_getVisualRun(bidi, r, &start, &length);
            shaper.shape_run(static_cast<std::size_t>(start), static_cast<std::size_t>(start + length),
                             run == UBIDI_RTL);
        }
    }
    out.width = shaper.pen();
    return out;
}

}  // namespace parlex
