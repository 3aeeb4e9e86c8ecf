// The physics module in one include: colliders, rigid bodies, the scene's
// physics world and settings, collisions and queries. Built on Bullet, which
// no header here exposes.
#pragma once

#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/physics_settings.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/queries.hpp"
#include "engine/physics/rigid_body.hpp"
