#pragma once

#include "platform/LogSink.h"

#include <memory>
#include <string_view>

// Diagnostic lines for the desktop's log, under the application's identifier and the category
// "pellam". Callable from any thread.
namespace pellam::Log {

inline constexpr std::string_view subsystem = "org.pellam.Pellam";
inline constexpr std::string_view category = "pellam";

void debug(std::string_view message);
void info(std::string_view message);
void error(std::string_view message);

// Replaces where lines go (the application installs the journal at start); null restores the
// default, standard error.
void setSink(std::unique_ptr<platform::LogSink> sink);

} // namespace pellam::Log
