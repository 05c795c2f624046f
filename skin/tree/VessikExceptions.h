#pragma once

#include <exception>
#include <string>
#include <utility>

namespace parlex::vessik {

// The structural errors of skins: what a skin lacks that the program needs.
// Each carries the names the check used and says them in what(), so that
// whoever catches one can tell exactly which element, widget or type is
// missing.
class SkinError : public std::exception {
public:
    const char* what() const noexcept override { return m_what.c_str(); }

protected:
    explicit SkinError(std::string what) : m_what(std::move(what)) {}

private:
    std::string m_what;
};

// A screen binds its root to an element the skin does not contain.
class NodeNotFoundInSkin : public SkinError {
public:
    explicit NodeNotFoundInSkin(std::u16string element);
    const std::u16string& element() const { return m_element; }

private:
    std::u16string m_element;
};

// A widget was looked for by id below another widget, which has none of it.
class NodeNotFound : public SkinError {
public:
    NodeNotFound(std::u16string searched_id, std::u16string wanted_id);
    const std::u16string& searched_id() const { return m_searched_id; }
    const std::u16string& wanted_id() const { return m_wanted_id; }

private:
    std::u16string m_searched_id;
    std::u16string m_wanted_id;
};

// An element names a widget type that is not registered.
class NodeNotRegistered : public SkinError {
public:
    explicit NodeNotRegistered(std::u16string type);
    const std::u16string& type() const { return m_type; }

private:
    std::u16string m_type;
};

// A widget type was registered a second time.
class NodeAlreadyRegistered : public SkinError {
public:
    explicit NodeAlreadyRegistered(std::u16string type);
    const std::u16string& type() const { return m_type; }

private:
    std::u16string m_type;
};

}  // namespace parlex::vessik
