"""Tools for the objectives' content: finding Ward objects by path in the
generated tree, their world placement, and the components the objectives put
on them (Interactable, objective triggers, effects, navigation blockers)."""

import math

from scene import comp, find, obj

# The obstacles' sounds (assets/sounds/*.toml).
SOUNDS = {
    "glassBreaking": "sounds/glass_break",
    "doorOpening": "sounds/door_creak",
    "chainBreaking": "sounds/chain_snap",
    "doorLocked": "sounds/door_locked",
    "chainLocked": "sounds/chain_rattle",
    "gateOpening": "sounds/gate_open",
    "fuel": "sounds/fuel_glug",
    "carStarting": "sounds/car_engine",
}


# ---------------------------------------------------------------------------
# The tree


def chain(objects, path):
    """The objects from the top down to `path`."""
    names = [n for n in path.split("/") if n]
    level, out = objects, []
    for n in names:
        o = next((o for o in level if o["name"] == n), None)
        if o is None:
            raise KeyError("no object " + path)
        out.append(o)
        level = o.get("children", [])
    return out


def detach(objects, path):
    """Takes the object at `path` out of its parent; returns it with its world
    placement written into it (the parents' scale must be 1)."""
    parts = chain(objects, path)
    position, rotation = world_pose(objects, path)
    parent_list = parts[-2]["children"] if len(parts) > 1 else objects
    o = parts[-1]
    parent_list.remove(o)
    o["position"] = [round(v, 6) for v in position]
    o["rotation"] = [round(v, 6) for v in matrix_to_euler(rotation)]
    return o


def add_component(o, component):
    o.setdefault("components", []).append(component)


def component(o, type_name):
    return next((c for c in o.get("components", []) if c["type"] == type_name), None)


# ---------------------------------------------------------------------------
# Placement: the engine's Euler angles (pitch x, yaw y, roll z) applied as
# yaw * pitch * roll; matrices are rows of three.


def matmul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def apply(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def transpose(m):
    return [[m[j][i] for j in range(3)] for i in range(3)]


def euler_matrix(e):
    p, y, r = (math.radians(a) for a in (e or (0, 0, 0)))
    cp, sp, cy, sy, cr, sr = math.cos(p), math.sin(p), math.cos(y), math.sin(y), math.cos(r), math.sin(r)
    rx = [[1, 0, 0], [0, cp, -sp], [0, sp, cp]]
    ry = [[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]]
    rz = [[cr, -sr, 0], [sr, cr, 0], [0, 0, 1]]
    return matmul(ry, matmul(rx, rz))


def matrix_to_euler(m):
    """Pitch, yaw, roll of a rotation matrix (R = Ry Rx Rz)."""
    pitch = math.degrees(math.asin(max(-1.0, min(1.0, -m[1][2]))))
    yaw = math.degrees(math.atan2(m[0][2], m[2][2]))
    roll = math.degrees(math.atan2(m[1][0], m[1][1]))
    return [pitch, yaw, roll]


def world_pose(objects, path):
    """World position and rotation matrix of the object at `path`."""
    position, rotation = [0.0, 0.0, 0.0], euler_matrix(None)
    for o in chain(objects, path):
        local = apply(rotation, o.get("position", [0, 0, 0]))
        position = [position[i] + local[i] for i in range(3)]
        rotation = matmul(rotation, euler_matrix(o.get("rotation")))
    return position, rotation


def world_box(objects, path, center, size):
    """World axis-aligned box of an object-space box (exact for turns by
    multiples of 90 degrees, a bound otherwise)."""
    position, rotation = world_pose(objects, path)
    c = apply(rotation, center)
    c = [position[i] + c[i] for i in range(3)]
    s = [sum(abs(rotation[i][k]) * size[k] for k in range(3)) for i in range(3)]
    return c, s


def to_local_box(objects, path, center, size):
    """The object-space box of a world axis-aligned box."""
    position, rotation = world_pose(objects, path)
    inv = transpose(rotation)
    c = apply(inv, [center[i] - position[i] for i in range(3)])
    s = [sum(abs(inv[i][k]) * size[k] for k in range(3)) for i in range(3)]
    return [round(v, 4) for v in c], [round(v, 4) for v in s]


# ---------------------------------------------------------------------------
# Components


def interactable(kind, **fields):
    f = {"Type": kind}
    f.update(fields)
    return comp("Interactable", **f)


def sounds(*names):
    return {n: SOUNDS[n] for n in names}


def blocker_for(objects, path, depth=0.8, margin=0.3, below=0.35, agents_pass=False, collider=None):
    """A NavMeshBlocker over the doorway the object's collider closes (or its
    child `collider`'s, placed like the object): the collider's box in world
    axes, its thin side widened to `depth`, the others by `margin`, reaching
    `below` the collider to take in the floor. With `agents_pass` the clown
    still walks through."""
    o = find(objects, path + "/" + collider if collider else path)
    box = component(o, "BoxCollider")
    fields = box.get("fields", {})
    c, s = world_box(objects, path, fields.get("center", [0, 0, 0]), fields["size"])
    thin = 0 if s[0] < s[2] else 2
    wide = 2 - thin
    s = list(s)
    s[thin] = max(s[thin], depth)
    s[wide] += margin
    bottom, top = c[1] - s[1] / 2 - below, c[1] + s[1] / 2
    c = [c[0], (bottom + top) / 2, c[2]]
    s[1] = top - bottom
    lc, ls = to_local_box(objects, path, c, s)
    if agents_pass:
        return comp("NavMeshBlocker", center=lc, size=ls, agentsPass=True)
    return comp("NavMeshBlocker", center=lc, size=ls)


def trigger(name, position, kind, size=(1.6, 2.0, 1.6), next_obj=None, effect=None, children=None):
    fields = {"objectvieNo": kind}
    if next_obj:
        fields["nextObj"] = next_obj
    if effect:
        fields["partical"] = effect
    return obj(name, comp("BoxCollider", size=list(size), center=[0, size[1] / 2, 0], isTrigger=True),
               comp("objective", **fields), layer="Triggers", position=list(position), children=children)


def end_volume(position, size=(2.4, 2.2, 2.4)):
    """The level's end: the player's own trigger callback starts the end sequence."""
    return obj("end", comp("BoxCollider", size=list(size), center=[0, size[1] / 2, 0], isTrigger=True),
               layer="Triggers", position=list(position))


def burst(name, position):
    """The golden motes of a completion (shown by the completion freeze)."""
    return {"prefab": "LevelEndBurst", "name": name, "position": list(position), "active": False}


def shards(name, position, spread=(0.6, 1.0, 0.05)):
    """Glass breaking: a burst of pale flakes falling to the floor."""
    return obj(name, comp("ParticleSystem", material="glow", rate=0, burst=70, looping=False, duration=0.1,
                          playOnAwake=True, maxParticles=90, lifetime=1.1, lifetimeJitter=0.4, speed=1.6,
                          speedJitter=0.8, spread=70, shapeRadius=max(spread) / 2, gravity=9.8, drag=0.3,
                          startSize=0.05, endSize=0.02, startColor="#d8ecf4e0", endColor="#9ab8c400",
                          direction=[0, 0.4, 1]),
               position=list(position), active=False)


def falling(name, pose, mesh, material, size, center):
    """A part that falls when its obstacle breaks: shown at the obstacle's
    place with a body of its own (the chain dropping off the gates)."""
    position, rotation = pose
    return obj(name, comp("MeshFilter", mesh=mesh), comp("MeshRenderer", material=material),
               comp("BoxCollider", size=list(size), center=list(center)),
               comp("RigidBody", mass=2, drag=0.2, angularDrag=0.4),
               position=[round(v, 4) for v in position],
               rotation=[round(v, 4) for v in matrix_to_euler(rotation)], layer="Props", active=False)
