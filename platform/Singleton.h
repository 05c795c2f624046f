#pragma once

namespace parlex::platform {

// The place of the one object of a class that the process has at most one
// of at a time: the device, and above it the application, its engine and
// scheduler, and the chat model. The object claims the place while it is
// made and gives it up as it goes, each at the point its own construction
// and destruction choose, so that nothing finds it half made or half gone.
template <typename T>
class Singleton {
public:
    // Makes the object the one; false, changing nothing, while another is.
    [[nodiscard]] static bool claim(T& object) {
        if (s_current)
            return false;
        s_current = &object;
        return true;
    }
    // Gives up the object's place; nothing when it does not hold it.
    static void release(T& object) {
        if (s_current == &object)
            s_current = nullptr;
    }
    // The object that holds the place, or null.
    static T* current() { return s_current; }

private:
    static inline T* s_current = nullptr;
};

}  // namespace parlex::platform
