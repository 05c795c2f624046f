/*
 * Runs the whole program against a virtual headless device in a temporary folder and drives it
 * frame by frame for tests. The stage owns the folder and the platform, and start makes a Program
 * on that platform. Each input helper feeds an event to the window system and then runs a frame,
 * which advances the virtual clock, dispatches queued messages and steps the engine once. Store
 * helpers write messages and contacts straight into the device's database under its lock. The
 * destructor ends the program before the platform, then removes the folder.
 */
#include "testkit/ProgramStage.h"

#include <stdexcept>

#include "app/Program.h"
#include "messaging/contacts/ContactStore.h"
#include "messaging/store/PropertyTags.h"
#include "messaging/store/StoreWriter.h"
#include "platform/DatabaseLock.h"
#include "platform/MessageIds.h"
#include "platform/Sqlite.h"
#include "runtime/Application.h"
#include "skin/forms/FormStack.h"
#include "runtime/DateTime.h"
#include "skin/tree/Widget.h"
#include "testkit/HostFiles.h"

namespace parlex::testkit {

namespace wm = platform::wm;

ProgramStage::ProgramStage(platform::ScreenProfile screen, const std::filesystem::path& copy_of)
    : m_root(make_temp_dir("parlex-program")) {
    // A prepared device tree can be copied in whole; symlinks are copied as links rather than
    // followed.
    if (!copy_of.empty())
        std::filesystem::copy(copy_of, m_root,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    platform::PlatformOptions options = platform::PlatformOptions::virtual_headless(m_root, screen);
    // The skins, languages and help this build made.
    options.data_dir = PARLEX_BUILD_DATA_DIR;
    auto platform = platform::Platform::open(options);
    // Without a device the stage cannot exist, so this throws with the platform's own reason.
    if (!platform)
        throw std::runtime_error("cannot open the program's test device: " + platform.error());
    m_platform = std::move(*platform);
}

void ProgramStage::set_log(bool on) {
    m_platform->registry().set(u"HKEY_CURRENT_USER\\Software\\Korva", u"Log",
                               platform::RegistryValue::of_dword(on ? 1 : 0));
}

ProgramStage::~ProgramStage() {
    // The program holds a reference to the platform, so it is ended first. The error_code form of
    // remove_all keeps a failed removal from throwing in the destructor, and m_keep leaves the
    // folder in place.
    stop();
    m_platform.reset();
    std::error_code error;
    if (!m_keep)
        std::filesystem::remove_all(m_root, error);
}

namespace {

// One process-wide default, read only when a program starts, so changing it affects only programs
// started afterwards.
bool g_check_damage = true;

}  // namespace

void ProgramStage::check_damage_by_default(bool on) { g_check_damage = on; }

void ProgramStage::start(const std::u16string& command_line) {
    m_program = std::make_unique<Program>(*m_platform, command_line);
    forms().set_damage_check(g_check_damage);
}

void ProgramStage::verify_frame() {
    // Any frame that drew less than the changed area ends the test with an exception.
    if (m_program && forms().damage_misses() > 0)
        throw std::logic_error("a frame drew less than what changed on the screen; the log says where");
}

void ProgramStage::stop() { m_program.reset(); }

Application& ProgramStage::application() { return m_program->application(); }

FormStack& ProgramStage::forms() { return m_program->forms(); }

MainController& ProgramStage::controller() { return m_program->controller(); }

void ProgramStage::pump() {
    platform::WindowSystem& windows = m_platform->windows();
    platform::Message message;
    while (windows.peek_message(message)) {
        // A posted quit is recorded in m_quit_posted rather than dispatched, so the program keeps
        // running under the stage's control.
        if (message.message == wm::quit) {
            m_quit_posted = true;
            continue;
        }
        application().engine().dispatch(message);
    }
}

bool ProgramStage::frame(std::uint32_t milliseconds) {
    int before = backend().frames_shown();
    // The clock moves first, so work due by then happens in this frame. Whether a frame was shown
    // is judged by the backend's count of shown frames before and after.
    m_platform->virtual_clock()->advance(milliseconds);
    pump();
    application().engine().frame_step(false);
    verify_frame();
    return backend().frames_shown() != before;
}

int ProgramStage::settle(int limit) {
    int shown = 0;
    // Stops at the first frame that shows nothing, or at the limit. Example: three frames shown
    // and then none gives 3, after four calls.
    for (int i = 0; i < limit && frame(); ++i)
        ++shown;
    return shown;
}

void ProgramStage::run_for(std::uint32_t milliseconds) {
    // Runs 16 ms frames until the time is covered, rounding up: 40 ms runs three frames, 48 ms of
    // virtual time.
    for (std::uint32_t passed = 0; passed < milliseconds; passed += 16)
        frame(16);
}

// The same as frame but without pump, so queued messages stay unhandled while the engine steps.
bool ProgramStage::frame_only(std::uint32_t milliseconds) {
    int before = backend().frames_shown();
    m_platform->virtual_clock()->advance(milliseconds);
    application().engine().frame_step(false);
    verify_frame();
    return backend().frames_shown() != before;
}

void ProgramStage::seed(int chats, int messages) {
    // The database lock is held for the whole seed, and messages are timed from at(1, 1).
    platform::DatabaseLock lock(m_platform->database());
    if (!StoreWriter(m_platform->database().sqlite()).seed(chats, messages, at(1, 1)))
        throw std::runtime_error("cannot seed the test device's store");
}

Point ProgramStage::centre(const Widget& widget) {
    // Integer halves round down. Example: x 10 and width 5 give 12.
    return Point{widget.position().x + widget.size().width / 2, widget.position().y + widget.size().height / 2};
}

void ProgramStage::tap(int x, int y) {
    // The press and the release each get a frame, so the program handles them in separate frames.
    m_platform->windows().input_pointer(wm::left_button_down, x, y);
    frame();
    m_platform->windows().input_pointer(wm::left_button_up, x, y);
    frame();
}

void ProgramStage::tap(const Widget& widget) {
    Point at = centre(widget);
    tap(at.x, at.y);
}

void ProgramStage::drag(int x, int y, int to_x, int to_y, int steps) {
    m_platform->windows().input_pointer(wm::left_button_down, x, y);
    frame();
    for (int i = 1; i <= steps; ++i) {
        // Each move goes i/steps of the way with integer division, so the last one lands exactly
        // on the target. Example: y from 0 to 100 in 4 steps gives 25, 50, 75, 100. With steps 0
        // there is only a press and a release.
        m_platform->windows().input_pointer(wm::mouse_move, x + (to_x - x) * i / steps, y + (to_y - y) * i / steps);
        frame();
    }
    m_platform->windows().input_pointer(wm::left_button_up, to_x, to_y);
    frame();
}

void ProgramStage::key(std::uint32_t virtual_key) {
    m_platform->windows().input_key(wm::key_down, virtual_key, false);
    frame();
    m_platform->windows().input_key(wm::key_up, virtual_key, false);
    frame();
}

void ProgramStage::type(std::u16string_view text) {
    // One character per frame, so each is handled before the next arrives.
    for (char16_t character : text) {
        m_platform->windows().input_character(character);
        frame();
    }
}

namespace {

void add_message(platform::Platform& device, const NewMessage& message) {
    platform::DatabaseLock lock(device.database());
    // The lock is taken before the transaction, and a failed add or a failed commit throws.
    platform::SqliteTransaction transaction(device.database().sqlite());
    if (StoreWriter(device.database().sqlite()).add(message).empty() || !transaction.commit())
        throw std::runtime_error("cannot put a message into the test device's store");
}

}  // namespace

void ProgramStage::deliver(const std::u16string& number, const std::u16string& text, std::uint64_t time_utc,
                           const std::u16string& name, bool read) {
    NewMessage m;
    m.folder = FolderKind::Inbox;
    // The text is stored as the subject, and the sender's name may be empty.
    m.flags = read ? message_flag::read : 0;
    m.subject = text;
    m.modified_utc = time_utc;
    m.sender_name = name;
    m.sender_address = number;
    m.message_class = sms_message_class;
    add_message(*m_platform, m);
}

void ProgramStage::sent(const std::u16string& number, const std::u16string& text, std::uint64_t time_utc) {
    NewMessage m;
    m.folder = FolderKind::Sent;
    // A sent message is marked as from me and read, with the number as its only recipient under an
    // empty name.
    m.flags = message_flag::from_me | message_flag::read;
    m.subject = text;
    m.modified_utc = time_utc;
    m.message_class = sms_message_class;
    m.recipients.push_back({u"", number});
    add_message(*m_platform, m);
}

void ProgramStage::add_contact(const std::u16string& first, const std::u16string& last, const std::u16string& mobile) {
    ContactRecord contact;
    contact.first_name = first;
    contact.last_name = last;
    contact.set_field(contact_kind::mobile, mobile);
    ContactStore(nullptr, &m_platform->database()).add(contact);
}

std::uint64_t ProgramStage::at(int month, int day, int hour, int minute) {
    DateTime time;
    CalendarTime calendar;
    // The year is fixed, so the same arguments give the same time on every run; file_time gives
    // the form the store's time fields take.
    calendar.year = 2024;
    calendar.month = static_cast<std::uint16_t>(month);
    calendar.day = static_cast<std::uint16_t>(day);
    calendar.hour = static_cast<std::uint16_t>(hour);
    calendar.minute = static_cast<std::uint16_t>(minute);
    time.from_calendar(calendar);
    return time.file_time();
}

// The log lies in the Temp directory of the device folder and is turned from UTF-16LE into UTF-8
// by read_log.
std::string ProgramStage::log_text() const { return read_log(m_root / "Temp" / "Parlex.exe.txt"); }

}  // namespace parlex::testkit
