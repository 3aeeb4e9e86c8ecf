/*
 * Judges an address in two stages: first its form, read left to right as length, scheme, host,
 * port and the rest, then exact membership in a list. The first rule broken ends the check and
 * gives a verdict, with a byte offset into the whole address where one applies. That result can
 * then be turned into words, given the same address.
 */
#include "engine/services/url_check.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace engine::services {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// RFC 3986 path, query and fragment characters, minus everything a shell or
// a desktop handler treats specially: no quotes, no ';', no '$', no '(' ')',
// no '`', no '\', no '<' '>' '|' '{' '}' '^', no spaces. '&' and '=' stay:
// store pages need query strings, and the address never meets a shell.
bool isPathChar(char c) {
  if (isAlpha(c) || isDigit(c)) return true;
  // An allow list: bytes not named here, non-ASCII ones included, are refused.
  switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '/':
    case '?':
    case '#':
    case ':':
    case '@':
    case '!':
    case '&':
    case '*':
    case '+':
    case ',':
    case '=':
    case '%':
    case '[':
    case ']': return true;
    default: return false;
  }
}

// Only `s` is lowered, so `prefix` must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = s[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != prefix[i]) return false;
  }
  return true;
}

}  // namespace

UrlCheck checkUrlForm(std::string_view url) {
  if (url.size() > kMaxUrlLength) return {UrlVerdict::TooLong, kMaxUrlLength};
  size_t hostStart = 0;
  if (startsWithNoCase(url, "https://"))
    hostStart = 8;
  else if (startsWithNoCase(url, "http://"))
    hostStart = 7;
  else
    return {UrlVerdict::NotHttp, 0};

  // Host[:port], up to the first '/', '?' or '#'.
  size_t hostEnd = url.find_first_of("/?#", hostStart);
  if (hostEnd == std::string_view::npos) hostEnd = url.size();
  std::string_view authority = url.substr(hostStart, hostEnd - hostStart);
  size_t colon = authority.find(':');
  // Without a colon the count is npos, so the whole authority is the host.
  std::string_view host = authority.substr(0, colon);
  if (host.empty()) return {UrlVerdict::BadHost, hostStart};
  for (size_t i = 0; i < host.size(); ++i) {
    char c = host[i];
    bool ok = isAlpha(c) || isDigit(c) || c == '-' || c == '.';
    if (!ok) return {UrlVerdict::BadHost, hostStart + i};
  }
  if (host.front() == '.' || host.front() == '-') return {UrlVerdict::BadHost, hostStart};
  if (colon != std::string_view::npos) {
    std::string_view port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), isDigit))
      return {UrlVerdict::BadHost, hostStart + colon};
  }

  // Starts at the delimiter itself; an address that ends with its host skips the loop and is
  // accepted.
  for (size_t i = hostEnd; i < url.size(); ++i) {
    char c = url[i];
    if (!isPathChar(c)) return {UrlVerdict::BadCharacter, i};
    if (c == '%') {
      // The length test comes first so that the two reads stay inside the view; "%4" at the very
      // end is a bad escape.
      if (i + 2 >= url.size() || !isHex(url[i + 1]) || !isHex(url[i + 2]))
        return {UrlVerdict::BadEscape, i};
    }
  }
  return {};
}

UrlCheck checkUrl(std::string_view url, std::span<const std::string> allowed) {
  UrlCheck form = checkUrlForm(url);
  if (!form.accepted()) return form;
  bool listed =
      std::any_of(allowed.begin(), allowed.end(), [&](const std::string& a) { return a == url; });
  return listed ? UrlCheck{} : UrlCheck{UrlVerdict::NotFromSettings, 0};
}

std::string describe(const UrlCheck& check, std::string_view url) {
  auto charAt = [&](size_t i) -> std::string {
    if (i >= url.size()) return "end";
    // Unsigned, so that bytes from 0x80 up compare as large values and print as two hex digits.
    auto c = static_cast<unsigned char>(url[i]);
    if (c < 0x20 || c >= 0x7f) return fmt::format("byte 0x{:02x}", c);
    return fmt::format("'{}'", static_cast<char>(c));
  };
  switch (check.verdict) {
    case UrlVerdict::Accepted: return "accepted";
    case UrlVerdict::NotHttp: {
      size_t colon = url.find(':');
      // A colon this far in is not taken for the end of a scheme; "mailto:x" has it at 6 and is
      // quoted as 'mailto:'.
      if (colon > 16) return "is not an http or https address";  // npos is past 16 too
      return fmt::format("uses the scheme '{}' (only http and https are opened)",
                         url.substr(0, colon + 1));
    }
    case UrlVerdict::BadHost:
      return fmt::format("has a bad host name ({} at position {})", charAt(check.position),
                         check.position);
    case UrlVerdict::BadCharacter:
      return fmt::format("contains {} at position {}, which is not allowed in an address",
                         charAt(check.position), check.position);
    case UrlVerdict::BadEscape:
      return fmt::format("has a '%' not followed by two hex digits at position {}", check.position);
    case UrlVerdict::TooLong: return fmt::format("is longer than {} bytes", kMaxUrlLength);
    case UrlVerdict::NotFromSettings:
      return "is not one of the link addresses of the settings file";
  }
  return "is refused";
}

}  // namespace engine::services
