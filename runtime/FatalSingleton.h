#pragma once

#include <string_view>

#include "platform/Singleton.h"
#include "runtime/Log.h"

namespace parlex {

// Claims the one place of its class for the object. A second object while
// the first lives is the fatal error the handheld's Singleton raised.
template <typename T>
void claim_singleton(T& object) {
    if (!platform::Singleton<T>::claim(object))
        fatal_error("Singleton::Singleton()", "Singleton is already instantiated");
}

// The object that holds its class's place; a fatal error at the place,
// saying what is missing, while none does.
template <typename T>
T& singleton_instance(std::string_view place, std::string_view missing) {
    T* object = platform::Singleton<T>::current();
    if (!object)
        fatal_error(place, missing);
    return *object;
}

}  // namespace parlex
