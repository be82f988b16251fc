/*
 * Sorts request errors into those worth sending again and those that are final, by HTTP status
 * class or by an exact match with a fixed list of refusal texts.
 */
#include "online/room/Retry.h"

#include <array>

namespace Quillmark::Retry {

namespace {

// The server's own refusals: the same request gets the same answer.
constexpr std::array<std::string_view, 27> s_serverErrors = {
    "Invalid signature",        "Too many attempts",
    "Invalid username",         "Invalid email",
    "Invalid password",         "Username already taken",
    "Email already used",       "Wrong login or password",
    "Wrong password",           "Expired Authorization token",
    "User not found",           "You cannot add yourself",
    "Already friends",          "Friend request already sent",
    "Friend request not found", "Friend not found",
    "Invalid character name",   "Invalid player number",
    "Invalid story file",       "Invitation not found",
    "Waiting room not found",   "Room not found",
    "Invalid request id",       "Invalid request id or punchline id",
    "Invalid device id",        "Invalid text",
    "Malformed multipart body"};

}  // namespace

bool IsTransient(std::string_view error) {
  // The prefix is nine characters long, so "HTTP/1.1 503" leaves "503" and is transient, while
  // "HTTP/1.1 404" is final.
  if (error.starts_with("HTTP/1.1 ")) return error.substr(9).starts_with('5');
  for (std::string_view refusal : s_serverErrors)
    if (error == refusal) return false;
  // Unlisted text counts as transient, even an empty one, so callers must rule out success first.
  return true;
}

}  // namespace Quillmark::Retry
