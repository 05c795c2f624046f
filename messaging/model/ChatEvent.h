#pragma once

#include <cstdint>

namespace parlex {

struct Chat;

// What changed in the chat model, passed to listeners by pointer.
struct ChatEvent {
    std::int32_t kind = 0;   // one of chat_event below
    std::int32_t index = 0;  // position in the chat list, or of a message in its chat
    Chat* chat = nullptr;    // the chat concerned, or null
};

namespace chat_event {
inline constexpr std::int32_t inserted = 1;         // index: new position; chat: null
inline constexpr std::int32_t renamed = 2;          // name or label changed; index: position
inline constexpr std::int32_t removed = 3;          // index: former position; chat: null
inline constexpr std::int32_t message_added = 4;    // index: message position in the chat
inline constexpr std::int32_t message_removed = 6;  // index: message position in the chat
}  // namespace chat_event

// A screen that wants to hear of model changes. Its destructor takes it
// off the model's listener list.
class ChatListener {
public:
    virtual ~ChatListener();
    virtual void on_document_refresh(const ChatEvent* event) = 0;
};

// Told how far the start-up load has come (0 to 1).
class ProgressReceiver {
public:
    virtual ~ProgressReceiver() = default;
    virtual void progress(double fraction) = 0;
};

}  // namespace parlex
