/*
 * Turns the JSON text of a state machine into an AnimatorController whose names are already
 * resolved to indices. parseController runs a ControllerReader over the parsed document; it reads
 * the parameters, then the layers with their states and transitions, and last compiles the
 * animated properties into one channel list. That order matters: conditions and speed parameters
 * look up names in the parameters read before them, and transitions look up states of the layer
 * being built. The first refusal ends the read, so a caller gets either a whole controller or an
 * error text.
 */
#include "engine/anim/controller.hpp"

#include <fmt/format.h>

#include "engine/anim/clip_reader.hpp"
#include "engine/core/data_file.hpp"

namespace engine::anim {

// Gives the same words readParameters accepts for "type", so a message names a type the way the
// file writes it.
std::string_view paramTypeName(ParamType t) {
  switch (t) {
    case ParamType::Bool: return "bool";
    case ParamType::Float: return "float";
    case ParamType::Int: return "int";
    case ParamType::Trigger: return "trigger";
  }
  return "?";
}

// Linear search for the index that transitions store. The reader also calls it on a half-filled
// layer to refuse a repeated name before adding the state, which keeps names unique within a
// layer.
int Layer::findState(std::string_view n) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

// Conditions and speed parameters store this index, so reordering the parameters after a read
// would make them point at the wrong ones.
int AnimatorController::findParameter(std::string_view n) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == n) return static_cast<int>(i);
  return -1;
}

// During a read this sees only the layers finished so far, because readLayer appends its layer as
// the last step.
int AnimatorController::findLayer(std::string_view n) const {
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == n) return static_cast<int>(i);
  return -1;
}

namespace {

using data::Node;
using data::Reader;
using Member = data::Reader::Member;

// Fills one controller from one document. It keeps only references, so the library, controller and
// reader must outlive it. Its methods rely on a refusal leaving the read at once: after a failed
// lookup the code would go on to use the index or pointer unguarded.
class ControllerReader {
 public:
  ControllerReader(AssetLibrary& assets, AnimatorController& c, Reader& r)
      : mAssets(assets), mC(c), r(r) {}

  // Members are fetched by key, so "layers" may stand before "parameters" in the file; what counts
  // is the order of the calls here.
  void read(const Node& root) {
    r.onlyKeys(root, {"parameters", "layers"});
    if (Member params{r, root, "parameters", Reader::kOptional}) readParameters(*params);
    Member layers(r, root, "layers");
    r.expectList(*layers);
    if (layers->size() == 0) r.fail("a controller needs at least one layer");
    for (size_t i = 0; i < layers->size(); ++i) {
      Reader::Seg s(r, i);
      readLayer((*layers)[i], i);
    }
    // Runs last because the channel list is shared by the states of all layers.
    compileChannels();
  }

 private:
  void readParameters(const Node& list) {
    r.expectList(list);
    for (size_t i = 0; i < list.size(); ++i) {
      Reader::Seg s(r, i);
      const Node p = list[i];
      r.onlyKeys(p, {"name", "type", "default"});
      Parameter param;
      {
        Member name(r, p, "name");
        param.name = r.nonEmptyString(*name);
        // Tested before the parameter is appended, so it cannot match itself.
        if (mC.findParameter(param.name) >= 0)
          r.fail(fmt::format("parameter \"{}\" is declared twice", param.name));
      }
      {
        Member type(r, p, "type");
        const std::string t = r.string(*type);
        if (t == "bool")
          param.type = ParamType::Bool;
        else if (t == "float")
          param.type = ParamType::Float;
        else if (t == "int")
          param.type = ParamType::Int;
        else if (t == "trigger")
          param.type = ParamType::Trigger;
        else
          r.failExpected("\"bool\", \"float\", \"int\" or \"trigger\"", *type);
      }
      if (Member d{r, p, "default", Reader::kOptional}) {
        // The type read above decides how the default is read. The result is held as a double
        // whatever the type: true becomes 1, an int 3 becomes 3.0, and without a default the value
        // stays 0.
        switch (param.type) {
          case ParamType::Bool: param.initial = r.boolean(*d) ? 1 : 0; break;
          case ParamType::Float: param.initial = r.number(*d); break;
          case ParamType::Int:
            if (!d->isInteger()) r.failExpected("an integer", *d);
            param.initial = static_cast<double>(d->asInteger());
            break;
          case ParamType::Trigger: r.fail("a trigger starts unset; it has no default");
        }
      }
      mC.parameters.push_back(std::move(param));
    }
  }

  // At the current path: the parameter the member names.
  int parameterRef(const Node& n) {
    // An unknown name is refused here, so callers may index mC.parameters with the result without
    // testing for -1.
    const std::string name = r.nonEmptyString(n);
    const int p = mC.findParameter(name);
    if (p < 0) r.fail(fmt::format("no parameter \"{}\"", name));
    return p;
  }

  // Searches the given layer only, so a transition cannot lead into another layer. All of the
  // layer's state names must be in place before this is called.
  int stateRef(const Node& n, const Layer& layer) {
    const std::string name = r.nonEmptyString(n);
    const int s = layer.findState(name);
    if (s < 0) r.fail(fmt::format("no state \"{}\" in layer \"{}\"", name, layer.name));
    return s;
  }

  // Builds the layer in a local and appends it when complete. The states are read before "default"
  // and "any", since both refer to states by name.
  void readLayer(const Node& l, size_t index) {
    r.onlyKeys(l, {"name", "weight", "default", "states", "any"});
    Layer layer;
    if (Member name{r, l, "name", Reader::kOptional}) {
      layer.name = r.nonEmptyString(*name);
      if (mC.findLayer(layer.name) >= 0)
        r.fail(fmt::format("layer \"{}\" is declared twice", layer.name));
    } else {
      // The index makes the fallback name: an unnamed third layer becomes "layer 2".
      layer.name = fmt::format("layer {}", index);
    }
    if (Member w{r, l, "weight", Reader::kOptional}) {
      layer.weight = r.numberIn(*w, 0, 1);
      if (index == 0 && layer.weight != 1) r.fail("layer 0 always plays at weight 1");
    }
    {
      Member states(r, l, "states");
      r.expectList(*states);
      // With at least one state present, the preset defaultState of 0 is a valid index even when
      // "default" is left out.
      if (states->size() == 0) r.fail("a layer needs at least one state");
      // Names first: transitions may lead to states declared after them.
      for (size_t i = 0; i < states->size(); ++i) {
        Reader::Seg s(r, i);
        r.expectObject((*states)[i]);
        Member name(r, (*states)[i], "name");
        State st;
        st.name = r.nonEmptyString(*name);
        if (layer.findState(st.name) >= 0)
          r.fail(
              fmt::format("state \"{}\" is declared twice in layer \"{}\"", st.name, layer.name));
        layer.states.push_back(std::move(st));
      }
      // Second pass, with every name known. It adds no states, so the reference to layer.states[i]
      // stays valid while readState fills it in.
      for (size_t i = 0; i < states->size(); ++i) {
        Reader::Seg s(r, i);
        readState((*states)[i], layer, layer.states[i]);
      }
    }
    if (Member d{r, l, "default", Reader::kOptional}) layer.defaultState = stateRef(*d, layer);
    if (Member any{r, l, "any", Reader::kOptional}) {
      r.expectList(*any);
      for (size_t i = 0; i < any->size(); ++i) {
        Reader::Seg s(r, i);
        layer.anyState.push_back(readTransition((*any)[i], layer, true));
      }
    }
    mC.layers.push_back(std::move(layer));
  }

  // The clip comes first because loop, length and events take their starting values from it; the
  // state's own "loop" then replaces the clip's, while its own "events" are added to the clip's.
  void readState(const Node& s, const Layer& layer, State& st) {
    r.onlyKeys(s, {"name", "clip", "speed", "speedParameter", "loop", "events", "transitions"});
    if (Member c{r, s, "clip", Reader::kOptional}) {
      if (c->isObject()) {
        st.clip = detail::readClip(r, *c);
        // An inline clip has no file of its own, so its path is put together from the controller
        // file, layer and state, such as "door.json#base/open". A clip loaded by name is shared,
        // so its path is left alone.
        st.clip->setPath(fmt::format("{}#{}/{}", r.file(), layer.name, st.name));
      } else {
        st.clip = loadClip(*c);
      }
    }
    if (Member sp{r, s, "speed", Reader::kOptional}) {
      st.speed = r.number(*sp);
      if (st.speed < 0) r.fail(fmt::format("expected a speed of 0 or more, got {:g}", st.speed));
    }
    if (Member sp{r, s, "speedParameter", Reader::kOptional}) {
      st.speedParameter = parameterRef(*sp);
      const Parameter& p = mC.parameters[st.speedParameter];
      if (p.type != ParamType::Float)
        r.fail(fmt::format("parameter \"{}\" is a {}; a speed multiplier is a float", p.name,
                           paramTypeName(p.type)));
    }
    // Without a clip the state does not loop unless it says so, and one pass counts as 1 second.
    st.loop = st.clip ? st.clip->loop : false;
    if (Member loop{r, s, "loop", Reader::kOptional}) st.loop = r.boolean(*loop);
    st.length = st.clip ? st.clip->length : 1.0;
    if (st.clip) st.events = st.clip->events;
    if (Member events{r, s, "events", Reader::kOptional}) {
      std::vector<AnimEvent> own = detail::readEvents(r, *events);
      // st.events is a copy, so adding to it leaves the clip unchanged. The clip's events go in
      // first and the sort is stable, so they stay ahead at equal times: clip events at 0.2 and
      // 0.8 with an own one at 0.2 give clip 0.2, own 0.2, clip 0.8.
      st.events.insert(st.events.end(), own.begin(), own.end());
      std::stable_sort(st.events.begin(), st.events.end(),
                       [](auto& a, auto& b) { return a.at < b.at; });
    }
    if (Member list{r, s, "transitions", Reader::kOptional}) {
      r.expectList(*list);
      for (size_t i = 0; i < list->size(); ++i) {
        Reader::Seg si(r, i);
        st.transitions.push_back(readTransition((*list)[i], layer, false));
      }
    }
  }

  AssetRef<AnimClip> loadClip(const Node& c) {
    const std::string name = r.nonEmptyString(c);
    AssetLoad load = mAssets.load(AnimClip::kKind, name);
    // The cast gives null both for a failed load and for an asset of another type, so the one test
    // below refuses either.
    auto clip = std::dynamic_pointer_cast<AnimClip>(load.asset);
    if (!clip) r.fail(fmt::format("cannot load clip \"{}\": {}", name, load.error));
    return clip;
  }

  Transition readTransition(const Node& t, const Layer& layer, bool any) {
    // "canTransitionToSelf" is a known key only in an "any" list; on a state's own transition it
    // is refused instead of being silently ignored.
    if (any)
      r.onlyKeys(t, {"to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf"});
    else
      r.onlyKeys(t, {"to", "conditions", "exitTime", "duration", "offset"});
    Transition tr;
    {
      Member to(r, t, "to");
      tr.to = stateRef(*to, layer);
    }
    if (Member list{r, t, "conditions", Reader::kOptional}) {
      r.expectList(*list);
      for (size_t i = 0; i < list->size(); ++i) {
        Reader::Seg s(r, i);
        tr.conditions.push_back(readCondition((*list)[i]));
      }
    }
    if (Member e{r, t, "exitTime", Reader::kOptional}) {
      // The flag records that the key was written, which the value cannot show, as 1 is also the
      // preset. Values above 1 are accepted.
      tr.hasExitTime = true;
      tr.exitTime = r.number(*e);
      if (tr.exitTime < 0) r.fail(fmt::format("expected 0 or more, got {:g}", tr.exitTime));
    }
    if (!tr.hasExitTime && tr.conditions.empty())
      r.fail("a transition needs conditions or an \"exitTime\" (else it would fire every frame)");
    if (Member d{r, t, "duration", Reader::kOptional}) {
      tr.duration = r.number(*d);
      if (tr.duration < 0) r.fail(fmt::format("expected 0 or more seconds, got {:g}", tr.duration));
    }
    if (Member o{r, t, "offset", Reader::kOptional}) tr.offset = r.numberIn(*o, 0, 1);
    if (any)
      if (Member self{r, t, "canTransitionToSelf", Reader::kOptional})
        tr.canTransitionToSelf = r.boolean(*self);
    return tr;
  }

  // One row of the mode table: the word used in the file, whether it needs a "value", and which
  // parameter types it can test. When needsValue is false, a written value is refused.
  struct ModeInfo {
    const char* name;
    ConditionMode mode;
    bool needsValue;
    bool forBool, forFloat, forInt, forTrigger;
  };

  // The condition's mode, as written or implied by its parameter's type.
  const ModeInfo& readMode(const Node& c, const Parameter& p, std::string& mode) {
    // Static because the function returns a reference into it. Equality tests are for ints only;
    // floats get greater and less. The chosen word goes back through the mode argument, so the
    // caller's message can also name an implied one.
    static const ModeInfo kModes[] = {
        {"greater", ConditionMode::Greater, true, false, true, true, false},
        {"less", ConditionMode::Less, true, false, true, true, false},
        {"equals", ConditionMode::Equals, true, false, false, true, false},
        {"notEquals", ConditionMode::NotEquals, true, false, false, true, false},
        {"true", ConditionMode::True, false, true, false, false, false},
        {"false", ConditionMode::False, false, true, false, false, false},
        {"trigger", ConditionMode::Trigger, false, false, false, false, true},
    };
    Member written(r, c, "mode", Reader::kOptional);
    if (written)
      mode = r.string(*written);
    else if (p.type == ParamType::Trigger)
      mode = "trigger";
    else if (p.type == ParamType::Bool)
      mode = "true";
    else
      r.fail(fmt::format("a condition on the {} \"{}\" needs a \"mode\" (greater, less{})",
                         paramTypeName(p.type), p.name,
                         p.type == ParamType::Int ? ", equals, notEquals" : ""));
    const ModeInfo* info = nullptr;
    for (const ModeInfo& m : kModes)
      if (mode == m.name) info = &m;
    if (!info)
      r.fail(fmt::format(
          "unknown mode \"{}\" (expected greater, less, equals, notEquals, true, false or trigger)",
          mode));
    // A known word may still not suit the type: "equals" on a float finds its row, but forFloat is
    // false there, so it is refused.
    const bool fits = (p.type == ParamType::Bool && info->forBool) ||
                      (p.type == ParamType::Float && info->forFloat) ||
                      (p.type == ParamType::Int && info->forInt) ||
                      (p.type == ParamType::Trigger && info->forTrigger);
    if (!fits)
      r.fail(fmt::format("mode \"{}\" does not apply to the {} \"{}\"", mode, paramTypeName(p.type),
                         p.name));
    return *info;
  }

  Condition readCondition(const Node& c) {
    r.onlyKeys(c, {"parameter", "mode", "value"});
    Condition cond;
    {
      Member param(r, c, "parameter");
      cond.parameter = parameterRef(*param);
    }
    // The parameter is resolved first because its type decides the implied mode and whether the
    // threshold must be an integer.
    const Parameter& p = mC.parameters[cond.parameter];
    std::string mode;
    const ModeInfo& info = readMode(c, p, mode);
    cond.mode = info.mode;
    if (info.needsValue) {
      Member v(r, c, "value");
      cond.threshold = r.number(*v);
      if (p.type == ParamType::Int && !v->isInteger()) r.failExpected("an integer", *v);
    } else if (Member v{r, c, "value", Reader::kOptional}) {
      r.fail(fmt::format("mode \"{}\" takes no value", mode));
    }
    return cond;
  }

  // Gives each distinct property one channel and records, for each curve, which channel it writes.
  // If one state drives a position and an Euler rotation, and another drives the same object's
  // rotation by quaternion, there are two channels: the first state gets {0, 1}, the second {1}.
  void compileChannels() {
    for (Layer& layer : mC.layers)
      for (State& st : layer.states) {
        if (!st.clip) continue;
        st.curveChannels.clear();
        for (const Curve& curve : st.clip->curves) {
          int found = -1;
          for (size_t i = 0; i < mC.channels.size(); ++i)
            if (mC.channels[i].target.sameChannel(curve.target)) found = static_cast<int>(i);
          if (found < 0) {
            Channel ch;
            ch.target = curve.target;
            const bool rotation = curve.target.property == Property::Rotation ||
                                  curve.target.property == Property::Quaternion;
            // Both rotation forms share a channel, so it is stored in one form with 4 values, even
            // if the first curve found has 3 Euler angles.
            if (rotation) ch.target.property = Property::Rotation;
            ch.dims = rotation ? 4 : curve.dims;
            ch.discrete = curve.discrete;
            found = static_cast<int>(mC.channels.size());
            mC.channels.push_back(std::move(ch));
          }
          // Exactly one entry per curve, in curve order, so curveChannels[i] belongs to
          // clip->curves[i].
          st.curveChannels.push_back(found);
        }
      }
  }

  AssetLibrary& mAssets;
  AnimatorController& mC;
  Reader& r;
};

}  // namespace

// The document is walked only if the text parsed. On a refusal the half-filled controller is
// dropped and only the error text goes back.
ControllerRead parseController(AssetLibrary& assets, std::string_view json, std::string_view file) {
  data::Errors errors;
  Reader r(std::string(file), errors);
  data::Document doc;
  auto c = std::make_shared<AnimatorController>();
  // The first refusal ends the read: what follows would only repeat it.
  if (!r.parse(json, doc) || !r.part([&] { ControllerReader(assets, *c, r).read(doc.root()); }))
    return {nullptr, errors.text()};
  c->setPath(std::string(file));
  return {c, {}};
}

// The asset name also serves as the file name in errors and as the controller's path.
ControllerRead readControllerAsset(AssetLibrary& assets, std::string_view name) {
  std::string text;
  data::Errors errors;
  if (!data::readAssetText(assets, name, text, errors)) return {nullptr, errors.text()};
  return parseController(assets, text, name);
}

}  // namespace engine::anim
