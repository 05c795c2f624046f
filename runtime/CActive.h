#pragma once

#include <cstdint>

namespace parlex {

// Base of every active object: an object issues a request, is marked
// active, and the scheduler calls run() from the message loop once the
// request completed. Owners cancel an active object before destroying it.
class CActive {
public:
    CActive();
    virtual ~CActive();
    CActive(const CActive&) = delete;
    CActive& operator=(const CActive&) = delete;

    // Withdraws the outstanding request, if any; run() is then not called.
    void cancel();

    bool is_active() const { return m_active; }
    std::int32_t id() const { return m_id; }

protected:
    friend class CActiveScheduler;
    // The request completed.
    virtual void run() = 0;
    // Makes the outstanding request complete soon; cancel() waits for that.
    virtual void do_cancel() = 0;

private:
    bool m_active = false;
    std::int32_t m_id = 0;
};

}  // namespace parlex
