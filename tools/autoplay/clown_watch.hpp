// What the bot makes of the clown, as a player watching and listening would:
// where it is and which way it faces, whether it hunts (the chase music, its
// camera taking the view, a search close by), and whether it would see or
// hear the player at a spot — now or in the next moments of its walk — by
// the clown's own rules (its cone and ranges, the ray from its eyes, the
// storey). And where the nearest hiding place is.
//
// Threading: main thread; reads the scene only.
#pragma once

#include <vector>

#include "engine/core/math.hpp"

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace tools {

struct ClownView {
  bool present = false;  // a clown plays (its behaviour is on)
  int state = -1;        // aiBehaviour::State
  engine::Vec3 position{0}, forward{0, 0, 1};
  // Where it faces next: toward the next corner of its path (a turn at the
  // end of its walk), else as now.
  engine::Vec3 nextForward{0, 0, 1};
  // Its path over the next seconds, a point every half second.
  std::vector<engine::Vec3> ahead;
  // Where it stands and which ways it may face, now and every half second
  // up to 5 s: along its path, then at the path's end facing either way (a
  // patrol turns round there).
  struct Pose {
    engine::Vec3 at{0};
    engine::Vec3 facing[2]{engine::Vec3(0, 0, 1), engine::Vec3(0, 0, 1)};
  };
  std::vector<Pose> forecast;
  float visualRange = 0, audioRange = 0;
  bool hunting = false;     // chasing, its alarm on, or searching near the player
  bool perceiving = false;  // in a state that looks and listens
  bool caught = false;      // yelling: too late
  float distance = 0;       // to the player
  float height = 0;         // player above (+) or below (-) it
};

ClownView watchClown(engine::Scene& scene);

// Whether the clown, standing at `from` facing `forward`, would see a player
// whose feet are at `feet`. `marginDegrees` and `marginMetres` widen its cone
// and range (the bot keeps its distance).
bool wouldSee(engine::Scene& scene, const ClownView& clown, const engine::Vec3& from,
              const engine::Vec3& forward, const engine::Vec3& feet, float marginDegrees,
              float marginMetres);
// ... from anywhere on its walk of the next `seconds` (up to 3), facing
// either way it may.
bool couldSee(engine::Scene& scene, const ClownView& clown, const engine::Vec3& feet,
              double seconds = 3);
// The forecast's step for `seconds` from now (0 .. 5 s, half-second steps).
// Would it see `feet` then, or hear someone walking there?
bool seesThen(engine::Scene& scene, const ClownView& clown, double seconds,
              const engine::Vec3& feet);
bool hearsThen(const ClownView& clown, double seconds, const engine::Vec3& feet);

// Whether footsteps at `feet` would carry to it (same storey, in earshot),
// with `marginMetres` to spare.
bool couldHear(const ClownView& clown, const engine::Vec3& feet, float marginMetres);

struct Hideout {
  engine::SceneObject* place = nullptr;
  float walk = 0;  // metres of path to it
};
// The hiding place nearest to walk to from `from`, leaving out those by the
// clown and those whose way there it would see; none when none will do.
// `within`: metres of walk at most.
Hideout nearestHideout(engine::Scene& scene, const ClownView& clown, const engine::Vec3& from,
                       float within = 1e9f);

// Where to run to from a chasing clown: a hiding place reached well before
// it (then `place` is set), else the point of the mesh that gains the most
// on it, by a way that does not pass it. `found` false: nowhere.
struct Escape {
  bool found = false;
  engine::Vec3 point{0};  // where to stand (before a hiding place: its front)
  engine::SceneObject* place = nullptr;
};
// Speeds in m/s: walking to a hiding place (sprinting through doorways and
// round furniture goes wide), running away, and the clown's chase.
struct Speeds {
  float walk = 3, run = 5.5f, chase = 3;
};
Escape chooseEscape(engine::Scene& scene, const ClownView& clown, const engine::Vec3& from,
                    const Speeds& speeds);

// Where to get out of the way of a clown that comes this way, not chased:
// a spot it will not see (now or over the next seconds, nor on the way there,
// at a walk, nor hear on the way), the more of the way toward `goal` the
// better; a hiding place counts as one (then `place` is set).
Escape chooseCover(engine::Scene& scene, const ClownView& clown, const engine::Vec3& from,
                   const engine::Vec3& goal);

}  // namespace tools
