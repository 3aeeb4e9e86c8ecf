/*
 * Turns a recording into JSON lines and back. Going out, RecordingWriter builds one JSON object
 * for the header, a frame, a check or the end, with encode packing each input event into a short
 * array. Coming in, readRecording parses line by line, tells the kind of a line by the keys it
 * holds, and leaves the header to headerOf and the events to decode. The helpers throw on bad
 * data, and readRecording catches that and names the line. Each writing helper and its reading
 * twin must change together.
 */
#include "engine/app/recording.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

using json = nlohmann::json;
using ui::InputEvent;
using Type = InputEvent::Type;

// Each event is an array: its kind, then only the values that kind uses.
struct Kind {
  Type type;
  const char* name;
};
// These short names are part of the file format, looked up here by both encode and decode.
// Renaming one makes decode refuse that event in existing recordings.
constexpr Kind kKinds[] = {
    {Type::FingerDown, "fd"},
    {Type::FingerMove, "fm"},
    {Type::FingerUp, "fu"},
    {Type::MouseMove, "mm"},
    {Type::MouseButton, "mb"},
    {Type::MouseWheel, "mw"},
    {Type::Key, "k"},
    {Type::GamepadAxis, "ga"},
    {Type::GamepadButton, "gb"},
    {Type::GamepadConnected, "gc"},
    {Type::Focus, "fo"},
    {Type::Resize, "rs"},
};

json number(float v) { return std::isfinite(v) ? json(v) : json(nullptr); }
float numberOf(const json& j) {
  return j.is_null() ? std::numeric_limits<float>::quiet_NaN() : j.get<float>();
}

// Values follow the name unlabelled, in the order decode takes them. A first press of the key
// numbered 5 becomes ["k",5,true,false]: kind, key, down, repeat.
json encode(const InputEvent& e) {
  // Stays "?" for a type with no row in kKinds, a name decode refuses, so a new event type needs a
  // row there and a case in both switches.
  const char* name = "?";
  for (const Kind& k : kKinds)
    if (k.type == e.type) name = k.name;
  json a = json::array({name});
  auto vec = [&](Vec2 v) {
    a.push_back(number(v.x));
    a.push_back(number(v.y));
  };
  switch (e.type) {
    case Type::FingerDown:
    case Type::FingerMove:
    case Type::FingerUp:
      a.push_back(e.id);
      vec(e.position);
      break;
    case Type::MouseMove:
      vec(e.position);
      vec(e.delta);
      break;
    case Type::MouseButton:
      // Enums go out as their integers, so reordering one changes what existing recordings mean.
      a.push_back(static_cast<int>(e.button));
      a.push_back(e.down);
      vec(e.position);
      break;
    case Type::MouseWheel: vec(e.delta); break;
    case Type::Key:
      a.push_back(static_cast<int>(e.key));
      a.push_back(e.down);
      a.push_back(e.repeat);
      break;
    case Type::GamepadAxis:
      a.push_back(static_cast<int>(e.axis));
      a.push_back(number(e.value));
      break;
    case Type::GamepadButton:
      a.push_back(static_cast<int>(e.gamepadButton));
      a.push_back(e.down);
      break;
    case Type::GamepadConnected:
    case Type::Focus: a.push_back(e.down); break;
    case Type::Resize: vec(e.position); break;
  }
  return a;
}

// An enum value from the file, refused outside its range (the input state
// indexes tables with them).
template <class E>
E enumOf(const json& j) {
  const int v = j.get<int>();
  if (v < 0 || v >= static_cast<int>(E::Count)) throw std::runtime_error("value out of range");
  return static_cast<E>(v);
}

// Throws on an unknown name, a missing value (at() checks the index) or a wrong JSON type; surplus
// values at the end of the array are ignored.
InputEvent decode(const json& a) {
  InputEvent e;
  const std::string name = a.at(0).get<std::string>();
  bool known = false;
  for (const Kind& k : kKinds)
    if (name == k.name) {
      e.type = k.type;
      known = true;
    }
  if (!known) throw std::runtime_error("unknown input event \"" + name + "\"");
  size_t i = 1;
  auto next = [&]() -> const json& { return a.at(i++); };
  auto vec = [&] {
    // x gets its own statement because C++ does not fix the order in which constructor arguments
    // in parentheses are evaluated; two next() calls there could swap x and y.
    const float x = numberOf(next());
    return Vec2(x, numberOf(next()));
  };
  switch (e.type) {
    case Type::FingerDown:
    case Type::FingerMove:
    case Type::FingerUp:
      e.id = next().get<int64_t>();
      e.position = vec();
      break;
    case Type::MouseMove:
      e.position = vec();
      e.delta = vec();
      break;
    case Type::MouseButton:
      e.button = enumOf<ui::MouseButton>(next());
      e.down = next().get<bool>();
      e.position = vec();
      break;
    case Type::MouseWheel: e.delta = vec(); break;
    case Type::Key:
      e.key = enumOf<ui::Key>(next());
      e.down = next().get<bool>();
      e.repeat = next().get<bool>();
      break;
    case Type::GamepadAxis:
      e.axis = enumOf<ui::GamepadAxis>(next());
      e.value = numberOf(next());
      break;
    case Type::GamepadButton:
      e.gamepadButton = enumOf<ui::GamepadButton>(next());
      e.down = next().get<bool>();
      break;
    case Type::GamepadConnected:
    case Type::Focus: e.down = next().get<bool>(); break;
    case Type::Resize: e.position = vec(); break;
  }
  return e;
}

json headerJson(const Recording::Header& h) {
  // An object keyed by name: of two entries with the same key the later wins, and they read back
  // sorted by key, not in the order of h.store.
  json store = json::object();
  for (const store::StoreEntry& e : h.store) store[e.key] = e.value;
  return {{"grinhouse_recording", Recording::kFormat},
          {"build", h.build},
          {"seed", h.seed},
          {"fixedDelta", h.fixedDelta},
          {"timeScale", h.timeScale},
          {"scene", h.scene},
          {"sceneFile", h.sceneFile},
          {"objective", h.objective},
          {"light", h.light},
          {"pose", h.pose},
          {"touchUi", h.touchUi},
          {"noClown", h.noClown},
          {"screen", {h.width, h.height, h.dpi}},
          {"store", store},
          {"memoryMb", h.memoryMb},
          {"localTimeMs", h.localTimeMs},
          {"reachability", h.reachability}};
}

// A header without noClown still loads, with false; the fields read through at() must be present
// or it throws.
Recording::Header headerOf(const json& j) {
  // A missing key reads as 0, which is not kFormat (1), so other JSON objects stop here.
  if (j.value("grinhouse_recording", 0) != Recording::kFormat)
    throw std::runtime_error(
        fmt::format("not a recording of format {} (no \"grinhouse_recording\": {})",
                    Recording::kFormat, Recording::kFormat));
  Recording::Header h;
  h.build = j.at("build").get<std::string>();
  h.seed = j.at("seed").get<uint64_t>();
  h.fixedDelta = j.at("fixedDelta").get<double>();
  h.timeScale = j.at("timeScale").get<float>();
  h.scene = j.at("scene").get<int>();
  h.sceneFile = j.at("sceneFile").get<std::string>();
  h.objective = j.at("objective").get<int>();
  h.light = j.at("light").get<int>();
  h.pose = j.at("pose").get<std::string>();
  h.touchUi = j.at("touchUi").get<bool>();
  h.noClown = j.value("noClown", false);
  const json& screen = j.at("screen");
  h.width = screen.at(0).get<int>();
  h.height = screen.at(1).get<int>();
  h.dpi = screen.at(2).get<float>();
  for (const auto& [key, value] : j.at("store").items())
    h.store.push_back({key, value.get<int32_t>()});
  h.memoryMb = j.at("memoryMb").get<int64_t>();
  h.localTimeMs = j.at("localTimeMs").get<int64_t>();
  h.reachability = j.at("reachability").get<int>();
  // Written as a negation so that a NaN would fail too. 1.0 / 60 passes; 0 and 0.3 are refused.
  if (!(h.fixedDelta > 0 && h.fixedDelta <= 0.25) || h.width < 1 || h.height < 1)
    throw std::runtime_error("fixedDelta or screen out of range");
  return h;
}

}  // namespace

// A failed open leaves mFile null and the reason in mError, and later writes then do nothing.
// Opening with "w" empties a file already at that path.
RecordingWriter::RecordingWriter(const std::string& path, const Recording::Header& header) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    mError = fmt::format("cannot write {}", path);
    return;
  }
  mFile = f;
  line(headerJson(header).dump());
}

// Closes the file but adds no end line: unless end() was called before, readRecording refuses the
// recording.
RecordingWriter::~RecordingWriter() {
  if (mFile) std::fclose(static_cast<FILE*>(mFile));
}

void RecordingWriter::line(const std::string& text) {
  if (!mFile) return;
  auto* f = static_cast<FILE*>(mFile);
  std::fputs(text.c_str(), f);
  std::fputc('\n', f);
  // Line by line: a killed run keeps what it played.
  std::fflush(f);
}

// With a fixedDelta of 1.0 / 60, frame 12 with a delta of 0.02 and no other news gives
// {"dt":0.02,"f":12}; with a delta of exactly 1.0 / 60 it holds only "f" and no line is written.
void RecordingWriter::frame(const Recording::Frame& fr, double fixedDelta) {
  json j = {{"f", fr.index}};
  if (fr.delta && *fr.delta != fixedDelta) j["dt"] = *fr.delta;
  if (!fr.events.empty()) {
    json events = json::array();
    for (const InputEvent& e : fr.events) events.push_back(encode(e));
    j["e"] = std::move(events);
  }
  if (fr.focus) j["focus"] = *fr.focus;
  if (fr.reachability) j["net"] = *fr.reachability;
  if (j.size() > 1) line(j.dump());
}

// Only a "scene" or "hash" key tells a check from a frame when read back, so one of the two texts
// must be non-empty.
void RecordingWriter::check(const Recording::Check& c) {
  json j = {{"f", c.frame}};
  if (!c.scene.empty()) j["scene"] = c.scene;
  if (!c.stateHash.empty()) j["hash"] = c.stateHash;
  line(j.dump());
}

void RecordingWriter::end(uint64_t frames, const std::string& stateHash) {
  line(json{{"end", frames}, {"hash", stateHash}}.dump());
}

std::optional<Recording> readRecording(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = fmt::format("{}: cannot read the file", path);
    return std::nullopt;
  }
  Recording r;
  std::string text;
  int lineNo = 0;
  bool ended = false;
  try {
    while (std::getline(in, text)) {
      ++lineNo;
      if (text.empty()) continue;
      const json j = json::parse(text);
      // The order of these tests matters because keys overlap: the end line also has "hash", so
      // "end" is looked for before the checks, and a frame is whatever remains.
      if (lineNo == 1) {
        r.header = headerOf(j);
      } else if (j.contains("end")) {
        r.endFrame = j.at("end").get<uint64_t>();
        r.endHash = j.value("hash", "");
        ended = true;
      } else if (j.contains("scene") || j.contains("hash")) {
        r.checks.push_back({j.at("f").get<uint64_t>(), j.value("scene", ""), j.value("hash", "")});
      } else {
        Recording::Frame f;
        f.index = j.at("f").get<uint64_t>();
        if (j.contains("dt")) f.delta = j.at("dt").get<double>();
        if (j.contains("e"))
          for (const json& e : j.at("e")) f.events.push_back(decode(e));
        if (j.contains("focus")) f.focus = j.at("focus").get<bool>();
        if (j.contains("net")) f.reachability = j.at("net").get<int>();
        // Indices must rise strictly, so a repeated index is refused as well as a smaller one.
        if (!r.frames.empty() && f.index <= r.frames.back().index)
          throw std::runtime_error("frames out of order");
        r.frames.push_back(std::move(f));
      }
    }
  } catch (const std::exception& e) {
    // The JSON library's exceptions derive from std::exception, so syntax errors, missing keys and
    // wrong types end here too.
    error = fmt::format("{}:{}: not a recording line: {}", path, lineNo, e.what());
    return std::nullopt;
  }
  if (lineNo == 0 || !ended) {
    error = fmt::format("{}: {}", path,
                        lineNo == 0 ? "empty" : "no end line (the recorded run did not finish)");
    return std::nullopt;
  }
  return r;
}

}  // namespace engine
