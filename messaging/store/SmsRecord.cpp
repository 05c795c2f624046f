#include "messaging/store/SmsRecord.h"

#include <array>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "messaging/store/PropertyTags.h"
#include "messaging/store/SmsSession.h"
#include "runtime/Log.h"

namespace parlex {

namespace {

// The locale texts of a record depend only on its day and on its hour and
// minute. Formatting a text costs far more than reading a message, so each
// text is formatted once per day or minute (by the date-time record's own
// text functions) and then reused.
class LocaleTexts {
public:
    std::u16string date(const DateTime& time) {
        const CalendarTime& c = time.calendar();
        std::uint32_t key = (static_cast<std::uint32_t>(c.year) << 9) | (c.month << 5) | c.day;
        std::lock_guard lock(m_mutex);
        auto it = m_dates.find(key);
        if (it == m_dates.end())
            it = m_dates.emplace(key, time.date_text(true)).first;
        return it->second;
    }
    std::u16string clock(const DateTime& time) {
        const CalendarTime& c = time.calendar();
        std::size_t key = static_cast<std::size_t>(c.hour) * 60 + c.minute;
        std::lock_guard lock(m_mutex);
        if (key >= m_times.size())
            return time.time_text(false);
        if (!m_times[key])
            m_times[key] = time.time_text(false);
        return *m_times[key];
    }

private:
    std::mutex m_mutex;
    std::unordered_map<std::uint32_t, std::u16string> m_dates;
    std::array<std::optional<std::u16string>, 24 * 60> m_times;
};

LocaleTexts& locale_texts() {
    static LocaleTexts texts;
    return texts;
}

const SmsContent& empty_content() {
    static const SmsContent empty;
    return empty;
}
}  // namespace

SmsRecord::SmsRecord(const SmsRecord& other)
    : id(other.id), folder(other.folder),
      m_content(other.m_content ? std::make_unique<SmsContent>(*other.m_content) : nullptr) {}

SmsRecord& SmsRecord::operator=(const SmsRecord& other) {
    if (this != &other) {
        id = other.id;
        folder = other.folder;
        m_content = other.m_content ? std::make_unique<SmsContent>(*other.m_content) : nullptr;
    }
    return *this;
}

const SmsContent& SmsRecord::content() const { return m_content ? *m_content : empty_content(); }

SmsContent& SmsRecord::edit() {
    if (!m_content)
        m_content = std::make_unique<SmsContent>();
    return *m_content;
}

bool SmsRecord::sent_by_user() const { return (flags() & message_flag::from_me) != 0; }

Party SmsRecord::party() const {
    const SmsContent& c = content();
    if (sent_by_user())
        return c.recipients.empty() ? Party{} : c.recipients.front();
    return c.party;
}

bool read_sms(SmsSession& session, const EntryId& id, SmsRecord& record) {
    auto message = session.open_message(id);
    if (!message) {
        log_stream() << "No message in read_sms\n";
        return false;
    }
    record.id = id;
    SmsContent& c = record.edit();
    c.flags = *session.read_flags(*message);
    auto text = session.get_text_tag(*message, tags::subject);
    if (!text)
        return false;
    c.text = std::move(*text);
    auto time = session.get_time_tag(*message, tags::last_modification_time);
    if (!time)
        return false;
    c.time = *time;
    if ((c.flags & message_flag::from_me) != 0) {
        auto rows = session.recipient_rows(*message);
        if (!rows)
            return false;
        for (auto& party : *rows)
            c.recipients.push_back(std::move(party));
    } else {
        auto name = session.get_text_tag(*message, tags::sender_name);
        if (!name)
            return false;
        c.party.name = std::move(*name);
        auto address = session.get_text_tag(*message, tags::sender_email_address);
        if (!address)
            return false;
        c.party.address = std::move(*address);
    }
    // The class only marks reports; a message without one is an ordinary
    // message, so a failed read here never fails the whole read.
    if (auto message_class = session.get_text_tag(*message, tags::message_class)) {
        if (*message_class == delivery_report_class)
            c.report = ReportKind::Delivery;
        else if (*message_class == non_delivery_report_class)
            c.report = ReportKind::NonDelivery;
        else if (*message_class == mms_message_class)
            c.multimedia = true;
    }
    // The chips need what the parts are, never their bytes; a message
    // whose parts cannot be listed still shows its text.
    if (c.multimedia) {
        if (auto parts = session.media_parts(*message))
            c.attachments = std::move(*parts);
    }
    return true;
}

bool ensure_read(SmsSession& session, SmsRecord& record) {
    if (record.id.empty())
        return false;
    if (record.is_read())
        return true;
    EntryId id = record.id;
    if (!read_sms(session, id, record))
        return false;
    if (!record.is_read())
        return false;
    SmsContent& c = record.edit();
    c.time_text = locale_texts().clock(c.time);
    c.date_text = locale_texts().date(c.time);
    return true;
}

int compare(const SmsRecord& a, const SmsRecord& b) {
    // Records of one message have one time, so records whose times differ
    // cannot have equal identifiers: the time alone decides for them.
    std::uint64_t ta = a.content().time.file_time();
    std::uint64_t tb = b.content().time.file_time();
    if (ta != tb)
        return ta < tb ? -1 : 1;
    return EntryId::compare(a.id, b.id);
}

bool set_sms_read(SmsSession& session, const SmsRecord& record, bool read) {
    return session.set_sms_read(record.id, read);
}

}  // namespace parlex
