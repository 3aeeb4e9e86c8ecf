// The TOML reader of sound descriptions: every key is checked against the
// keys it may be, every number for type, finiteness and range. The first
// problem ends the read with "file: key.path: expected ..., got ...", in the
// data files' error list (data_file.hpp) and under their nesting limit.
#include "engine/audio/synth/sound_description.hpp"

#include <cmath>
#include <set>

#include <fmt/format.h>

#include <toml++/toml.h>

#include "engine/core/data_file.hpp"
#include "engine/core/nesting.hpp"

namespace engine::audio::synth {

namespace {

// Must agree with the names vowelFormants() knows, since that returns null for others.
const char* const kVowels[] = {"a", "e", "i", "o", "u"};

// The "got ..." half of a message. Each dereference relies on the type just switched on. Strings
// are quoted so that "5" can be told from 5.
std::string describe(const toml::node& n) {
  switch (n.type()) {
    case toml::node_type::string: return fmt::format("\"{}\"", *n.value<std::string>());
    case toml::node_type::integer: return std::to_string(*n.value<int64_t>());
    case toml::node_type::floating_point: return fmt::format("{}", *n.value<double>());
    case toml::node_type::boolean: return *n.value<bool>() ? "true" : "false";
    case toml::node_type::array: return "a list";
    case toml::node_type::table: return "a table";
    default: return "a date or time";
  }
}

// The data files' error list (data_file.hpp), keys as TOML writes them
// ("layer[0].filter.freq"). The first refusal is the one kept: the reader
// stops there.
struct Errors {
  std::string file;
  // Shared by the tables of one read, nested ones included, so a failure anywhere is seen
  // everywhere. The list must be ok() when a read begins: an older error in it would count as a
  // failure of this one.
  data::Errors& list;
  bool failed() const { return !list.ok(); }
  // Returns false in every case, so that a reader can write "return e.fail(...)". Later calls add
  // nothing, which lets readers carry on after a problem without burying the first message.
  bool fail(const std::string& path, const std::string& what) {
    if (list.ok()) list.add(file, path, what);
    return false;
  }
};

// Reads the keys of one table; finish() refuses the keys nobody asked for.
class Table {
 public:
  // Keeps references to the table and the error list, so both must outlive this object; the path
  // is its own copy.
  Table(const toml::table& t, std::string path, Errors& e)
      : mTable(t), mPath(std::move(path)), mE(e) {}

  // The root table has an empty path, so its keys stand alone ("length"), while a nested one gives
  // "layer[0].gain".
  std::string at(std::string_view key) const {
    return mPath.empty() ? std::string(key) : mPath + "." + std::string(key);
  }
  // Notes the key as known even when it is absent. Asking for a key is thus what permits it in the
  // file, and a new key needs no other registration.
  const toml::node* get(std::string_view key) {
    mKnown.insert(std::string(key));
    return mTable.get(key);
  }
  bool has(std::string_view key) {
    mKnown.insert(std::string(key));
    return mTable.contains(key);
  }

  // An absent key leaves `out` alone, so the caller's default stands, and counts as success unless
  // something failed earlier. Callers often ignore the result: the failure stays in mE and
  // finish() reports it. Test has() first where absence matters.
  bool number(std::string_view key, float& out, double lo, double hi) {
    const toml::node* n = get(key);
    if (!n) return !mE.failed();
    return readNumber(*n, at(key), out, lo, hi);
  }
  bool readNumber(const toml::node& n, const std::string& path, float& out, double lo, double hi) {
    double v;
    // Whole numbers are accepted too, so 2 and 2.0 both do for a length; value_exact makes no
    // other conversions, so "2" and true are refused.
    if (auto i = n.value_exact<int64_t>()) {
      v = static_cast<double>(*i);
    } else if (auto d = n.value_exact<double>()) {
      v = *d;
    } else {
      return mE.fail(path, "expected a number, got " + describe(n));
    }
    // TOML can write inf and nan. NaN would pass both range comparisons below, as each is false
    // for it, so it has to be caught first.
    if (!std::isfinite(v)) return mE.fail(path, "expected a finite number, got " + describe(n));
    if (v < lo || v > hi)
      return mE.fail(path,
                     fmt::format("expected a number from {} to {}, got {}", lo, hi, describe(n)));
    out = static_cast<float>(v);
    return true;
  }
  // Stricter than number(): 2.0 is refused. The range must itself fit an int, as the cast below
  // relies on it.
  bool integer(std::string_view key, int& out, int64_t lo, int64_t hi) {
    const toml::node* n = get(key);
    if (!n) return !mE.failed();
    auto i = n->value_exact<int64_t>();
    if (!i) return mE.fail(at(key), "expected an integer, got " + describe(*n));
    if (*i < lo || *i > hi)
      return mE.fail(at(key), fmt::format("expected an integer from {} to {}, got {}", lo, hi, *i));
    out = static_cast<int>(*i);
    return true;
  }
  // Goes through integer(), so the file can give 0 to 2147483647, not the full unsigned range.
  bool unsignedInt(std::string_view key, uint32_t& out) {
    int v = static_cast<int>(out & 0x7fffffff);
    if (!integer(key, v, 0, 0x7fffffff)) return false;
    out = static_cast<uint32_t>(v);
    return true;
  }
  bool boolean(std::string_view key, bool& out) {
    const toml::node* n = get(key);
    if (!n) return !mE.failed();
    auto b = n->value_exact<bool>();
    if (!b) return mE.fail(at(key), "expected true or false, got " + describe(*n));
    out = *b;
    return true;
  }
  bool string(std::string_view key, std::string& out, size_t maxLen = 200) {
    const toml::node* n = get(key);
    if (!n) return !mE.failed();
    auto s = n->value_exact<std::string>();
    if (!s) return mE.fail(at(key), "expected a string, got " + describe(*n));
    if (s->size() > maxLen)
      return mE.fail(at(key), fmt::format("expected at most {} characters", maxLen));
    out = *s;
    return true;
  }
  // Null means either absent or of the wrong type; only the second leaves an error in mE. Callers
  // may treat both as "nothing to read", provided finish() follows. The pointer leads into the
  // parsed tree and owns nothing.
  const toml::table* table(std::string_view key) {
    const toml::node* n = get(key);
    if (!n) return nullptr;
    if (!n->is_table()) {
      mE.fail(at(key), "expected a table, got " + describe(*n));
      return nullptr;
    }
    return n->as_table();
  }
  // Null as in table(), and also for a list that is too long. An empty list is returned as it is,
  // so a caller that needs entries must check for them.
  const toml::array* array(std::string_view key, size_t maxItems) {
    const toml::node* n = get(key);
    if (!n) return nullptr;
    if (!n->is_array()) {
      mE.fail(at(key), "expected a list, got " + describe(*n));
      return nullptr;
    }
    if (n->as_array()->size() > maxItems) {
      mE.fail(at(key), fmt::format("expected at most {} entries", maxItems));
      return nullptr;
    }
    return n->as_array();
  }

  // Call it last, once every permitted key has been asked for, or a valid key would be refused as
  // unknown. It also gathers the failures of earlier reads whose results were ignored.
  bool finish() {
    if (mE.failed()) return false;
    for (auto&& [k, v] : mTable) {
      if (mKnown.count(std::string(k.str()))) continue;
      std::string expected;
      for (const auto& name : mKnown) expected += (expected.empty() ? "" : ", ") + name;
      return mE.fail(at(k.str()), "unknown key (expected one of: " + expected + ")");
    }
    return true;
  }

 private:
  const toml::table& mTable;
  std::string mPath;
  Errors& mE;
  // A set, so that a key asked for twice, by has() and then number(), is listed once in the
  // message, and in alphabetical order.
  std::set<std::string> mKnown;
};

// [[t, v], ...] with t >= 0 ascending. Values may be note names when `notes`.
bool readCurve(Table& parent, const toml::array& a, const std::string& path, Curve& out, double lo,
               double hi, bool notes, Errors& e) {
  // Below the least time allowed, so the first point passes. Equal times pass as well, which makes
  // a jump possible: [1, 1] followed by [1, 0] drops at one second.
  float last = -1;
  for (size_t i = 0; i < a.size(); ++i) {
    const std::string at = fmt::format("{}[{}]", path, i);
    const toml::array* p = a[i].as_array();
    if (!p || p->size() != 2)
      return e.fail(at, "expected a [time, value] pair, got " + describe(a[i]));
    float t, v;
    if (!parent.readNumber((*p)[0], at + "[0]", t, 0, kMaxSoundSeconds)) return false;
    if (t < last) return e.fail(at, "expected times in increasing order");
    last = t;
    // With `notes` off a string falls through to readNumber(), which refuses it as not a number.
    if (notes && (*p)[1].is_string()) {
      if (!noteFrequency(*(*p)[1].value<std::string>(), v))
        return e.fail(at + "[1]",
                      "expected a note name such as \"A4\" or \"C#5\", got " + describe((*p)[1]));
    } else if (!parent.readNumber((*p)[1], at + "[1]", v, lo, hi)) {
      return false;
    }
    out.points.emplace_back(t, v);
  }
  return true;
}

// A number, or a curve of [time, value] pairs.
bool readValueOrCurve(Table& t, std::string_view key, float& value, Curve& curve, double lo,
                      double hi, bool notes, Errors& e) {
  const toml::node* n = t.get(key);
  if (!n) return !e.failed();
  if (const toml::array* a = n->as_array()) {
    if (a->empty() || a->size() > 256)
      return e.fail(t.at(key), "expected 1 to 256 [time, value] pairs");
    return readCurve(t, *a, t.at(key), curve, lo, hi, notes, e);
  }
  return t.readNumber(*n, t.at(key), value, lo, hi);
}

bool readFilter(const toml::table& tt, const std::string& path, Filter& f, Errors& e) {
  Table t(tt, path, e);
  std::string type = "lowpass";
  // If this fails, `type` keeps its default and the branches below pass quietly; the recorded
  // error makes finish() return false.
  t.string("type", type);
  if (type == "lowpass")
    f.type = FilterType::Lowpass;
  else if (type == "highpass")
    f.type = FilterType::Highpass;
  else if (type == "bandpass")
    f.type = FilterType::Bandpass;
  else if (type == "notch")
    f.type = FilterType::Notch;
  else if (type == "peak")
    f.type = FilterType::Peak;
  else if (!e.failed())
    return e.fail(t.at("type"),
                  "expected lowpass, highpass, bandpass, notch or peak, got \"" + type + "\"");
  // number() takes a missing key for success, so the one key a filter must have is tested here.
  if (!t.has("freq") && !e.failed()) return e.fail(t.at("freq"), "a filter needs its frequency");
  t.number("freq", f.freq, 10, 22000);
  t.number("to", f.to, 10, 22000);
  t.number("q", f.q, 0.1, 50);
  t.number("gain_db", f.gainDb, -40, 40);
  return t.finish();
}

// Pitch: freq, a note, or a curve of either; and what wobbles it.
bool readPitch(Table& t, Layer& l, Errors& e) {
  // Read before freq, so that freq wins when a layer gives both.
  if (t.has("note")) {
    std::string note;
    if (t.string("note", note) && !noteFrequency(note, l.freq))
      return e.fail(t.at("note"),
                    "expected a note name such as \"A4\" or \"C#5\", got \"" + note + "\"");
  }
  t.number("freq", l.freq, 0.01, 20000);
  if (const toml::array* a = t.array("pitch", 256)) {
    if (!readCurve(t, *a, t.at("pitch"), l.pitch, 1, 20000, true, e)) return false;
  }
  if (const toml::table* v = t.table("vibrato")) {
    // Each nested table has its own set of known keys, so it needs its own finish(); the layer's
    // finish() checks only the name "vibrato".
    Table vt(*v, t.at("vibrato"), e);
    vt.number("rate", l.vibratoRate, 0, 50);
    vt.number("depth", l.vibratoDepth, 0, 24);
    if (!vt.finish()) return false;
  }
  if (const toml::table* v = t.table("drift")) {
    Table vt(*v, t.at("drift"), e);
    vt.number("rate", l.driftRate, 0, 50);
    vt.number("depth", l.driftDepth, 0, 24);
    if (!vt.finish()) return false;
  }
  t.number("detune", l.detuneCents, -2400, 2400);
  if (const toml::table* u = t.table("unison")) {
    Table ut(*u, t.at("unison"), e);
    ut.integer("voices", l.unison, 1, 16);
    ut.number("spread", l.unisonCents, 0, 200);
    if (!ut.finish()) return false;
  }
  t.number("width", l.width, 0.01, 0.99);
  t.number("jitter", l.jitter, 0, 0.5);
  t.number("shimmer", l.shimmer, 0, 1);
  t.number("breath", l.breath, 0, 1);
  float rate = 0;
  if (!readValueOrCurve(t, "rate", rate, l.rate, 0.1, 5000, false, e)) return false;
  // A plain number becomes a curve of one point, so later code need look only at l.rate: 8 gives
  // {{0, 8}}, and Curve::at() returns 8 at any time. When a curve was given `rate` is still 0 and
  // the curve is kept, since the least number allowed is 0.1.
  if (rate > 0) l.rate.points = {{0.0f, rate}};
  t.number("rate_jitter", l.rateJitter, 0, 1);
  t.number("grain", l.grain, 0, 1);
  return true;
}

// Vowels, resonators and modes.
bool readVoice(Table& t, Layer& l, Errors& e) {
  if (const toml::node* v = t.get("vowels")) {
    const std::string at = t.at("vowels");
    // Refuses unknown names with their place in the file, so that each name stored in l.vowels is
    // one vowelFormants() has a table for.
    auto checkVowel = [&](const std::string& name, const std::string& where) {
      for (const char* k : kVowels)
        if (name == k) return true;
      return e.fail(where, "expected a vowel a, e, i, o or u, got \"" + name + "\"");
    };
    // A single vowel is stored as a list of one, starting at time 0, so both spellings end in the
    // same form.
    if (auto s = v->value_exact<std::string>()) {
      if (!checkVowel(*s, at)) return false;
      l.vowels.emplace_back(0.0f, *s);
    } else if (const toml::array* a = v->as_array(); a && !a->empty() && a->size() <= 256) {
      float last = -1;
      for (size_t i = 0; i < a->size(); ++i) {
        const std::string ai = fmt::format("{}[{}]", at, i);
        const toml::array* p = (*a)[i].as_array();
        // The string test here is what makes the dereference of the name further down valid.
        if (!p || p->size() != 2 || !(*p)[1].is_string())
          return e.fail(ai, "expected a [time, \"vowel\"] pair, got " + describe((*a)[i]));
        float time;
        if (!t.readNumber((*p)[0], ai + "[0]", time, 0, kMaxSoundSeconds)) return false;
        if (time < last) return e.fail(ai, "expected times in increasing order");
        last = time;
        const std::string name = *(*p)[1].value<std::string>();
        if (!checkVowel(name, ai + "[1]")) return false;
        l.vowels.emplace_back(time, name);
      }
    } else {
      return e.fail(at,
                    "expected a vowel or 1 to 256 [time, \"vowel\"] pairs, got " + describe(*v));
    }
  }
  t.number("formant_shift", l.formantShift, 0.5, 2);
  if (const toml::array* a = t.array("resonators", 16)) {
    for (size_t i = 0; i < a->size(); ++i) {
      const std::string ai = fmt::format("{}[{}]", t.at("resonators"), i);
      const toml::array* p = (*a)[i].as_array();
      if (!p || p->size() != 3)
        return e.fail(ai, "expected [freq, bandwidth, gain_db], got " + describe((*a)[i]));
      // Stored only after all three numbers have passed. || stops at the first refusal, so the
      // message names the first bad entry.
      Resonance r{};
      if (!t.readNumber((*p)[0], ai + "[0]", r.freq, 20, 20000) ||
          !t.readNumber((*p)[1], ai + "[1]", r.bandwidth, 1, 10000) ||
          !t.readNumber((*p)[2], ai + "[2]", r.gainDb, -60, 24))
        return false;
      l.resonators.push_back(r);
    }
  }
  // The first number may be a ratio or a frequency, hence the wide range. readLayer() sets the
  // freq of a modal layer without freq or pitch to 1, and a ratio times 1 is the number itself:
  // 440 then means 440 Hz.
  if (const toml::array* a = t.array("modes", 64)) {
    for (size_t i = 0; i < a->size(); ++i) {
      const std::string ai = fmt::format("{}[{}]", t.at("modes"), i);
      const toml::array* p = (*a)[i].as_array();
      if (!p || p->size() != 3)
        return e.fail(ai, "expected [freq or ratio, decay, gain], got " + describe((*a)[i]));
      Mode m{};
      if (!t.readNumber((*p)[0], ai + "[0]", m.ratio, 0.001, 20000) ||
          !t.readNumber((*p)[1], ai + "[1]", m.decay, 0.001, 30) ||
          !t.readNumber((*p)[2], ai + "[2]", m.gain, 0, 4))
        return false;
      l.modes.push_back(m);
    }
  }
  return true;
}

// Filters, envelope, tremolo, drive and repeats.
bool readShaping(Table& t, const std::string& path, Layer& l, Errors& e) {
  // The conflict lies between two keys, so the message names the layer and not either key. Both
  // has() calls run before any reading, and one filter or a list ends up in the same l.filters.
  if (t.has("filter") && t.has("filters")) return e.fail(path, "give filter or filters, not both");
  if (const toml::table* f = t.table("filter")) {
    if (!readFilter(*f, t.at("filter"), l.filters.emplace_back(), e)) return false;
  }
  if (const toml::array* a = t.array("filters", 8)) {
    for (size_t i = 0; i < a->size(); ++i) {
      const std::string ai = fmt::format("{}[{}]", t.at("filters"), i);
      // Must come before as_table() is dereferenced, which gives null for anything but a table.
      if (!(*a)[i].is_table())
        return e.fail(ai, "expected a filter table, got " + describe((*a)[i]));
      if (!readFilter(*(*a)[i].as_table(), ai, l.filters.emplace_back(), e)) return false;
    }
  }
  if (t.has("envelope") && t.has("env")) return e.fail(path, "give envelope or env, not both");
  if (const toml::table* v = t.table("envelope")) {
    Table et(*v, t.at("envelope"), e);
    Envelope& en = l.envelope;
    // The table's presence alone selects this envelope, even if it is empty. The short attack and
    // release are set before the keys are read, so that values from the file, 0 included, replace
    // them.
    en.adsr = true;
    en.attack = 0.002f;
    en.release = 0.005f;
    et.number("attack", en.attack, 0, 60);
    et.number("hold", en.hold, 0, 60);
    et.number("decay", en.decay, 0, 60);
    et.number("sustain", en.sustain, 0, 1);
    et.number("release", en.release, 0, 60);
    if (!et.finish()) return false;
  }
  if (const toml::array* a = t.array("env", 256)) {
    // array() lets short lists through, so the lower limit is tested here; an envelope of one
    // point would be a constant level.
    if (a->size() < 2) return e.fail(t.at("env"), "expected at least two [time, level] points");
    if (!readCurve(t, *a, t.at("env"), l.envelope.points, 0, 4, false, e)) return false;
  }
  if (const toml::table* v = t.table("tremolo")) {
    Table vt(*v, t.at("tremolo"), e);
    vt.number("rate", l.tremoloRate, 0, 100);
    vt.number("depth", l.tremoloDepth, 0, 1);
    if (!vt.finish()) return false;
  }
  t.number("drive", l.drive, 0, 50);
  if (const toml::table* v = t.table("repeat")) {
    Table rt(*v, t.at("repeat"), e);
    Repeat& r = l.repeat;
    // At most 512 here, but readLayer() also limits the count multiplied by the number of notes.
    rt.integer("count", r.count, 1, 512);
    rt.number("every", r.every, 0, 60);
    rt.number("every_scale", r.everyScale, 0.1, 10);
    rt.number("jitter", r.jitter, 0, 10);
    rt.number("pitch_step", r.pitchStep, -24, 24);
    rt.number("pitch_jitter", r.pitchJitter, 0, 24);
    rt.number("gain_step", r.gainStep, -60, 12);
    rt.number("gain_jitter", r.gainJitter, 0, 24);
    if (!rt.finish()) return false;
  }
  return true;
}

// A layer played as notes: [beat, note, beats(, velocity)].
bool readNotes(Table& t, Layer& l, Errors& e) {
  // One note is at least one instance, so a longer list could not pass the limit in readLayer()
  // anyway. Unlike the times of a curve, beats need not ascend.
  if (const toml::array* a = t.array("notes", static_cast<size_t>(kMaxInstances))) {
    for (size_t i = 0; i < a->size(); ++i) {
      const std::string ai = fmt::format("{}[{}]", t.at("notes"), i);
      const toml::array* p = (*a)[i].as_array();
      if (!p || p->size() < 3 || p->size() > 4)
        return e.fail(
            ai, "expected [beat, \"note\", beats] or [beat, \"note\", beats, velocity], got " +
                    describe((*a)[i]));
      Note n;
      if (!t.readNumber((*p)[0], ai + "[0]", n.beat, 0, 100000)) return false;
      if ((*p)[1].is_string()) {
        if (!noteFrequency(*(*p)[1].value<std::string>(), n.freq))
          return e.fail(ai + "[1]",
                        "expected a note name such as \"A4\", got " + describe((*p)[1]));
      } else if (!t.readNumber((*p)[1], ai + "[1]", n.freq, 1, 20000)) {
        return false;
      }
      if (!t.readNumber((*p)[2], ai + "[2]", n.beats, 0.001, 10000)) return false;
      // With three entries the velocity keeps the default of Note.
      if (p->size() == 4 && !t.readNumber((*p)[3], ai + "[3]", n.velocity, 0, 2)) return false;
      l.notes.push_back(n);
    }
  }
  return true;
}

// Reads one layer in two stages. The helpers share the Table `t`, so finish() can come only after
// all of them have asked for their keys; rules that join several keys are checked after that, on
// complete values. `sound` must already have its length, which bounds the start.
bool readLayer(const toml::table& tt, const std::string& path, const SoundDescription& sound,
               Layer& l, Errors& e) {
  Table t(tt, path, e);
  std::string wave = "sine";
  t.string("wave", wave);
  static const std::pair<const char*, Wave> kWaves[] = {
      {"sine", Wave::Sine},       {"triangle", Wave::Triangle}, {"saw", Wave::Saw},
      {"square", Wave::Square},   {"pulse", Wave::Pulse},       {"noise", Wave::Noise},
      {"glottal", Wave::Glottal}, {"impulses", Wave::Impulses}, {"modal", Wave::Modal}};
  bool found = false;
  for (auto& [name, w] : kWaves)
    if (wave == name) l.wave = w, found = true;
  if (!found && !e.failed())
    return e.fail(
        t.at("wave"),
        "expected sine, triangle, saw, square, pulse, noise, glottal, impulses or modal, got \"" +
            wave + "\"");
  std::string noise = "white";
  // Checked for every wave, so a misspelt colour is refused even in a sine layer.
  t.string("noise", noise);
  if (noise == "white")
    l.noise = NoiseColour::White;
  else if (noise == "pink")
    l.noise = NoiseColour::Pink;
  else if (noise == "brown")
    l.noise = NoiseColour::Brown;
  else if (!e.failed())
    return e.fail(t.at("noise"), "expected white, pink or brown, got \"" + noise + "\"");

  t.number("start", l.start, 0, kMaxSoundSeconds);
  // The end itself is outside: in a sound of 2 s a start of 2 is refused and 1.99 is accepted.
  if (l.start >= sound.length && !e.failed())
    return e.fail(t.at("start"),
                  fmt::format("expected a time inside the sound's {} s", sound.length));
  t.number("duration", l.duration, 0.0005, kMaxSoundSeconds);
  if (t.has("gain") && t.has("gain_db")) return e.fail(path, "give gain or gain_db, not both");
  t.number("gain", l.gain, 0, 16);
  float gainDb = 0;
  // number() also returns true for an absent key; without has() a layer giving only gain would
  // have it overwritten by 10^0 = 1. As an amplitude, -6 dB becomes about 0.5.
  if (t.has("gain_db") && t.number("gain_db", gainDb, -80, 24))
    l.gain = std::pow(10.0f, gainDb / 20);
  t.number("pan", l.pan, -1, 1);
  t.unsignedInt("seed", l.seed);

  if (!readPitch(t, l, e) || !readVoice(t, l, e) || !readShaping(t, path, l, e) ||
      !readNotes(t, l, e))
    return false;
  if (!t.finish()) return false;

  // A layer without notes still sounds once per repeat, hence the 1: no notes and 8 repeats make 8
  // instances, 100 notes and 8 repeats make 800.
  const size_t instances =
      std::max<size_t>(1, l.notes.size()) * static_cast<size_t>(l.repeat.count);
  if (instances > static_cast<size_t>(kMaxInstances))
    return e.fail(path, fmt::format("{} notes x {} repeats is more than {} sounds in one layer",
                                    l.notes.size(), l.repeat.count, kMaxInstances));
  const bool pitched = l.wave == Wave::Sine || l.wave == Wave::Triangle || l.wave == Wave::Saw ||
                       l.wave == Wave::Square || l.wave == Wave::Pulse || l.wave == Wave::Glottal;
  // Any one source of pitch will do. Noise, impulses and modal layers are not in the list, as they
  // can sound without one.
  if (pitched && l.freq <= 0 && l.pitch.empty() && l.notes.empty())
    return e.fail(path, "wave \"" + wave + "\" needs freq, note, pitch or notes");
  // This covers constant rates too, since readPitch() has turned them into a curve.
  if (l.wave == Wave::Impulses && l.rate.empty())
    return e.fail(path, "wave \"impulses\" needs a rate");
  if (l.wave == Wave::Modal && l.modes.empty()) return e.fail(path, "wave \"modal\" needs modes");
  if (l.freq <= 0 && l.pitch.empty()) l.freq = l.wave == Wave::Modal ? 1.0f : 0.0f;
  return true;
}

}  // namespace

// Holds the first value before the first point and the last value after the last, so a curve of
// one point is a constant. An empty curve gives 0, so callers who need to tell "none" from 0 must
// ask empty(). Points must be in time order, as readCurve() ensures.
float Curve::at(float t, bool exponential) const {
  if (points.empty()) return 0;
  if (t <= points.front().first) return points.front().second;
  if (t >= points.back().first) return points.back().second;
  for (size_t i = 1; i < points.size(); ++i) {
    const auto& [t1, v1] = points[i];
    // Finds the first point at or after t. Where two points share a time, t takes the earlier
    // one's value and anything later skips both: with (0, 1), (1, 1), (1, 0), (2, 0) the value is
    // 1 at t = 1 and 0 just after.
    if (t > t1) continue;
    const auto& [t0, v0] = points[i - 1];
    const float f = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0f;
    // Equal ratios in equal times, which suits pitch: halfway from 100 to 400 is 200, where the
    // straight line gives 250. Zero or negative values have no such ratio and fall back to the
    // line.
    if (exponential && v0 > 0 && v1 > 0) return v0 * std::pow(v1 / v0, f);
    return v0 + (v1 - v0) * f;
  }
  return points.back().second;
}

// Takes a capital letter A to G, an optional # or b, an optional minus and exactly one octave
// digit; "a4" and "A10" are refused. `hz` is written only on success.
bool noteFrequency(std::string_view name, float& hz) {
  static const int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() < 2 || name.size() > 4) return false;
  const char letter = name[0];
  if (letter < 'A' || letter > 'G') return false;
  int semi = kSemis[letter - 'A'];
  size_t i = 1;
  // The semitone may leave 0 to 11 here, and the sum below carries it into the next octave: "Cb4"
  // gives 5 * 12 - 1 = 59, the same as "B3".
  if (name[i] == '#')
    ++semi, ++i;
  else if (name[i] == 'b')
    --semi, ++i;
  if (i >= name.size()) return false;
  int octave = 0;
  bool negative = false;
  if (name[i] == '-') negative = true, ++i;
  // The length test has to come first: for "A-" the index is already at the end, and name[i] must
  // not be read.
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return false;
  octave = (name[i] - '0') * (negative ? -1 : 1);
  // "A4" gives (4 + 1) * 12 + 9 = 69 and so exactly 440 Hz; "C#5" gives 73, about 554.4 Hz.
  const int midi = (octave + 1) * 12 + semi;
  hz = 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
  return true;
}

// Builds the description in a local `d` and moves it to `out` only when everything has passed, so
// a refused text leaves `out` as it was.
bool parseSoundDescription(std::string_view text, std::string_view file, SoundDescription& out,
                           data::Errors& errors) {
  Errors e{std::string(file), errors};
  toml::table root;
  // Works on the raw text, so that text nested too deeply never reaches toml::parse. No keys exist
  // yet at this point or in the catch below, so both errors give a line instead of a key path.
  if (Nesting n = tomlNesting(text); n.tooDeep()) {
    errors.add(
        e.file, fmt::format("line {}", n.tooDeepAt),
        fmt::format("nested deeper than {} levels of tables, keys and lists", kMaxDataNesting));
    return false;
  }
  try {
    root = toml::parse(text, std::string_view(file));
  } catch (const toml::parse_error& err) {
    errors.add(
        e.file,
        fmt::format("line {}, column {}", err.source().begin.line, err.source().begin.column),
        fmt::format("not valid TOML: {}", err.description()));
    return false;
  }
  SoundDescription d;
  Table t(root, "", e);
  t.string("caption", d.caption);
  if (!t.has("length") && !e.failed()) e.fail("length", "every sound needs its length in seconds");
  // Has to be read before crossfade and the layers, which are measured against it: a sound of 3 s
  // allows a crossfade of up to 1.5 s and starts below 3.
  t.number("length", d.length, 0.001, kMaxSoundSeconds);
  t.integer("sample_rate", d.sampleRate, 8000, 96000);
  t.boolean("stereo", d.stereo);
  t.boolean("loop", d.loop);
  t.number("crossfade", d.crossfade, 0, d.length / 2);
  t.integer("takes", d.takes, 1, kMaxTakes);
  t.unsignedInt("seed", d.seed);
  t.number("peak_db", d.peakDb, -60, 0);
  t.number("tempo", d.tempo, 20, 400);
  if (const toml::table* r = t.table("reverb")) {
    Table rt(*r, "reverb", e);
    // Writing [reverb] is enough to turn it on; keys left out keep their defaults.
    d.reverb.on = true;
    rt.number("room", d.reverb.room, 0, 1);
    rt.number("damping", d.reverb.damping, 0, 1);
    rt.number("mix", d.reverb.mix, 0, 1);
    rt.number("predelay", d.reverb.predelay, 0, 0.5);
    // The result can be dropped because the failure is in the shared error list, which is tested
    // before `out` is written.
    rt.finish();
  }
  if (const toml::node* n = t.get("layer")) {
    const toml::array* a = n->as_array();
    // Requires every entry to be a table, which the dereference of as_table() in the loop depends
    // on.
    if (!a || !a->is_array_of_tables())
      e.fail("layer", "expected [[layer]] tables, got " + describe(*n));
    else if (a->size() > static_cast<size_t>(kMaxLayers))
      e.fail("layer", fmt::format("expected at most {} layers", kMaxLayers));
    else
      for (size_t i = 0; i < a->size() && !e.failed(); ++i)
        readLayer(*(*a)[i].as_table(), fmt::format("layer[{}]", i), d, d.layers.emplace_back(), e);
  }
  // Comes after the layers, so a problem inside a layer is reported ahead of an unknown key at the
  // top level.
  t.finish();
  if (!e.failed() && d.layers.empty()) e.fail("layer", "a sound needs at least one [[layer]]");
  if (e.failed()) return false;
  out = std::move(d);
  return true;
}

// The same read for callers who want plain text. It starts with an empty list of its own, and
// `error` is left untouched on success.
bool parseSoundDescription(std::string_view text, std::string_view file, SoundDescription& out,
                           std::string& error) {
  data::Errors errors;
  if (parseSoundDescription(text, file, out, errors)) return true;
  error = errors.text();
  return false;
}

}  // namespace engine::audio::synth
