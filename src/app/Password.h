#pragma once

#include <optional>
#include <string>

namespace Quillmark::App {

// Reads a password: one line of standard input with `fromStdin`, else typed on the terminal without
// echo after `prompt`. Nothing when there is no terminal to read it from or the input ends first.
std::optional<std::string> ReadPassword(bool fromStdin, const std::string& prompt);

}  // namespace Quillmark::App
