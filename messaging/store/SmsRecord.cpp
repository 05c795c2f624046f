#include "messaging/store/SmsRecord.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "messaging/store/PropertyTags.h"
#include "messaging/store/SmsSession.h"
#include "runtime/Log.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>

namespace parlex {

namespace {

// The locale texts of a record depend only on its day and on its hour and
// minute. Making a locale formatter costs far more than reading a message,
// so each text is formatted once per day or minute and then reused.
class LocaleTexts {
public:
    ~LocaleTexts() {
        if (m_date_format)
            udat_close(m_date_format);
        if (m_time_format)
            udat_close(m_time_format);
    }
    std::u16string date(const DateTime& time) {
        const CalendarTime& c = time.calendar();
        std::uint32_t key = (static_cast<std::uint32_t>(c.year) << 9) | (c.month << 5) | c.day;
        std::lock_guard lock(m_mutex);
        auto it = m_dates.find(key);
        if (it == m_dates.end())
            it = m_dates.emplace(key, format(m_date_format, UDAT_NONE, UDAT_LONG, c)).first;
        return it->second;
    }
    std::u16string clock(const DateTime& time) {
        const CalendarTime& c = time.calendar();
        std::size_t key = static_cast<std::size_t>(c.hour) * 60 + c.minute;
        std::lock_guard lock(m_mutex);
        if (key >= m_times.size())
            return time.time_text(false);
        if (!m_times[key])
            m_times[key] = format(m_time_format, UDAT_SHORT, UDAT_NONE, c);
        return *m_times[key];
    }

private:
    // The same formatting as the date-time record's texts (the calendar
    // fields are local time, formatted in UTC so that nothing shifts them),
    // with one formatter kept for each form.
    static std::u16string format(UDateFormat*& format, UDateFormatStyle time_style, UDateFormatStyle date_style,
                                 const CalendarTime& c) {
        static const UChar utc[] = {'U', 'T', 'C', 0};
        UErrorCode status = U_ZERO_ERROR;
        if (!format) {
            format = udat_open(time_style, date_style, nullptr, utc, 3, nullptr, 0, &status);
            if (U_FAILURE(status)) {
                format = nullptr;
                return {};
            }
        }
        UCalendar* calendar = ucal_open(utc, 3, nullptr, UCAL_GREGORIAN, &status);
        if (U_FAILURE(status))
            return {};
        ucal_clear(calendar);
        ucal_setDateTime(calendar, c.year, c.month - 1, c.day, c.hour, c.minute, c.second, &status);
        UDate when = ucal_getMillis(calendar, &status);
        ucal_close(calendar);
        UChar buffer[128];
        int32_t length = udat_format(format, when, buffer, 128, nullptr, &status);
        if (U_FAILURE(status) || length < 0)
            return {};
        return std::u16string(reinterpret_cast<const char16_t*>(buffer),
                              static_cast<std::size_t>(std::min(length, 127)));
    }

    UDateFormat* m_date_format = nullptr;
    UDateFormat* m_time_format = nullptr;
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
    auto flags = session.read_flags(*message);
    if (!flags)
        return false;
    c.flags = *flags;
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
