#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace parlex {

// The ready-made message texts: the user's own, kept in the registry as
// one string, followed by the language's defaults.
class TemplateList {
public:
    // Pieces of a text joined with "/": empty pieces between separators
    // count, a single trailing separator adds none.
    static std::vector<std::u16string> split(std::u16string_view text);
    static std::u16string join(const std::vector<std::u16string>& pieces, std::size_t count);

    // The user's templates from the registry, then the defaults.
    void load(std::u16string_view defaults);
    // Writes the user's templates, or deletes the value when there are none.
    void save() const;

    // A new user template on top.
    void add(std::u16string text);
    // Removes a user template; false for a default one or none.
    bool remove(int index);

    int count() const { return static_cast<int>(m_texts.size()); }
    int user_count() const { return m_user_count; }
    bool is_users(int index) const { return index >= 0 && index < m_user_count; }
    const std::u16string& text(int index) const { return m_texts[static_cast<std::size_t>(index)]; }
    const std::vector<std::u16string>& texts() const { return m_texts; }

private:
    std::vector<std::u16string> m_texts;
    int m_user_count = 0;
};

}  // namespace parlex
