// The engine core in one include: objects, components, behaviours, scenes,
// the registry, references, time, routines and the log.
#pragma once

#include "engine/core/behaviour.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
