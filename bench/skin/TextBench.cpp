// Speed of text layout: a message text laid out again at a new width (the
// screen turned) against its first layout, which cuts and measures words;
// and a mixed Hebrew and English message wrapped into a bubble against a
// Latin one of the same length.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "skin/text/TextFlow.h"

namespace {

using namespace parlex;

// About 2,000 characters of words of 1 to 12 letters, a few paragraphs.
std::u16string message_text() {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(1, 12);
    std::uniform_int_distribution<int> letter(0, 25);
    std::u16string text;
    while (text.size() < 2000) {
        int n = length(random);
        for (int i = 0; i < n; ++i)
            text.push_back(static_cast<char16_t>(u'a' + letter(random)));
        text.push_back(text.size() % 400 < 12 ? u'\n' : u' ');
    }
    return text;
}

TextFrame frame_of_width(int width) { return TextFrame{width, 320, align_left, align_top, true, {}}; }

struct Message {
    std::shared_ptr<FontRep> font = std::make_shared<FontRep>(FontDesc{10, 1, false, false, false, u"Tahoma"});
    std::u16string text = message_text();
    TextFlow flow;

    void first_layout(int width) {
        flow.clear();
        flow.append(text, font, Colour{}, 0, true);
        flow.layout(frame_of_width(width));
    }
};

void BM_text_first_layout(benchmark::State& state) {
    Message message;
    message.first_layout(228);  // the font's widths are known, as in a running program
    for (auto _ : state) {
        message.first_layout(228);
        benchmark::DoNotOptimize(message.flow.text_height());
    }
}

void BM_text_relayout(benchmark::State& state) {
    Message message;
    message.first_layout(228);
    int widths[2] = {308, 228};
    int turn = 0;
    for (auto _ : state) {
        message.flow.layout(frame_of_width(widths[turn]));
        turn ^= 1;
        benchmark::DoNotOptimize(message.flow.text_height());
    }
}

// About 1,000 characters of words from the lists, a few paragraphs.
std::u16string words_text(const std::vector<std::u16string>& words) {
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
    std::u16string text;
    while (text.size() < 1000) {
        text += words[pick(random)];
        text.push_back(text.size() % 300 < 8 ? u'\n' : u' ');
    }
    return text;
}

const std::vector<std::u16string> latin_words = {u"shalom", u"friends", u"we", u"meet", u"at", u"12:30",
                                                 u"near", u"the", u"Cafe", u"Noir", u"tonight?", u"yes,"};
const std::vector<std::u16string> hebrew_words = {u"שלום", u"חברים", u"נפגש", u"ב-12:30", u"ליד", u"Cafe",
                                                  u"Noir", u"הערב?", u"כן,", u"מה", u"שלומך?", u"tonight"};

// Wraps the message into a bubble as from scratch (nothing shaped yet) and
// places every line's words as drawing does.
void wrap_message(benchmark::State& state, const std::u16string& text) {
    auto font = std::make_shared<FontRep>(FontDesc{10, 1, false, false, false, u"Tahoma"});
    TextFrame frame = frame_of_width(200);
    TextFlow flow;
    for (auto _ : state) {
        font->clear_glyph_cache();
        flow.clear();
        flow.append(text, font, Colour{}, 0, true);
        flow.layout(frame);
        int top = 0;
        for (const TextLineRecord& line : flow.lines()) {
            benchmark::DoNotOptimize(flow.piece_positions(line, top, frame));
            top += line.height;
        }
    }
}

void BM_wrap_ltr(benchmark::State& state) { wrap_message(state, words_text(latin_words)); }
void BM_wrap_bidi(benchmark::State& state) { wrap_message(state, words_text(hebrew_words)); }

BENCHMARK(BM_text_first_layout);
BENCHMARK(BM_text_relayout);
BENCHMARK(BM_wrap_ltr);
BENCHMARK(BM_wrap_bidi);

}  // namespace
