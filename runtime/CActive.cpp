/*
 * Numbers each active object from a shared atomic counter starting at 1, and routes cancellation
 * to the scheduler.
 */
#include "runtime/CActive.h"

#include <atomic>
#include <string>

#include "runtime/CActiveScheduler.h"
#include "runtime/Log.h"

namespace parlex {

namespace {
std::atomic<std::int32_t> g_next_id{1};
}

CActive::CActive() : m_id(g_next_id.fetch_add(1)) {}

CActive::~CActive() {
    // Destroying an object whose request is still outstanding is fatal; call cancel() first.
    if (m_active)
        fatal_error("CActive::~CActive()", "Active object " + std::to_string(m_id) + " is already active");
}

void CActive::cancel() {
    if (m_active)
        CActiveScheduler::instance().cancel(*this);
}

}  // namespace parlex
