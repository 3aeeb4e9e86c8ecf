// Which addresses the game may hand to the desktop's browser: http and https
// only, a plain host name, and no character that a shell or a URL handler
// could read as something other than part of the address. Pure functions,
// any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace engine::services {

enum class UrlVerdict {
  Accepted,
  NotHttp,          // another scheme (file:, javascript:, mailto:...) or none
  BadHost,          // empty host, user info ("a@b"), or characters a host cannot have
  BadCharacter,     // quotes, ';', spaces, '$', '`', '\', control or non-ASCII bytes...
  BadEscape,        // '%' not followed by two hex digits
  TooLong,          // over kMaxUrlLength bytes
  NotFromSettings,  // well formed, but not one of the addresses of the settings file
};

inline constexpr size_t kMaxUrlLength = 2048;

struct UrlCheck {
  UrlVerdict verdict = UrlVerdict::Accepted;
  size_t position = 0;  // offending byte for BadCharacter / BadEscape / BadHost
  bool accepted() const { return verdict == UrlVerdict::Accepted; }
};

// The address's form alone.
UrlCheck checkUrlForm(std::string_view url);
// Its form, then whether it is exactly one of `allowed`.
UrlCheck checkUrl(std::string_view url, std::span<const std::string> allowed);

// "uses the scheme 'file:' (only http and https are opened)" and the like.
std::string describe(const UrlCheck& check, std::string_view url);

}  // namespace engine::services
