#pragma once

namespace parlex {

class ChatModel;
class FormStack;
class ScreenServices;

// The world a screen is made in, handed to it by whoever makes it (the
// program's controller, the screen that owns it, or a test): the chats,
// the stack it shows itself and the screens above it on, and the program's
// services. Every part outlives the screen.
struct ScreenContext {
    ChatModel& model;
    FormStack& forms;
    ScreenServices& services;
};

}  // namespace parlex
