#pragma once

#include <exception>
#include <string>

namespace parlex::vessik {

// The structural errors of skins: what a skin lacks that the program needs.
// Each carries the names the check used and says them in what(), so that
// whoever catches one can tell exactly which element, widget or type is
// missing.

// A screen binds its root to an element the skin does not contain.
class NodeNotFoundInSkin : public std::exception {
public:
    explicit NodeNotFoundInSkin(std::u16string element);
    const std::u16string& element() const { return m_element; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::u16string m_element;
    std::string m_what;
};

// A widget was looked for by id below another widget, which has none of it.
class NodeNotFound : public std::exception {
public:
    NodeNotFound(std::u16string searched_id, std::u16string wanted_id);
    const std::u16string& searched_id() const { return m_searched_id; }
    const std::u16string& wanted_id() const { return m_wanted_id; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::u16string m_searched_id;
    std::u16string m_wanted_id;
    std::string m_what;
};

// An element names a widget type that is not registered.
class NodeNotRegistered : public std::exception {
public:
    explicit NodeNotRegistered(std::u16string type);
    const std::u16string& type() const { return m_type; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::u16string m_type;
    std::string m_what;
};

// A widget type was registered a second time.
class NodeAlreadyRegistered : public std::exception {
public:
    explicit NodeAlreadyRegistered(std::u16string type);
    const std::u16string& type() const { return m_type; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::u16string m_type;
    std::string m_what;
};

}  // namespace parlex::vessik
