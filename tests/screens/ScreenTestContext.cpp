/*
 * Builds a screen test's world without the program: a test device with a fixed 240x320 96-dpi
 * screen, a skin read from the build, a form stack that paints into an in-memory surface with
 * damage checking on, and services that record every request. Messages and contacts are written
 * straight into the device's database. The chat model is made only when first asked for, so
 * anything delivered before that is read when it loads. draw paints the stack and fails the test
 * if any change went undrawn.
 */
#include "tests/screens/ScreenTestContext.h"

#include <stdexcept>

#include "messaging/contacts/ContactStore.h"
#include "messaging/model/ChatModel.h"
#include "messaging/settings/DeviceNetwork.h"
#include "runtime/LinkActions.h"
#include "runtime/ScreenInfo.h"
#include "skin/language/LanguageChoice.h"

namespace parlex::testing {

namespace {

constexpr platform::ScreenProfile screen_profile{240, 320, 96, false, 0};

// Handed to the form stack as a function, not a size, so the stack asks for the screen's size
// itself.
Size screen_size() { return Size{screen_profile.width, screen_profile.height}; }

}  // namespace

bool RecordingServices::execute_file(std::u16string_view file, std::u16string_view parameters) {
    // The file and the parameters are joined with one space even when the parameters are empty, so
    // "x" with none is kept as "execute x ".
    asked.push_back(u"execute " + std::u16string(file) + u" " + std::u16string(parameters));
    return true;
}

bool RecordingServices::run_link_command(std::u16string_view command) {
    // Any other command is refused and left out of asked, so a test sees a refused link by its
    // absence from the list.
    if (!command.starts_with(visit_command) && !command.starts_with(call_command))
        return false;
    asked.emplace_back(command);
    return true;
}

ScreenTestContext::ScreenTestContext()
    : m_device(screen_profile, PARLEX_BUILD_DATA_DIR),
      m_forms(Rgba{}, screen_size),
      m_screen(platform::Surface::create_memory(screen_profile.width, screen_profile.height)) {
    load_skin(m_skin, u"%app_path%/skins/bin/default.skin");
    // Without this, damage_misses stays meaningless and draw could not catch a frame that skipped
    // a changed region.
    m_forms.set_damage_check(true);
}

void ScreenTestContext::load_skin(Properties& skin, std::u16string_view path) {
    // The language goes on the properties before the skin is read; a skin that fails to load
    // throws, so no test runs with a half-loaded look.
    select_language(skin, u"Parlex");
    if (!skin.load_skin(path, ScreenInfo::query()))
        throw std::runtime_error("a skin of the build does not load");
}

ScreenTestContext::~ScreenTestContext() = default;

void ScreenTestContext::deliver(const std::u16string& number, const std::u16string& text, std::uint64_t time_utc) {
    // The sender is a party with an empty name and only the number. An empty result means the
    // store kept nothing, which is turned into an exception.
    if (DeviceNetwork(device()).deliver(Party{u"", number}, text, time_utc).empty())
        throw std::runtime_error("the test device's store refused a message");
}

void ScreenTestContext::add_contact(const std::u16string& first, const std::u16string& last,
                                    const std::u16string& mobile) {
    ContactRecord contact;
    contact.first_name = first;
    contact.last_name = last;
    contact.set_field(contact_kind::mobile, mobile);
    ContactStore(nullptr, &device().database()).add(contact);
}

ChatModel& ScreenTestContext::model() {
    if (!m_model) {
        m_model = std::make_unique<ChatModel>(device().database());
        m_model->load_chats(nullptr);
    }
    return *m_model;
}

// Ticks are 100 ns, so each minute adds 600,000,000. For example, at(9, 30) is 570 minutes, which
// is 34,200 s or 342,000,000,000 ticks past the base.
std::uint64_t ScreenTestContext::at(int hour, int minute) {
    constexpr std::uint64_t may_first_2024 = 133589952000000000ULL;
    return may_first_2024 + (hour * 60ULL + minute) * 60ULL * 10000000ULL;
}

void ScreenTestContext::draw() {
    m_forms.paint(m_screen);
    // A miss means some region changed but was not repainted in this frame.
    if (m_forms.damage_misses() > 0)
        throw std::logic_error("a frame drew less than what changed on the screen; the log says where");
}

}  // namespace parlex::testing
