#pragma once

namespace parlex {

class Properties;

// Told when a skin (or its language) was loaded again: everything found in
// the old skin is gone, so the listener binds its roots again and looks its
// widgets up again.
class SkinListener {
public:
    virtual ~SkinListener() = default;
    virtual void reload_skin(Properties& properties) = 0;
};

}  // namespace parlex
