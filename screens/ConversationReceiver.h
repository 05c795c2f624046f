#pragma once

namespace parlex {

// The open conversation as the screens above it reach it, through the main
// screen. Text meant for its composer (a template, a contact's details)
// goes into the chat model's pending text first.
class ConversationReceiver {
public:
    virtual ~ConversationReceiver() = default;
    // Takes the chat model's pending text, if any, into the composer
    // (replacing its text) and empties the pending text.
    virtual void load_composer() = 0;
    // Shows the recipients again: the marked entries of the number list.
    virtual void refresh_header() = 0;
};

}  // namespace parlex
