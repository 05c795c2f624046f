#pragma once

#include <string_view>

#include "messaging/model/ChatModel.h"
#include "runtime/Log.h"

namespace parlex {

// The chat model a screen is made on. A screen made before the model is a
// fault of the program's start, which ends it naming the screen's place.
inline ChatModel& screen_model(std::string_view place) {
    ChatModel* model = ChatModel::instance();
    if (!model)
        fatal_error(place, "a screen is made before the chat model");
    return *model;
}

}  // namespace parlex
