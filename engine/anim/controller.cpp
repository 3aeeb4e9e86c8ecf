#include "engine/anim/controller.hpp"

#include <fmt/format.h>

#include "engine/anim/json_reader.hpp"

namespace engine::anim {

using detail::Node;

std::string_view paramTypeName(ParamType t) {
  switch (t) {
    case ParamType::Bool: return "bool";
    case ParamType::Float: return "float";
    case ParamType::Int: return "int";
    case ParamType::Trigger: return "trigger";
  }
  return "?";
}

int Layer::findState(std::string_view n) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

int AnimatorController::findParameter(std::string_view n) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == n) return static_cast<int>(i);
  return -1;
}

int AnimatorController::findLayer(std::string_view n) const {
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == n) return static_cast<int>(i);
  return -1;
}

namespace {

class ControllerReader {
 public:
  ControllerReader(AssetLibrary& assets, AnimatorController& c, const std::string& file)
      : mAssets(assets), mC(c), mFile(file) {}

  void read(const Node& root) {
    root.onlyKeys({"parameters", "layers"});
    if (root.has("parameters")) readParameters(root.at("parameters"));
    Node layers = root.at("layers");
    layers.expectArray();
    if (layers.size() == 0) layers.fail("a controller needs at least one layer");
    for (size_t i = 0; i < layers.size(); ++i) readLayer(layers[i], i);
    compileChannels();
  }

 private:
  void readParameters(const Node& list) {
    list.expectArray();
    for (size_t i = 0; i < list.size(); ++i) {
      Node p = list[i];
      p.onlyKeys({"name", "type", "default"});
      Parameter param;
      Node name = p.at("name");
      param.name = name.nonEmptyString();
      if (mC.findParameter(param.name) >= 0)
        name.fail(fmt::format("parameter \"{}\" is declared twice", param.name));
      Node type = p.at("type");
      std::string t = type.string();
      if (t == "bool")
        param.type = ParamType::Bool;
      else if (t == "float")
        param.type = ParamType::Float;
      else if (t == "int")
        param.type = ParamType::Int;
      else if (t == "trigger")
        param.type = ParamType::Trigger;
      else
        type.fail("expected \"bool\", \"float\", \"int\" or \"trigger\", got " +
                  detail::describeJson(*type));
      if (p.has("default")) {
        Node d = p.at("default");
        switch (param.type) {
          case ParamType::Bool: param.initial = d.boolean() ? 1 : 0; break;
          case ParamType::Float: param.initial = d.number(); break;
          case ParamType::Int:
            if (!d->is_number_integer())
              d.fail("expected an integer, got " + detail::describeJson(*d));
            param.initial = static_cast<double>(d->get<int64_t>());
            break;
          case ParamType::Trigger: d.fail("a trigger starts unset; it has no default");
        }
      }
      mC.parameters.push_back(std::move(param));
    }
  }

  int parameterRef(const Node& n) {
    std::string name = n.nonEmptyString();
    int p = mC.findParameter(name);
    if (p < 0) n.fail(fmt::format("no parameter \"{}\"", name));
    return p;
  }

  int stateRef(const Node& n, const Layer& layer) {
    std::string name = n.nonEmptyString();
    int s = layer.findState(name);
    if (s < 0) n.fail(fmt::format("no state \"{}\" in layer \"{}\"", name, layer.name));
    return s;
  }

  void readLayer(const Node& l, size_t index) {
    l.onlyKeys({"name", "weight", "default", "states", "any"});
    Layer layer;
    layer.name = l.has("name") ? l.at("name").nonEmptyString() : fmt::format("layer {}", index);
    if (mC.findLayer(layer.name) >= 0)
      l.at("name").fail(fmt::format("layer \"{}\" is declared twice", layer.name));
    if (l.has("weight")) {
      Node w = l.at("weight");
      layer.weight = w.numberIn(0, 1);
      if (index == 0 && layer.weight != 1) w.fail("layer 0 always plays at weight 1");
    }
    Node states = l.at("states");
    states.expectArray();
    if (states.size() == 0) states.fail("a layer needs at least one state");
    // Names first: transitions may lead to states declared after them.
    for (size_t i = 0; i < states.size(); ++i) {
      Node s = states[i];
      s.expectObject();
      Node name = s.at("name");
      State st;
      st.name = name.nonEmptyString();
      if (layer.findState(st.name) >= 0)
        name.fail(
            fmt::format("state \"{}\" is declared twice in layer \"{}\"", st.name, layer.name));
      layer.states.push_back(std::move(st));
    }
    for (size_t i = 0; i < states.size(); ++i) readState(states[i], layer, layer.states[i]);
    if (l.has("default")) layer.defaultState = stateRef(l.at("default"), layer);
    if (l.has("any")) {
      Node any = l.at("any");
      any.expectArray();
      for (size_t i = 0; i < any.size(); ++i)
        layer.anyState.push_back(readTransition(any[i], layer, true));
    }
    mC.layers.push_back(std::move(layer));
  }

  void readState(const Node& s, const Layer& layer, State& st) {
    s.onlyKeys({"name", "clip", "speed", "speedParameter", "loop", "events", "transitions"});
    if (s.has("clip")) {
      Node c = s.at("clip");
      if (c->is_object()) {
        st.clip = detail::readClip(c);
        st.clip->setPath(fmt::format("{}#{}/{}", mFile, layer.name, st.name));
      } else {
        st.clip = loadClip(c);
      }
    }
    if (s.has("speed")) {
      Node sp = s.at("speed");
      st.speed = sp.number();
      if (st.speed < 0) sp.fail(fmt::format("expected a speed of 0 or more, got {:g}", st.speed));
    }
    if (s.has("speedParameter")) {
      Node sp = s.at("speedParameter");
      st.speedParameter = parameterRef(sp);
      if (mC.parameters[st.speedParameter].type != ParamType::Float)
        sp.fail(fmt::format("parameter \"{}\" is a {}; a speed multiplier is a float",
                            mC.parameters[st.speedParameter].name,
                            paramTypeName(mC.parameters[st.speedParameter].type)));
    }
    st.loop = st.clip ? st.clip->loop : false;
    if (s.has("loop")) st.loop = s.at("loop").boolean();
    st.length = st.clip ? st.clip->length : 1.0;
    if (st.clip) st.events = st.clip->events;
    if (s.has("events")) {
      std::vector<AnimEvent> own = detail::readEvents(s.at("events"));
      st.events.insert(st.events.end(), own.begin(), own.end());
      std::stable_sort(st.events.begin(), st.events.end(),
                       [](auto& a, auto& b) { return a.at < b.at; });
    }
    if (s.has("transitions")) {
      Node list = s.at("transitions");
      list.expectArray();
      for (size_t i = 0; i < list.size(); ++i)
        st.transitions.push_back(readTransition(list[i], layer, false));
    }
  }

  AssetRef<AnimClip> loadClip(const Node& c) {
    std::string name = c.nonEmptyString();
    AssetLoad r = mAssets.load(AnimClip::kKind, name);
    auto clip = std::dynamic_pointer_cast<AnimClip>(r.asset);
    if (!clip) c.fail(fmt::format("cannot load clip \"{}\": {}", name, r.error));
    return clip;
  }

  Transition readTransition(const Node& t, const Layer& layer, bool any) {
    if (any)
      t.onlyKeys({"to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf"});
    else
      t.onlyKeys({"to", "conditions", "exitTime", "duration", "offset"});
    Transition tr;
    tr.to = stateRef(t.at("to"), layer);
    if (t.has("conditions")) {
      Node list = t.at("conditions");
      list.expectArray();
      for (size_t i = 0; i < list.size(); ++i) tr.conditions.push_back(readCondition(list[i]));
    }
    if (t.has("exitTime")) {
      Node e = t.at("exitTime");
      tr.hasExitTime = true;
      tr.exitTime = e.number();
      if (tr.exitTime < 0) e.fail(fmt::format("expected 0 or more, got {:g}", tr.exitTime));
    }
    if (!tr.hasExitTime && tr.conditions.empty())
      t.fail("a transition needs conditions or an \"exitTime\" (else it would fire every frame)");
    if (t.has("duration")) {
      Node d = t.at("duration");
      tr.duration = d.number();
      if (tr.duration < 0) d.fail(fmt::format("expected 0 or more seconds, got {:g}", tr.duration));
    }
    if (t.has("offset")) tr.offset = t.at("offset").numberIn(0, 1);
    if (any && t.has("canTransitionToSelf"))
      tr.canTransitionToSelf = t.at("canTransitionToSelf").boolean();
    return tr;
  }

  Condition readCondition(const Node& c) {
    c.onlyKeys({"parameter", "mode", "value"});
    Condition cond;
    cond.parameter = parameterRef(c.at("parameter"));
    const Parameter& p = mC.parameters[cond.parameter];
    std::string mode;
    if (c.has("mode")) {
      mode = c.at("mode").string();
    } else if (p.type == ParamType::Trigger) {
      mode = "trigger";
    } else if (p.type == ParamType::Bool) {
      mode = "true";
    } else {
      c.fail(fmt::format("a condition on the {} \"{}\" needs a \"mode\" (greater, less{})",
                         paramTypeName(p.type), p.name,
                         p.type == ParamType::Int ? ", equals, notEquals" : ""));
    }
    struct ModeInfo {
      const char* name;
      ConditionMode mode;
      bool needsValue;
      bool forBool, forFloat, forInt, forTrigger;
    };
    static const ModeInfo kModes[] = {
        {"greater", ConditionMode::Greater, true, false, true, true, false},
        {"less", ConditionMode::Less, true, false, true, true, false},
        {"equals", ConditionMode::Equals, true, false, false, true, false},
        {"notEquals", ConditionMode::NotEquals, true, false, false, true, false},
        {"true", ConditionMode::True, false, true, false, false, false},
        {"false", ConditionMode::False, false, true, false, false, false},
        {"trigger", ConditionMode::Trigger, false, false, false, false, true},
    };
    const ModeInfo* info = nullptr;
    for (const ModeInfo& m : kModes)
      if (mode == m.name) info = &m;
    Node where = c.has("mode") ? c.at("mode") : c;
    if (!info)
      where.fail(fmt::format(
          "unknown mode \"{}\" (expected greater, less, equals, notEquals, true, false or trigger)",
          mode));
    const bool fits = (p.type == ParamType::Bool && info->forBool) ||
                      (p.type == ParamType::Float && info->forFloat) ||
                      (p.type == ParamType::Int && info->forInt) ||
                      (p.type == ParamType::Trigger && info->forTrigger);
    if (!fits)
      where.fail(fmt::format("mode \"{}\" does not apply to the {} \"{}\"", mode,
                             paramTypeName(p.type), p.name));
    cond.mode = info->mode;
    if (info->needsValue) {
      Node v = c.at("value");
      cond.threshold = v.number();
      if (p.type == ParamType::Int && !v->is_number_integer())
        v.fail("expected an integer, got " + detail::describeJson(*v));
    } else if (c.has("value")) {
      c.at("value").fail(fmt::format("mode \"{}\" takes no value", mode));
    }
    return cond;
  }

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
            if (rotation) ch.target.property = Property::Rotation;
            ch.dims = rotation ? 4 : curve.dims;
            ch.discrete = curve.discrete;
            found = static_cast<int>(mC.channels.size());
            mC.channels.push_back(std::move(ch));
          }
          st.curveChannels.push_back(found);
        }
      }
  }

  AssetLibrary& mAssets;
  AnimatorController& mC;
  const std::string& mFile;
};

}  // namespace

ControllerRead parseController(AssetLibrary& assets, std::string_view json, std::string_view file) {
  const std::string name(file);
  try {
    detail::Json doc = detail::parseDocument(json, name);
    auto c = std::make_shared<AnimatorController>();
    ControllerReader(assets, *c, name).read(Node{&doc, "", &name});
    c->setPath(name);
    return {c, {}};
  } catch (const detail::ReadError& e) {
    return {nullptr, e.text};
  }
}

ControllerRead readControllerAsset(AssetLibrary& assets, std::string_view name) {
  std::string text, error;
  if (!detail::readAssetFile(assets, name, text, error)) return {nullptr, error};
  return parseController(assets, text, name);
}

}  // namespace engine::anim
