"""The Ward's shell: exterior and interior walls of both storeys, floors,
ceilings, roof, stairs, balcony and fire escape, trims, window panes, and
the doors in their openings.

Static geometry goes through Cells (cut at the renderer's 8 m batch cells);
each category becomes a group of objects under /Ward. Navigation: walls and
the roof block (NotWalkable), floors, stairs and slabs are walkable; trims,
panes and doors are no source at all.
"""

import math

import ward_doors as D
import ward_plan as P
from ward_arch import FRAME, Wall
from ward_mesh import (Cells, Mesh, Rect, comps, group, mesh_collider, mesh_filter, mesh_renderer,
                       nav_source, obj, paint, solid, visual)

PLASTER0 = "#c4cabc"  # ground floor: pale institutional green
PLASTER1 = "#d2cabb"  # upper floor: beige
STAIN = "#a8ac98"


class Shell:
    def __init__(self):
        self.cells = Cells()
        c = self.cells
        self.brick = c.category("Brick", "brick", 2.0)
        self.plaster = c.category("Plaster", "plaster", 1.25)
        self.floor_tiles = c.category("FloorTiles", "tiles", 1.0)
        self.floor_wood = c.category("FloorBoards", "wood_dark", 1.0)
        self.floor_conc = c.category("FloorConcrete", "concrete", 1.0)
        self.stone = c.category("Stone", "concrete", 0)  # sills, copings, thresholds: small, untessellated
        self.ceiling = c.category("Ceiling", "plaster", 2.5)
        self.roof = c.category("Roof", "concrete", 4.0)
        self.trim = c.category("Trim", "wood_dark", 0, collide=False)
        self.wainscot = c.category("Wainscot", "tiles_wall", 1.25, collide=False)
        self.panes = c.category("Panes", "glass", 0, collide=False)
        self.boards = c.category("Boards", "wood", 0, collide=False)
        self.steel = c.category("Steel", "rust", 0)
        self.rails = c.category("Rails", "metal", 0, collide=False)
        self.walls = {}  # storey -> [Wall]
        self.rotated = []  # static pieces with a rotation (rails, stringers)


def exterior(shell, storey, y0, y1, openings):
    """Brick outside, plaster inside; x walls run corner to corner outside,
    z walls butt between them (no coplanar overlaps)."""
    h = y1 - y0
    half = P.T_EXT / 2
    out = []
    specs = [
        ("x", P.Z0, -1, openings["south"]), ("x", P.Z1, 1, openings["north"]),
        ("z", P.X0, -1, openings["west"]), ("z", P.X1, 1, openings["east"]),
    ]
    for axis, line, s, ops in specs:
        if axis == "x":
            outer = Wall(axis, line, P.X0 - half, P.X1 + half, y0, h, P.T_EXT, ops)
            inner = Wall(axis, line, P.IX0, P.IX1, y0, h, P.T_EXT, ops)
        else:
            outer = Wall(axis, line, P.Z0, P.Z1, y0, h, P.T_EXT, ops)
            inner = Wall(axis, line, P.Z0, P.Z1, y0, h, P.T_EXT, ops)
        outer.faces(shell.brick, sides=(s,), offset=half)
        inner.faces(shell.plaster, sides=(-s,), offset=half, color=PLASTER0 if storey == 0 else PLASTER1)
        # Trims on the inside face only.
        inside = (-s,)
        inner.skirting(shell.trim, sides=inside, color="#5a4a3c")
        if storey == 0:
            inner.wainscot(shell.wainscot, 1.2, sides=inside)
        inner.frames(shell.trim, color="#e8e4dc")
        out.append(inner)
        # A plinth (ground) or a string course (upper) outside, round the doors.
        band_h = 0.35 if storey == 0 else 0.12
        low = [o for o in ops if o.bottom < band_h]
        ext = half + 0.04 if axis == "z" else 0
        band = Wall(axis, line, outer.a0 - ext, outer.a1 + ext, y0, band_h, P.T_EXT, low)
        band.build(shell.brick, "#8a7a70", s * half, s * (half + 0.04))
        for o in ops:
            if o.kind == "window":
                lo, hi = outer._lo_hi(o.a0 - 0.08, o.a1 + 0.08, y0 + o.bottom - 0.07, y0 + o.bottom,
                                      s * (half - 0.02), s * (half + 0.07))
                shell.stone.box_between(lo, hi, "#9a9890")
    return out


def parapet(shell):
    half = P.T_EXT / 2
    y0, y1 = P.ROOF, P.PARAPET
    for axis, line in (("x", P.Z0), ("x", P.Z1)):
        w = Wall(axis, line, P.X0 - half, P.X1 + half, y0, y1 - y0, P.T_EXT)
        w.faces(shell.brick)
        lo, hi = w._lo_hi(w.a0 - 0.03, w.a1 + 0.03, y1, y1 + 0.06, -half - 0.03, half + 0.03)
        shell.stone.box_between(lo, hi, "#8c8a84")
    for axis, line in (("z", P.X0), ("z", P.X1)):
        w = Wall(axis, line, P.Z0 - half, P.Z1 + half, y0, y1 - y0, P.T_EXT)
        w.faces(shell.brick)
        lo, hi = w._lo_hi(w.a0 + half, w.a1 - half, y1, y1 + 0.06, -half - 0.03, half + 0.03)
        shell.stone.box_between(lo, hi, "#8c8a84")


def interior(shell, storey, walls, y0, y1):
    out = []
    for axis, line, a0, a1, ops in walls:
        w = Wall(axis, line, a0, a1, y0, y1 - y0, P.T_INT, ops)
        w.faces(shell.plaster, color=PLASTER0 if storey == 0 else PLASTER1)
        w.skirting(shell.trim, color="#5a4a3c")
        if storey == 0:
            w.wainscot(shell.wainscot, 1.2)
        w.frames(shell.trim, color="#e8e4dc")
        out.append(w)
    return out


# ---------------------------------------------------------------------------
# Floors, ceilings, roof

WEST_HOLE = Rect(-8 + P.T_INT / 2, P.IZ0, -5.905, -0.2)  # over the west flight
EAST_HOLE = Rect(21.95, 3.6, P.IX1, 8.4)


def floors(shell):
    inner = Rect(P.X0, P.Z0, P.X1, P.Z1)
    kinds0 = {
        "WardS1": ("tiles", "#c2c8bc"), "WardS2": ("tiles", "#b8bfb2"), "WardS3": ("tiles", "#c2c8bc"),
        "WardN1": ("tiles", "#b8bfb2"), "WardN2": ("tiles", "#c2c8bc"), "WardN3": ("tiles", "#b8bfb2"),
        "WardCorridor": ("tiles", "#d0ccc0"), "Hall": ("tiles", "#d8d0c0"), "Waiting": ("tiles", "#c8c0b0"),
        "EastCorridor": ("tiles", "#d0ccc0"), "BackCorridor": ("concrete", "#a8a49c"),
        "Lab": ("tiles", "#d8dcd8"), "EastStairs": ("concrete", "#a0a098"),
        "Cafeteria": ("tiles", "#c8b8a0"), "Kitchen": ("tiles", "#e0e0d8"),
    }
    kinds1 = {
        "StoreRoom": ("concrete", "#a8a49c"), "OfficeA": ("wood", "#c0a890"), "WestStairwell": ("concrete", "#a0a098"),
        "OfficeB": ("wood", "#b8a088"), "Records": ("wood", "#a89880"), "StaffRoom": ("tiles", "#c8c4b0"),
        "Washroom": ("tiles", "#e0e4e4"), "OfficeC": ("wood", "#b8a088"), "Examination": ("tiles", "#d8dcd8"),
        "PhoneRoom": ("wood", "#a89070"), "OfficeD": ("wood", "#c0a890"), "DayRoom": ("tiles", "#c8c0b0"),
        "BalconyRoom": ("tiles", "#c8c8c0"), "EastLanding": ("concrete", "#a0a098"),
        "UpperCorridor": ("tiles", "#d0ccc0"),
    }
    target = {"tiles": shell.floor_tiles, "wood": shell.floor_wood, "concrete": shell.floor_conc}
    for name, r in P.ROOMS0.items():
        kind, col = kinds0[name]
        target[kind].plane(r.w, r.d, (r.cx, P.GROUND, r.cz), col)
    holes = [("hole", WEST_HOLE), ("hole", EAST_HOLE)]
    for name, r in P.ROOMS1.items():
        kind, col = kinds1[name]
        for rr in paint(r, holes).get(None, []):
            target[kind].plane(rr.w, rr.d, (rr.cx, P.UPPER, rr.cz), col)
    # The slab between the storeys: its underside is the ground-floor ceiling.
    for rr in paint(Rect(P.IX0, P.IZ0, P.IX1, P.IZ1), holes).get(None, []):
        shell.ceiling.box_between((rr.x0, P.CEIL0, rr.z0), (rr.x1, P.UPPER - 0.01, rr.z1), "#c8c8c0")
    # Roof slab and its top.
    shell.ceiling.box_between((P.IX0, P.CEIL1, P.IZ0), (P.IX1, P.ROOF - 0.02, P.IZ1), "#c0bcb0")
    shell.roof.plane(P.IX1 - P.IX0, P.IZ1 - P.IZ0, (0, P.ROOF, (P.IZ0 + P.IZ1) / 2), "#6c6a66")
    del inner
    # Thresholds of the exterior doors (across the wall's thickness).
    half = P.T_EXT / 2
    for o, line, y in ((P.ENTRANCE, P.Z0, P.GROUND), (P.BACK_DOOR, P.Z1, P.GROUND), (P.BALCONY_DOOR, P.Z1, P.UPPER)):
        shell.stone.box_between((o.a0, y - 0.2, line - half), (o.a1, y, line + half), "#9a9890")


def stairs(shell):
    """Both staircases (solid flights, walkable) with their rails."""
    out = []
    ws, es = P.WEST_STAIRS, P.EAST_STAIRS
    for name, s, colour in (("WestStairs", ws, "#b0aca4"), ("EastStairs", es, "#a4a098")):
        m = Mesh(0.0)
        m.stairs(s["width"], P.UPPER, s["run"], s["steps"], (s["x"], 0, s["z0"]), colour)
        # Nosings: a darker strip on each tread's front edge.
        rise, run = P.UPPER / s["steps"], s["run"] / s["steps"]
        for i in range(s["steps"]):
            m.box((s["width"], 0.012, 0.05), (s["x"], rise * (i + 1) + 0.006, s["z0"] + run * i + 0.025), "#505048")
        out.append(solid(name, m, "concrete", nav="walkable",
                         comment="%d steps of %.2f m" % (s["steps"], rise)))
    # Sloped handrails: the open side of each flight.
    for name, s, x in (("WestRail", ws, ws["x"] + ws["width"] / 2 - 0.04),
                       ("EastRail", es, es["x"] - es["width"] / 2 + 0.04)):
        length = math.hypot(s["run"], P.UPPER)
        pitch = -math.degrees(math.atan2(P.UPPER, s["run"]))
        m = Mesh(0)
        m.box((0.05, 0.05, length + 0.3), (0, 0.95, 0), "#6a6e70")
        m.box((0.03, 0.03, length + 0.3), (0, 0.45, 0), "#6a6e70")
        mid = (x, P.UPPER / 2, s["z0"] + s["run"] / 2)
        out.append(visual(name, m, "metal", mid, (pitch, 0, 0)))
        posts = Mesh(0)
        n = int(s["run"] / 0.9) + 1
        above = 0.95 / math.cos(math.radians(-pitch))  # the rail's height over the nosing line
        for i in range(n + 1):
            z = s["z0"] + 0.15 + i * (s["run"] - 0.3) / n
            slope_y = P.UPPER * (z - s["z0"]) / s["run"]
            step_top = math.ceil((z - s["z0"]) / (s["run"] / s["steps"])) * P.UPPER / s["steps"]
            top = slope_y + above
            posts.box((0.04, top - step_top, 0.04), (x, (step_top + top) / 2, z), "#6a6e70")
        out.append(visual(name + "Posts", posts, "metal"))
    # The upper railing round the east stair opening.
    r = Mesh(0)
    x = EAST_HOLE.x0 - 0.03
    for z in (EAST_HOLE.z0, (EAST_HOLE.z0 + EAST_HOLE.z1) / 2, EAST_HOLE.z1 - 0.1):
        r.box((0.05, 1.0, 0.05), (x, P.UPPER + 0.5, z))
    r.box((0.06, 0.06, EAST_HOLE.d), (x, P.UPPER + 1.0, EAST_HOLE.cz))
    r.box((0.04, 0.04, EAST_HOLE.d), (x, P.UPPER + 0.5, EAST_HOLE.cz))
    z = EAST_HOLE.z0 - 0.03
    r.box((EAST_HOLE.w, 0.06, 0.06), (EAST_HOLE.cx, P.UPPER + 1.0, z))
    r.box((EAST_HOLE.w, 0.04, 0.04), (EAST_HOLE.cx, P.UPPER + 0.5, z))
    r.box((0.05, 1.0, 0.05), (EAST_HOLE.x1 - 0.05, P.UPPER + 0.5, z))
    out.append(obj("EastOpeningRail", components=comps(
        mesh_filter(r), mesh_renderer("metal", True), mesh_collider())))
    return out


def balcony_and_fire_escape(shell):
    """The balcony outside the glass door and the steel fire escape down to
    the yard (open treads, walkable)."""
    b = P.BALCONY
    shell.floor_conc.box_between((b.x0, P.UPPER - 0.25, b.z0), (b.x1, P.UPPER, b.z1), "#8a8880")
    rail = Mesh(0)
    for x0, z0, x1, z1 in ((b.x0, b.z1 - 0.05, b.x1, b.z1), (b.x0, b.z0, b.x0 + 0.05, b.z1)):
        rail.box_between((x0, P.UPPER + 1.0, z0), (x1, P.UPPER + 1.06, z1), "#4a3e36")
        rail.box_between((x0, P.UPPER + 0.1, z0), (x1, P.UPPER + 0.14, z1), "#4a3e36")
    for i in range(11):
        rail.box((0.03, 0.9, 0.03), (b.x0 + 0.1 + i * (b.w - 0.2) / 10, P.UPPER + 0.55, b.z1 - 0.025), "#4a3e36")
    for i in range(5):
        rail.box((0.03, 0.9, 0.03), (b.x0 + 0.025, P.UPPER + 0.55, b.z0 + 0.1 + i * (b.d - 0.2) / 4), "#4a3e36")
    out = [obj("BalconyRail", components=comps(mesh_filter(rail), mesh_renderer("rust", True), mesh_collider()))]
    fe = P.FIRE_ESCAPE
    rise, run = P.UPPER / fe["steps"], fe["run"] / fe["steps"]
    treads = Mesh(0)
    for i in range(fe["steps"]):
        # Step i (from the bottom) has its top at rise * (i + 1).
        x = fe["x_top"] + fe["run"] - run * (i + 0.5)
        treads.box((run + 0.01, 0.05, fe["width"]), (x, rise * (i + 1) - 0.025, fe["z"]), "#5a4a40")
    out.append(obj("FireEscape", comment="Steel fire escape from the balcony down to the yard",
                   components=comps(mesh_filter(treads), mesh_renderer("rust", True), mesh_collider(),
                                    nav_source("walkable"))))
    length = math.hypot(fe["run"], P.UPPER)
    ang = math.degrees(math.atan2(P.UPPER, fe["run"]))
    mid_x = fe["x_top"] + fe["run"] / 2
    for side, dz in (("N", fe["width"] / 2 + 0.03), ("S", -fe["width"] / 2 - 0.03)):
        m = Mesh(0)
        m.box((0.05, 0.25, length), (0, 0, 0), "#4a3e36")
        if side == "N":
            m.box((0.04, 0.05, length), (0, 0.95, 0), "#4a3e36")
        # Yaw 90 turns the stringer along +x; the pitch tilts it down toward the foot (east).
        out.append(visual("FireEscapeStringer" + side, m, "rust", (mid_x, P.UPPER / 2, fe["z"] + dz),
                          (ang, 90, 0)))
    posts = Mesh(0)
    for i in range(5):
        x = fe["x_top"] + 0.2 + i * (fe["run"] - 0.4) / 4
        top = P.UPPER * (1 - (x - fe["x_top"]) / fe["run"])
        posts.box((0.04, top + 0.95, 0.04), (x, (top + 0.95) / 2, fe["z"] + fe["width"] / 2 + 0.03), "#4a3e36")
    posts.box((0.12, P.UPPER, 0.12), (b.x1 - 0.1, P.UPPER / 2, b.z1 - 0.1), "#4a3e36")
    posts.box((0.12, P.UPPER, 0.12), (b.x0 + 0.1, P.UPPER / 2, b.z1 - 0.1), "#4a3e36")
    out.append(obj("FireEscapePosts", components=comps(mesh_filter(posts), mesh_renderer("rust", True),
                                                       mesh_collider(), nav_source("notWalkable"))))
    return out


# ---------------------------------------------------------------------------
# Window panes, boarded windows


BOARDED = {(0, "south", -16.0), (0, "north", 14.0), (1, "south", 8.0), (1, "north", -6.0), (0, "east", -4.0)}
BROKEN = {(0, "south", 11.0), (1, "south", -18.0), (1, "north", 10.0), (0, "west", 6.3), (1, "east", 6.0)}


def panes(shell, storey, ext_walls, openings):
    sides = ["south", "north", "west", "east"]
    for w, side in zip(ext_walls, sides):
        for o in openings[side]:
            if o.kind != "window" or o is P.CORRIDOR_WINDOW:
                continue
            key = (storey, side, o.at)
            if key in BROKEN:
                # A few shards left at the bottom of the frame.
                lo, hi = w._lo_hi(o.a0 + FRAME, o.a0 + FRAME + 0.3, w.y0 + o.bottom, w.y0 + o.bottom + 0.35, -0.01, 0.01)
                shell.panes.box_between(lo, hi)
                continue
            w.pane(o, shell.panes)
            if key in BOARDED:
                s = -1 if side in ("south", "west") else 1
                for k, y in enumerate((0.25, 0.65, 1.05)):
                    yy = w.y0 + o.bottom + y
                    lo, hi = w._lo_hi(o.a0 - 0.1, o.a1 + 0.1, yy, yy + 0.22, s * 0.16, s * 0.19)
                    shell.boards.box_between(lo, hi, "#8a7050" if k % 2 else "#6a5440")
            # Muntins: a cross bar in each pane.
            ym = w.y0 + (o.bottom + o.top) / 2
            lo, hi = w._lo_hi(o.a0, o.a1, ym - 0.025, ym + 0.025, -0.03, 0.03)
            shell.trim.box_between(lo, hi, "#e8e4dc")


def shell_objects(shell):
    c = shell.cells
    walls = []
    for cat in ("Brick", "Plaster"):
        walls += c.objects(cat)
    fl = []
    for cat in ("FloorTiles", "FloorBoards", "FloorConcrete", "Ceiling", "Stone"):
        fl += c.objects(cat)
    return [
        group("Walls", walls, [nav_source("notWalkable")], comment="Walls block the navigation mesh"),
        group("Floors", fl, [nav_source("walkable")], comment="Floors and slabs are walked on"),
        group("Roof", c.objects("Roof"), [nav_source("notWalkable")]),
        group("Trim", c.objects("Trim") + c.objects("Wainscot") + c.objects("Boards") + c.objects("Rails")),
        group("Panes", c.objects("Panes")),
        group("Steel", c.objects("Steel"), [nav_source("notWalkable")]),
    ]
