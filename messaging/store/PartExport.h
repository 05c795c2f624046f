#pragma once

#include <filesystem>

#include "messaging/store/MessagePart.h"
#include "platform/Expected.h"

namespace parlex {

class SmsSession;

// Writes a media part into the folder so that an outside program can open
// it, and gives the file's path. The file's name is the part's safe name
// (SafePartName.h), numbered " (2)", " (3)"... beside files already there:
// each try creates the file exclusively, so nothing is ever overwritten
// and no link placed under the name is followed. The bytes come from the
// store in pieces. A write that fails leaves no file behind.
platform::Expected<std::filesystem::path> export_part(SmsSession& session, const MessagePart& part,
                                                      const std::filesystem::path& folder);

}  // namespace parlex
