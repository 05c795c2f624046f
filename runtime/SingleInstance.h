#pragma once

#include <string>

#include "platform/WindowTypes.h"

namespace parlex {

// The single-instance rule. True when another instance of the program runs
// on this device and has been handed the command line: the caller then
// ends. Otherwise this process holds the instance lock until its main
// window exists (window_created).
bool show_running_instance_open_bracket(const std::u16string& command_line, const std::u16string& application_name);

// After show_running_instance_open_bracket returned true: whether that was
// because the running instance took the command line (a normal end of this
// start) rather than because this start could not tell or reach it (the
// lock could not be made, the hand-over failed), which ends it with a
// failure status.
bool running_instance_took_command_line();

// The main window exists: start taking the command lines of later starts
// and release the instance lock.
void single_instance_window_created(platform::WindowHandle main_window, const std::u16string& class_name);
// Stop taking hand-overs; release the lock if still held.
void single_instance_shutdown();

// The window class name, also the name of the instance lock.
std::u16string window_class_name(const std::u16string& application_name);

inline constexpr std::u16string_view empty_command_line_text = u"%CommandLineEmpty%";

}  // namespace parlex
