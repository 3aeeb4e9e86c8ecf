"""The Ward's visibility areas and portals (engine/render/vis_area.hpp).

Every room of both storeys is an area (its plan rectangle, from below the
floor to the middle of the slab above), the yard and everything outdoors
one big area round them. Portals are made from the plan, so they follow it:

- every opening of an interior wall (door, gap, hatch) and of an exterior
  wall (window, door), in the wall's middle plane;
- every stretch of a line between two rooms that no wall covers (the hall
  open to the east corridor, the west stair well open to the upper corridor);
- the stair holes in the slab, as horizontal portals.

A door that turns in an opening (the obstacle doors, the clown doors) closes
its portal while it stands shut; its glass, when it has some, stays a
window in it.
"""

import math

import ward_building as B
import ward_plan as P
from ward_mesh import group, obj, vec

STOREYS = (
    # rooms, interior walls, exterior openings, floor, ceiling, area from, area to
    (P.ROOMS0, P.interior_walls0, P.ext_openings0, P.GROUND, P.CEIL0, -1.0, 3.9),
    (P.ROOMS1, P.interior_walls1, P.ext_openings1, P.UPPER, P.CEIL1, 3.9, 7.55),
)
OUTDOORS = "Outdoors"
OUTDOOR_BOX = ((-100, -20, -100), (100, 80, 100))
ROOT = "/Visibility"


def area_path(name):
    return ROOT + "/Areas/" + name


def room_at(storey, x, z):
    for name, r in STOREYS[storey][0].items():
        if r.x0 < x < r.x1 and r.z0 < z < r.z1:
            return name
    return OUTDOORS


class Portal:
    def __init__(self, a, b, center, rotation, size, axis_x):
        self.a, self.b = a, b
        self.center, self.rotation, self.size = center, rotation, size
        self.axis_x = axis_x  # the portal's x axis in world space
        self.door = None  # (path, closed rotation, window (center, size) or None)


def wall_portal(storey, axis, line, a0, a1, bottom, top):
    """A rectangle in the middle plane of a wall along `axis` at `line`."""
    at = (a0 + a1) / 2
    if axis == "x":  # the wall runs along x at z = line
        c = (at, (bottom + top) / 2, line)
        a, b = room_at(storey, at, line - 0.3), room_at(storey, at, line + 0.3)
        return Portal(a, b, c, (0, 0, 0), (a1 - a0, top - bottom), (1, 0, 0))
    c = (line, (bottom + top) / 2, at)
    a, b = room_at(storey, line - 0.3, at), room_at(storey, line + 0.3, at)
    # Yaw 90: the object's x points along world -z.
    return Portal(a, b, c, (0, 90, 0), (a1 - a0, top - bottom), (0, 0, -1))


def _uncovered(lo, hi, spans):
    """lo..hi less the spans (a0, a1)."""
    out, cur = [], lo
    for a0, a1 in sorted(spans):
        if a0 > cur + 1e-6:
            out.append((cur, min(a0, hi)))
        cur = max(cur, a1)
        if cur >= hi:
            break
    if hi > cur + 1e-6:
        out.append((cur, hi))
    return [(a, b) for a, b in out if b - a > 0.05]


def _shared_edges(r, q):
    """(axis, line, from, to) of the edges two rectangles share."""
    out = []
    for mine, theirs in ((r.x1, q.x0), (r.x0, q.x1)):
        if abs(mine - theirs) < 1e-6:
            out.append(("z", mine, max(r.z0, q.z0), min(r.z1, q.z1)))
    for mine, theirs in ((r.z1, q.z0), (r.z0, q.z1)):
        if abs(mine - theirs) < 1e-6:
            out.append(("x", mine, max(r.x0, q.x0), min(r.x1, q.x1)))
    return [e for e in out if e[3] - e[2] > 0.05]


def open_stretches(storey):
    """Lines between two rooms of a storey that no wall covers."""
    rooms, walls_of, _ext, y0, y1, _, _ = STOREYS[storey]
    walls = walls_of()
    out = []
    names = sorted(rooms)
    for i, n in enumerate(names):
        for m in names[i + 1:]:
            for axis, line, lo, hi in _shared_edges(rooms[n], rooms[m]):
                spans = [(w[2], w[3]) for w in walls if w[0] == axis and abs(w[1] - line) < 1e-6]
                for a0, a1 in _uncovered(lo, hi, spans):
                    out.append(wall_portal(storey, axis, line, a0, a1, y0, y1))
    return out


def openings(storey):
    rooms, walls_of, ext_of, y0, _y1, _, _ = STOREYS[storey]
    out = []
    for axis, line, _a0, _a1, ops in walls_of():
        for o in ops:
            out.append(wall_portal(storey, axis, line, o.a0, o.a1, y0 + o.bottom, y0 + o.top))
    ext = ext_of()
    for side, axis, line in (("south", "x", P.Z0), ("north", "x", P.Z1), ("west", "z", P.X0), ("east", "z", P.X1)):
        for o in ext[side]:
            out.append(wall_portal(storey, axis, line, o.a0, o.a1, y0 + o.bottom, y0 + o.top))
    return out


def stair_holes():
    out = []
    y = STOREYS[0][6]
    for hole in (B.WEST_HOLE, B.EAST_HOLE):
        a, b = room_at(0, hole.cx, hole.cz), room_at(1, hole.cx, hole.cz)
        # Pitch 90: the object's z points down, its y along world +z.
        out.append(Portal(a, b, (hole.cx, y, hole.cz), (90, 0, 0), (hole.w, hole.d), (1, 0, 0)))
    return out


# ---------------------------------------------------------------------------
# Doors in their openings


def _find(objects, path):
    level = objects
    found = None
    for name in path.strip("/").split("/"):
        found = next((o for o in level if o.get("name") == name), None)
        if found is None:
            return None
        level = found.get("children", [])
    return found


def _yawed(yaw, x):
    """+x of an object turned by `yaw` degrees, scaled by x (yaw turns +z toward +x)."""
    r = math.radians(yaw)
    return (x * math.cos(r), 0.0, -x * math.sin(r))


def _glass(leaf):
    """(centre x, centre y, width, height) of the glass in a leaf, from its
    "Window" child's box, in the leaf's own axes; None without glass."""
    pane = next((c for c in leaf.get("children", []) if c["name"] == "Window"), None)
    if pane is None:
        return None
    mesh = next(c for c in pane["components"] if c["type"] == "MeshFilter")["fields"]["mesh"]
    box = next(cmd for cmd in mesh.split("; ") if cmd.startswith("box "))
    sx, sy, _sz, cx, cy, _cz = (float(v) for v in box.split()[1:7])
    return cx, cy, sx, sy


def attach_doors(portals, objects, doors):
    """doors: (path of the door object, path of the part that turns, from the door)."""
    for door_path, turning in doors:
        door = _find(objects, door_path)
        part = _find(objects, door_path + ("/" + turning if turning else ""))
        if door is None or part is None:
            continue
        hinge = door.get("position", [0, 0, 0])
        yaw = door.get("rotation", [0, 0, 0])[1]
        best = None
        for p in portals:
            d = [h - c for h, c in zip(hinge, p.center)]
            along = d[0] * p.axis_x[0] + d[2] * p.axis_x[2]
            across = math.hypot(d[0], d[2]) ** 2 - along ** 2
            if p.rotation[0] == 90 or abs(along) > p.size[0] / 2 + 0.15 or across > 0.09:
                continue
            if not -p.size[1] / 2 - 0.1 <= d[1] <= p.size[1] / 2 + 0.1:
                continue
            best = p
        if best is None:
            continue
        window = None
        glass = _glass(part)
        if glass is not None:
            cx, cy, sx, sy = glass
            w = [h + a for h, a in zip(hinge, _yawed(yaw, cx))]
            w[1] = hinge[1] + cy
            off = [a - c for a, c in zip(w, best.center)]
            window = ((off[0] * best.axis_x[0] + off[2] * best.axis_x[2], off[1]), (sx, sy))
        best.door = (door_path + ("/" + turning if turning else ""), part.get("rotation", [0, 0, 0]), window)


# ---------------------------------------------------------------------------
# The scene objects


def _area(name, lo, hi):
    return obj(name, components=[{"type": "VisArea", "fields": {"boxes": [vec(lo), vec(hi)]}}])


def _portal_obj(name, p):
    fields = {"areaA": area_path(p.a), "areaB": area_path(p.b), "size": vec(p.size)}
    if p.door:
        path, closed, window = p.door
        fields["door"] = path
        if any(abs(a) > 1e-9 for a in closed):
            fields["closedRotation"] = vec(closed)
        if window:
            fields["doorWindowCenter"] = vec(window[0])
            fields["doorWindowSize"] = vec(window[1])
    return obj(name, p.center, p.rotation, components=[{"type": "VisPortal", "fields": fields}])


def visibility(objects, doors):
    """The /Visibility group for the level's top-level `objects`; `doors` as
    for attach_doors()."""
    areas = []
    for rooms, _w, _e, _y0, _y1, lo, hi in STOREYS:
        for name, r in rooms.items():
            areas.append(_area(name, (r.x0, lo, r.z0), (r.x1, hi, r.z1)))
    areas.append(_area(OUTDOORS, *OUTDOOR_BOX))
    portals = []
    for storey in (0, 1):
        portals += openings(storey) + open_stretches(storey)
    portals += stair_holes()
    attach_doors(portals, objects, doors)
    used = {}
    objs = []
    for p in portals:
        if p.a == p.b:
            continue
        base = "%s-%s" % (p.a, p.b)
        used[base] = used.get(base, 0) + 1
        objs.append(_portal_obj(base if used[base] == 1 else "%s (%d)" % (base, used[base]), p))
    return group("Visibility", [group("Areas", areas), group("Portals", objs)],
                 comment="Areas and portals: what the renderer draws is what the eye can see through them")

