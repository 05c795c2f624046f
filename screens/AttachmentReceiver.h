#pragma once

namespace parlex {

struct MessagePart;

// Whoever opens the attachments a conversation's bubbles show: the
// conversation screen, told when a chip is tapped.
class AttachmentReceiver {
public:
    virtual ~AttachmentReceiver() = default;
    virtual void open_attachment(const MessagePart& part) = 0;
};

}  // namespace parlex
