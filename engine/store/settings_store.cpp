/*
 * Guards the way into a store: getInt and setInt pass the key through accept(), and the derived
 * class's readInt or writeInt runs only when checkKey() finds no problem. checkText() does the
 * actual test, taking ASCII byte by byte and decoding longer UTF-8 sequences, and reports the
 * first problem it meets. quoteKey() and describe() turn a refusal into log text.
 */
#include "engine/store/settings_store.hpp"

#include <fmt/format.h>

#include "engine/core/log.hpp"

namespace engine::store {

namespace {
// Enough distinct bad keys to show a pattern, not enough to flood the log.
constexpr size_t kMaxWarnedKeys = 64;
}  // namespace

KeyProblem checkKey(std::string_view key) { return checkText(key, kMaxKeyLength); }

KeyProblem checkText(std::string_view key, size_t maxLength) {
  if (key.empty()) return KeyProblem::Empty;
  if (key.size() > maxLength) return KeyProblem::TooLong;
  for (size_t i = 0; i < key.size();) {
    auto c = static_cast<unsigned char>(key[i]);
    if (c < 0x20 || c == 0x7f) return KeyProblem::ControlCharacter;
    if (c < 0x80) {
      ++i;
      continue;
    }
    // A UTF-8 lead byte, its continuation bytes, no overlong or surrogate forms.
    size_t len = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
    if (len == 0 || c > 0xf4 || i + len > key.size()) return KeyProblem::NotUtf8;
    // Keeps the payload bits of the lead byte. For C3 A9 the mask is 0x7f >> 2 = 0x1f, which
    // leaves 3, and the loop then makes (3 << 6) | 0x29 = 0xE9.
    uint32_t cp = c & (0x7f >> len);
    for (size_t j = 1; j < len; ++j) {
      auto cc = static_cast<unsigned char>(key[i + j]);
      if ((cc & 0xc0) != 0x80) return KeyProblem::NotUtf8;
      cp = (cp << 6) | (cc & 0x3f);
    }
    // Two-byte overlongs need no test here because lead bytes C0 and C1 already got length 0.
    bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return KeyProblem::NotUtf8;
    if (cp >= 0x80 && cp < 0xa0) return KeyProblem::ControlCharacter;  // C1 controls
    i += len;
  }
  return KeyProblem::None;
}

std::string_view describe(KeyProblem problem) {
  switch (problem) {
    case KeyProblem::None: return "a good key";
    case KeyProblem::Empty: return "the key is empty";
    case KeyProblem::TooLong: return "the key is longer than 128 bytes";
    case KeyProblem::ControlCharacter: return "the key contains a control character";
    case KeyProblem::NotUtf8: return "the key is not UTF-8 text";
  }
  return "a bad key";
}

std::string quoteKey(std::string_view key) {
  std::string out = "\"";
  size_t shown = 0;
  for (char ch : key) {
    if (++shown > 80) {
      out += "...";
      break;
    }
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\\')
      out += fmt::format("\\x{:02x}", c);
    else
      out += ch;
  }
  return out + "\"";
}

bool SettingsStore::accept(std::string_view key, const char* action) {
  KeyProblem p = checkKey(key);
  if (p == KeyProblem::None) return true;
  // The size test comes first, so the set stops growing at the limit; after that, new bad keys are
  // still refused but no longer logged.
  if (mWarnedKeys.size() < kMaxWarnedKeys && mWarnedKeys.emplace(key).second)
    warnf("Settings store: refused to {} key {}: {} (keys are 1 to {} bytes of plain text)", action,
          quoteKey(key), describe(p), kMaxKeyLength);
  return false;
}

int32_t SettingsStore::getInt(std::string_view key) {
  return accept(key, "read") ? readInt(key) : 0;
}

void SettingsStore::setInt(std::string_view key, int32_t value) {
  if (accept(key, "write")) writeInt(key, value);
}

}  // namespace engine::store
