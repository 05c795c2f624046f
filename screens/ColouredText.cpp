/*
 * Builds a label's text from plain and coloured pieces, and reads a colour from a skin element.
 */
#include "screens/ColouredText.h"

#include <algorithm>

#include "skin/file/Properties.h"
#include "skin/widgets/TextWidget.h"

namespace parlex {

void show_coloured(TextWidget& label, std::u16string_view text, std::vector<ColouredRange> ranges) {
    // A stable sort keeps ranges with the same start in their given order, so the first one is
    // drawn and a later one is skipped.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const ColouredRange& a, const ColouredRange& b) { return a.start < b.start; });
    label.set_text(u"");
    std::size_t at = 0;
    for (const ColouredRange& range : ranges) {
        // For a text of 10 units with ranges (2,3) and (4,2), the first draws units 2 to 4 and
        // sets at to 5; the second starts at 4, before at, and is skipped.
        if (range.length == 0 || range.start < at || range.start + range.length > text.size())
            continue;
        if (range.start > at)
            label.append_text(text.substr(at, range.start - at));
        label.append_text(text.substr(range.start, range.length), nullptr, range.colour);
        at = range.start + range.length;
    }
    if (at < text.size())
        label.append_text(text.substr(at));
}

Colour element_colour(const Properties& properties, std::u16string_view element) {
    // Opaque black is the fallback; the alpha is dropped.
    Rgba colour = properties.get_colour(properties.find_element(element), u"color", Rgba{0, 0, 0, 255});
    return Colour{colour.red, colour.green, colour.blue};
}

}  // namespace parlex
