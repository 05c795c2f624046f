/*
 * Keeps all template texts in one vector, the user's first and the defaults after them, with
 * m_user_count marking where the user's end. load reads the slash-joined registry string and
 * appends the defaults. add and remove change only the user's part at the front, and save writes
 * back only that part.
 */
#include "screens/TemplateList.h"

#include "messaging/settings/MessagingSettings.h"
#include "runtime/RegistryAccess.h"

namespace parlex {

namespace {

constexpr std::u16string_view value_name = u"Templates";

}  // namespace

std::vector<std::u16string> TemplateList::split(std::u16string_view text) {
    std::vector<std::u16string> pieces;
    while (!text.empty()) {
        std::size_t slash = text.find(u'/');
        pieces.emplace_back(text.substr(0, slash));
        // Without a further slash the rest is used up. For example, "a//b/" gives "a", "", "b",
        // because the text left after the last slash is empty and ends the loop.
        text = slash == std::u16string_view::npos ? std::u16string_view() : text.substr(slash + 1);
    }
    return pieces;
}

std::u16string TemplateList::join(const std::vector<std::u16string>& pieces, std::size_t count) {
    std::u16string text;
    for (std::size_t i = 0; i < count && i < pieces.size(); ++i) {
        if (i > 0)
            text += u'/';
        text += pieces[i];
    }
    return text;
}

void TemplateList::load(std::u16string_view defaults) {
    m_texts.clear();
    std::u16string stored;
    reg_read_string(program_key, value_name, stored);
    m_texts = split(stored);
    // Counted before the defaults are appended, so only the registry's pieces count as the user's.
    m_user_count = count();
    for (std::u16string& piece : split(defaults))
        m_texts.push_back(std::move(piece));
}

void TemplateList::save() const {
    if (m_user_count > 0)
        reg_write_string(program_key, value_name, join(m_texts, static_cast<std::size_t>(m_user_count)));
    else
        reg_delete_value(program_key, value_name);
}

void TemplateList::add(std::u16string text) {
    m_texts.insert(m_texts.begin(), std::move(text));
    ++m_user_count;
}

bool TemplateList::remove(int index) {
    if (!is_users(index))
        return false;
    m_texts.erase(m_texts.begin() + index);
    --m_user_count;
    return true;
}

}  // namespace parlex
