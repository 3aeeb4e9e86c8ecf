"""Furniture and props of the Ward, each built in its own frame: origin on the
floor at the middle of the piece, +z its front. An object places it (position
and yaw). Furniture blocks the navigation mesh (NotWalkable: a bed's or a
shelf's top never becomes a walkable island) and carries one box collider.
"""

from ward_mesh import (Mesh, box_collider, comps, light, mesh_filter, mesh_renderer, nav_source,
                       obj)

METAL_DARK = "#5a5e62"
RUBBER = "#1c1c1e"


def _piece(name, position, yaw, parts, size, center, nav=True, layer=None, tag=None, first=None,
           comment=None, static=True):
    """A furniture object: one child per material (Mesh, material) pair, a box
    collider of `size` at `center`; `first` goes before the meshes (the hiding
    pose of a hiding place)."""
    children = [first] if first else []
    own = []
    for i, (mesh, material) in enumerate(parts):
        if mesh.empty():
            continue
        if i == 0 and first is not None:
            # A hiding place keeps its own mesh on itself: the first child is the pose.
            own = [mesh_filter(mesh), mesh_renderer(material, static)]
            continue
        children.append(obj(material.capitalize() if len(parts) > 1 else "Mesh",
                            components=[mesh_filter(mesh), mesh_renderer(material, static)]))
    # Unique child names when two parts share a material.
    seen = {}
    for c in children:
        n = c["name"]
        if n in seen:
            seen[n] += 1
            c["name"] = "%s%d" % (n, seen[n])
        else:
            seen[n] = 1
    return obj(name, position, (0, yaw, 0), layer=layer, tag=tag, comment=comment,
               components=comps(*own, box_collider(size, center),
                                nav_source("notWalkable") if nav else None),
               children=children)


# ---------------------------------------------------------------------------
# Ward furniture


def bed(name, position, yaw, rumpled=0.0):
    """A hospital bed, 0.9 x 2.0 m; the head at -z."""
    frame, linen = Mesh(0), Mesh(0)
    w, l = 0.9, 2.0
    frame.color("#8a9094")
    for sx in (-1, 1):
        # Legs run up into the head and foot posts.
        frame.box((0.04, 1.0, 0.04), (sx * (w / 2 - 0.03), 0.5, -l / 2 + 0.03))
        frame.box((0.04, 0.78, 0.04), (sx * (w / 2 - 0.03), 0.39, l / 2 - 0.03))
        frame.box((0.04, 0.06, l), (sx * (w / 2 - 0.03), 0.42, 0))
    frame.box((w, 0.04, 0.03), (0, 0.98, -l / 2 + 0.03))
    frame.box((w, 0.22, 0.02), (0, 0.78, -l / 2 + 0.03))
    frame.box((w, 0.03, 0.03), (0, 0.76, l / 2 - 0.03))
    linen.color("#d8d6cc")
    linen.box((w - 0.06, 0.14, l - 0.08), (0, 0.52, 0))
    linen.box((0.56, 0.09, 0.34), (0, 0.63, -l / 2 + 0.25), "#e6e4da")
    linen.box((w - 0.02, 0.04, 0.9), (rumpled * 0.08, 0.61, 0.35 + rumpled * 0.1), "#b8b4a0")
    return _piece(name, position, yaw, [(frame, "metal"), (linen, "sheet")],
                  (w, 1.0, l), (0, 0.5, 0))


def bedside(name, position, yaw):
    m = Mesh(0)
    m.box((0.45, 0.7, 0.42), (0, 0.35, 0), "#c8b8a0")
    m.box((0.47, 0.03, 0.44), (0, 0.715, 0), "#a89880")
    m.box((0.38, 0.01, 0.01), (0, 0.52, 0.215), "#403830")
    m.box((0.08, 0.02, 0.02), (0, 0.45, 0.22), "#505050")
    return _piece(name, position, yaw, [(m, "wood")], (0.45, 0.73, 0.42), (0, 0.365, 0))


def cupboard_mesh(w=1.0, h=2.0, d=0.6, tint="#ffffff"):
    m = Mesh(0)
    m.box((w, h - 0.08, d), (0, 0.04 + (h - 0.08) / 2, 0), tint)
    m.box((w + 0.04, 0.05, d + 0.04), (0, h - 0.025, 0), "#d0c8c0")
    m.box((w - 0.04, 0.08, d - 0.04), (0, 0.04, 0), "#605850")
    # Two doors: the gap between them and the handles.
    m.box((0.012, h - 0.2, 0.01), (0, h / 2, d / 2 + 0.004), "#302820")
    for sx in (-1, 1):
        m.box((0.025, 0.16, 0.03), (sx * 0.05, h * 0.52, d / 2 + 0.015), "#484848")
    return m


def hiding_pose(yaw_local=0.0, z=0.0, x=0.0):
    """The first child of a hiding place: the player's pose inside, forward out."""
    return obj("HidePose", (x, 0, z), (0, yaw_local, 0),
               comment="Hiding pose: the player's position (feet) and orientation; forward points out.")


def cupboard(name, position, yaw, material="wood_dark", hiding=True, w=1.0, h=2.0, d=0.6):
    """A tall two-door cupboard; as a hiding place its first child is the pose
    (inside, facing out of the doors)."""
    m = cupboard_mesh(w, h, d)
    first = hiding_pose(0, 0) if hiding else None
    return _piece(name, position, yaw, [(m, material)], (w, h, d), (0, h / 2, 0),
                  first=first, layer="Interactable" if hiding else None)


def locker_bank(name, position, yaw, doors=3, hiding=False):
    """Metal lockers; with `hiding` the middle pair is a hiding place (first
    child the pose)."""
    m = Mesh(0)
    w, h, d = 0.45 * doors, 1.95, 0.55
    m.box((w, h - 0.1, d), (0, 0.1 + (h - 0.1) / 2, 0), "#7c8a84")
    m.box((w, 0.1, d - 0.06), (0, 0.05, -0.02), "#3a3e3c")
    for i in range(doors):
        x = -w / 2 + 0.45 * (i + 0.5)
        if i:
            m.box((0.01, h - 0.16, 0.01), (x - 0.225, 0.1 + (h - 0.1) / 2, d / 2 + 0.004), "#303634")
        for v in range(3):
            m.box((0.26, 0.012, 0.01), (x, 1.55 + v * 0.05, d / 2 + 0.004), "#404844")
        m.box((0.03, 0.12, 0.03), (x + 0.15, 1.0, d / 2 + 0.015), "#2c2c2c")
    first = hiding_pose(0, 0) if hiding else None
    return _piece(name, position, yaw, [(m, "metal")], (w, h, d), (0, h / 2, 0), first=first,
                  layer="Interactable" if hiding else None)


# ---------------------------------------------------------------------------
# Tables, chairs, desks


def table(name, position, yaw, w=1.6, d=0.8, h=0.75, top_color="#d8d0c0"):
    top, legs = Mesh(0), Mesh(0)
    top.box((w, 0.04, d), (0, h - 0.02, 0), top_color)
    top.box((w - 0.1, 0.08, 0.02), (0, h - 0.08, d / 2 - 0.06), "#a09888")
    top.box((w - 0.1, 0.08, 0.02), (0, h - 0.08, -d / 2 + 0.06), "#a09888")
    legs.color(METAL_DARK)
    for sx in (-1, 1):
        for sz in (-1, 1):
            legs.box((0.04, h - 0.04, 0.04), (sx * (w / 2 - 0.07), (h - 0.04) / 2, sz * (d / 2 - 0.07)))
    return _piece(name, position, yaw, [(top, "wood"), (legs, "metal")], (w, h, d), (0, h / 2, 0))


def chair(name, position, yaw, tipped=False):
    """A canteen chair facing +z (its back at -z): seat, back, four legs (the
    back legs run up into the back)."""
    m = Mesh(0)
    s = 0.42
    m.box((s, 0.035, s), (0, 0.45, 0), "#6a5848")
    m.box((s, 0.28, 0.03), (0, 0.79, -s / 2 + 0.02))
    m.color(METAL_DARK)
    for sx in (-1, 1):
        m.box((0.025, 0.44, 0.025), (sx * (s / 2 - 0.03), 0.22, s / 2 - 0.03))
        m.box((0.025, 0.92, 0.025), (sx * (s / 2 - 0.03), 0.46, -s / 2 + 0.02))
    rot = (0, yaw, 0) if not tipped else (0, yaw, 90)
    pos = position if not tipped else (position[0], position[1] + 0.22, position[2])
    o = _piece(name, pos, yaw, [(m, "wood")], (s, 0.95, s), (0, 0.47, 0))
    o["rotation"] = list(rot)
    return o


def desk(name, position, yaw, w=1.4, d=0.7):
    m = Mesh(0)
    h = 0.76
    m.box((w, 0.04, d), (0, h - 0.02, 0), "#b89878")
    m.box((0.4, h - 0.04, d - 0.04), (w / 2 - 0.22, (h - 0.04) / 2, 0), "#a08868")
    m.box((0.03, h - 0.04, d - 0.04), (-w / 2 + 0.03, (h - 0.04) / 2, 0), "#a08868")
    m.box((w - 0.1, 0.4, 0.02), (0, h - 0.26, -d / 2 + 0.04), "#907858")
    for i in range(3):
        m.box((0.34, 0.005, 0.01), (w / 2 - 0.22, 0.2 + i * 0.2, d / 2 - 0.015), "#302820")
        m.box((0.08, 0.015, 0.02), (w / 2 - 0.22, 0.28 + i * 0.2, d / 2 - 0.01), "#404040")
    return _piece(name, position, yaw, [(m, "wood")], (w, h, d), (0, h / 2, 0))


def office_chair(name, position, yaw):
    m = Mesh(0)
    m.color("#2a2c30")
    m.box((0.46, 0.08, 0.46), (0, 0.48, 0))
    m.box((0.44, 0.5, 0.06), (0, 0.85, -0.22))
    m.box((0.05, 0.4, 0.05), (0, 0.24, 0), METAL_DARK)
    m.box((0.56, 0.03, 0.05), (0, 0.04, 0), METAL_DARK)
    m.box((0.05, 0.03, 0.56), (0, 0.04, 0), METAL_DARK)
    return _piece(name, position, yaw, [(m, "metal")], (0.5, 1.1, 0.5), (0, 0.55, 0))


def filing_cabinet(name, position, yaw, drawers=4):
    m = Mesh(0)
    h = 0.33 * drawers
    m.box((0.47, h, 0.62), (0, h / 2, 0), "#8c9498")
    # One bar across the drawer fronts: the handles read from a distance.
    m.box((0.12, h - 0.25, 0.03), (0, h / 2 + 0.05, 0.32), "#505458")
    return _piece(name, position, yaw, [(m, "metal")], (0.47, h, 0.62), (0, h / 2, 0))


def bench(name, position, yaw, w=1.8):
    m = Mesh(0)
    m.box((w, 0.04, 0.4), (0, 0.45, 0), "#8a6a50")
    m.box((w, 0.28, 0.03), (0, 0.8, -0.21), "#8a6a50")
    m.color(METAL_DARK)
    for sx in (-1, 1):
        m.box((0.04, 0.44, 0.36), (sx * (w / 2 - 0.1), 0.22, -0.02))
        m.box((0.04, 0.5, 0.03), (sx * (w / 2 - 0.1), 0.7, -0.22))
    return _piece(name, position, yaw, [(m, "wood")], (w, 0.95, 0.45), (0, 0.47, -0.02))


# ---------------------------------------------------------------------------
# Shelves, counters, lab


def shelf(name, position, yaw, w=1.8, d=0.5, h=2.0, boards=4, cargo=None):
    """A metal shelf; `cargo` (list of (x, board, size, colour)) puts boxes on boards."""
    frame, boxes = Mesh(0), Mesh(0)
    frame.color("#70767a")
    for sx in (-1, 1):
        for sz in (-1, 1):
            frame.box((0.04, h, 0.04), (sx * (w / 2 - 0.02), h / 2, sz * (d / 2 - 0.02)))
    for i in range(boards):
        y = 0.12 + i * (h - 0.2) / max(1, boards - 1)
        frame.box((w, 0.025, d), (0, y, 0))
    for (x, b, size, col) in cargo or []:
        y = 0.12 + b * (h - 0.2) / max(1, boards - 1) + 0.0125
        boxes.box(size, (x, y + size[1] / 2, 0), col)
    return _piece(name, position, yaw, [(frame, "metal"), (boxes, "wood")], (w, h, d), (0, h / 2, 0))


def board_y(b, h=2.0, boards=4):
    """Height of the top of board `b` of a shelf()."""
    return 0.12 + b * (h - 0.2) / max(1, boards - 1) + 0.0125


def counter(name, position, yaw, w=3.0, d=0.7, h=0.95, material="wood", top_color="#c8c0b0"):
    m = Mesh(0)
    m.box((w, h - 0.04, d - 0.05), (0, (h - 0.04) / 2, -0.025), "#a89888")
    m.box((w + 0.04, 0.04, d), (0, h - 0.02, 0), top_color)
    m.box((w, 0.1, d - 0.12), (0, 0.05, -0.08), "#403830")
    return _piece(name, position, yaw, [(m, material)], (w, h, d), (0, h / 2, 0))


def lab_bench(name, position, yaw, w=2.4, sink=False):
    m, top = Mesh(0), Mesh(0)
    d, h = 0.7, 0.9
    m.box((w, h - 0.05, d - 0.04), (0, (h - 0.05) / 2, -0.02), "#c8ccc8")
    n = max(1, int(w / 0.6))
    for i in range(1, n):
        m.box((0.01, h - 0.2, 0.01), (-w / 2 + i * w / n, (h - 0.05) / 2, d / 2 - 0.035), "#505450")
    top.box((w + 0.02, 0.05, d), (0, h - 0.025, 0), "#2c3230")
    if sink:
        top.box((0.5, 0.01, 0.4), (w / 4, h + 0.001, 0), "#707878")
        top.box((0.04, 0.3, 0.04), (w / 4, h + 0.15, -0.28), "#909898")
        top.box((0.04, 0.04, 0.2), (w / 4, h + 0.3, -0.2), "#909898")
    return _piece(name, position, yaw, [(m, "metal"), (top, "concrete")], (w, h, d), (0, h / 2, 0))


def jars(name, position, yaw, count=5, seed=0):
    """Glass jars and bottles on a bench top (decoration, no collider)."""
    m = Mesh(0)
    for i in range(count):
        x = -0.5 + i * 0.22
        r = 0.04 + ((i * 7 + seed) % 3) * 0.012
        hh = 0.12 + ((i * 5 + seed) % 4) * 0.04
        m.cylinder(r, hh, 6, (x, 0, ((i * 3 + seed) % 3) * 0.08 - 0.08))
    return obj(name, position, (0, yaw, 0), components=[mesh_filter(m), mesh_renderer("glass", True)])


# ---------------------------------------------------------------------------
# Noise props (loose, physics props later): stacked trays and bottles


def tray_stack(name, position, yaw, count=6):
    m = Mesh(0)
    for i in range(count):
        m.box((0.46, 0.022, 0.34), ((i % 2) * 0.01, 0.011 + i * 0.024, 0), "#8a9a78" if i % 2 else "#7a8a6a")
    h = count * 0.024
    return obj(name, position, (0, yaw, 0), layer="Props",
               components=comps(mesh_filter(m), mesh_renderer("metal", False),
                                box_collider((0.46, h, 0.34), (0, h / 2, 0))))


def bottle(name, position, colour="#6a8a70"):
    m = Mesh(0)
    m.cylinder(0.04, 0.2, 6, (0, 0, 0), colour)
    m.cylinder(0.015, 0.07, 5, (0, 0.2, 0), colour)
    return obj(name, position, layer="Props",
               components=comps(mesh_filter(m), mesh_renderer("glass", False),
                                box_collider((0.08, 0.27, 0.08), (0, 0.135, 0))))


# ---------------------------------------------------------------------------
# Lamps


def ceiling_lamp(name, position, lit, colour="#ffd9a0", intensity=1.2, range_=7.0, flicker=False,
                 yaw=0):
    """A fluorescent fitting under the ceiling (position: its top). A lit one
    carries its point light, as a child named "Light"."""
    body, tube = Mesh(0), Mesh(0)
    body.box((1.25, 0.05, 0.22), (0, -0.025, 0), "#8a8e90")
    tube.box((1.15, 0.035, 0.1), (0, -0.065, 0), "#ffffff" if lit else "#c8ccc8")
    children = [obj("Tube", components=[mesh_filter(tube), mesh_renderer("bulb" if lit else "metal", not lit)])]
    if lit:
        children.append(obj("Light", (0, -0.3, 0), components=[light("Point", colour, intensity, range_)],
                            comment="Flickers (a flicker behaviour drives it)" if flicker else None))
    return obj(name, position, (0, yaw, 0), components=[mesh_filter(body), mesh_renderer("metal", True)],
               children=children)


def wall_lamp(name, position, yaw, lit, colour="#ffc880", intensity=1.4, range_=9.0):
    """An outdoor bracket lamp on a wall facing +z (position: the bracket on the wall)."""
    body, bulb = Mesh(0), Mesh(0)
    body.box((0.08, 0.08, 0.3), (0, 0, 0.15), "#303234")
    body.box((0.3, 0.05, 0.25), (0, 0.02, 0.32), "#303234")
    bulb.box((0.14, 0.08, 0.14), (0, -0.04, 0.32), "#ffffff" if lit else "#505050")
    children = [obj("Bulb", components=[mesh_filter(bulb), mesh_renderer("bulb" if lit else "metal", not lit)])]
    if lit:
        children.append(obj("Light", (0, -0.4, 0.6), components=[light("Point", colour, intensity, range_)]))
    return obj(name, position, (0, yaw, 0), components=[mesh_filter(body), mesh_renderer("metal", True)],
               children=children)


def lamp_post(name, position, lit, colour="#ffc070", intensity=1.6, range_=13.0, h=4.5, yaw=0):
    pole, bulb = Mesh(0), Mesh(0)
    pole.cylinder(0.09, h, 6, (0, 0, 0), "#3a3c3e")
    pole.box((0.08, 0.08, 0.9), (0, h - 0.05, 0.4), "#3a3c3e")
    pole.box((0.36, 0.12, 0.5), (0, h - 0.08, 0.9), "#2c2e30")
    bulb.box((0.3, 0.04, 0.42), (0, h - 0.16, 0.9), "#ffffff" if lit else "#505050")
    children = [obj("Bulb", components=[mesh_filter(bulb), mesh_renderer("bulb" if lit else "metal", not lit)])]
    if lit:
        children.append(obj("Light", (0, h - 0.5, 0.9), components=[light("Point", colour, intensity, range_)]))
    return obj(name, position, (0, yaw, 0),
               components=comps(mesh_filter(pole), mesh_renderer("metal", True),
                                box_collider((0.2, h, 0.2), (0, h / 2, 0)), nav_source("notWalkable")),
               children=children)


# ---------------------------------------------------------------------------
# Set dressing


def curtain(name, position, yaw, w=1.8, h=1.9, open_=0.3):
    """A ward curtain on its ceiling rail, half drawn: a few folds."""
    cloth, rail = Mesh(0), Mesh(0)
    rail.box((w, 0.03, 0.03), (0, h + 0.35, 0), "#8a8e90")
    for sx in (-1, 1):
        rail.box((0.02, 0.35, 0.02), (sx * w / 2, h + 0.52, 0), "#8a8e90")
    n = 5
    drawn = w * (1 - open_)
    for i in range(n):
        x = -w / 2 + drawn * (i + 0.5) / n
        cloth.box((drawn / n + 0.03, h - 0.25, 0.02), (x, 0.25 + (h - 0.25) / 2 + 0.1, 0.03 * (i % 2)),
                  "#b8c8c0" if i % 2 else "#a8b8b0")
    return obj(name, position, (0, yaw, 0),
               components=[mesh_filter(cloth), mesh_renderer("sheet", True)],
               children=[obj("Rail", components=[mesh_filter(rail), mesh_renderer("metal", True)])])


def wheelchair(name, position, yaw):
    frame, wheels = Mesh(0), Mesh(0)
    frame.box((0.46, 0.05, 0.45), (0, 0.5, 0), "#3a3c3e")
    frame.box((0.46, 0.42, 0.04), (0, 0.78, -0.22), "#3a3c3e")
    for sx in (-1, 1):
        frame.box((0.03, 0.9, 0.03), (sx * 0.25, 0.5, -0.22), "#8a8e90")
        frame.box((0.03, 0.03, 0.5), (sx * 0.25, 0.72, 0.0), "#8a8e90")
        frame.box((0.03, 0.5, 0.03), (sx * 0.2, 0.25, 0.22), "#8a8e90")
    for sx in (-1, 1):
        frame.cylinder(0.06, 0.04, 6, (sx * 0.2, 0, 0.3), "#202020")
    for sx in (-1, 1):
        wheels.cylinder(0.3, 0.03, 10, (0, -0.015, 0), "#2a2a2c")
    children = [obj("Wheel%s" % ("L" if sx < 0 else "R"), (sx * 0.29, 0.3, -0.05), (0, 0, 90),
                    components=[mesh_filter(wheels), mesh_renderer("metal", True)]) for sx in (-1, 1)]
    o = _piece(name, position, yaw, [(frame, "metal")], (0.65, 0.95, 0.7), (0, 0.47, 0))
    o["children"] = o.get("children", []) + children
    return o


def papers(name, position, seed=0, count=6, spread=1.2):
    """Loose sheets and files on the floor (no collider)."""
    m = Mesh(0)
    for i in range(count):
        a = (i * 7 + seed * 3) % 11 / 11.0
        b = (i * 5 + seed * 7) % 13 / 13.0
        m.box((0.21 + 0.05 * (i % 2), 0.004, 0.3 - 0.04 * (i % 3)), ((a - 0.5) * spread, 0.002 + 0.002 * i,
                                                                     (b - 0.5) * spread),
              "#d8d4c4" if i % 3 else "#c8b890")
    return obj(name, position, (0, seed * 37 % 360, 0), components=[mesh_filter(m), mesh_renderer("sheet", True)])


def reception_desk(name, position, yaw, w=3.2):
    """A reception counter: a raised front with a ledge, the desk behind it."""
    m, top = Mesh(0), Mesh(0)
    m.box((w, 1.1, 0.06), (0, 0.55, 0.3), "#a08878")
    m.box((0.06, 1.1, 0.66), (-w / 2 + 0.03, 0.55, 0.0), "#a08878")
    m.box((0.06, 1.1, 0.66), (w / 2 - 0.03, 0.55, 0.0), "#a08878")
    m.box((w, 0.73, 0.55), (0, 0.365, -0.05), "#8a7464")
    m.box((w - 0.4, 0.02, 0.01), (0, 0.55, 0.335), "#5a4a3c")
    top.box((w + 0.06, 0.04, 0.3), (0, 1.12, 0.33), "#c8c0b0")
    top.box((w, 0.03, 0.6), (0, 0.745, -0.05), "#c8c0b0")
    top.box((0.4, 0.3, 0.3), (-0.6, 0.91, -0.15), "#2a2c2e")
    top.box((0.45, 0.02, 0.15), (-0.6, 0.77, 0.05), "#3a3c3e")
    top.box((0.3, 0.04, 0.22), (0.6, 0.78, -0.1), "#d8d4c4")
    return _piece(name, position, yaw, [(m, "wood"), (top, "plaster")], (w, 1.14, 0.7), (0, 0.57, 0))


def notice_board(name, position, yaw, w=1.4):
    m = Mesh(0)
    m.box((w, 0.9, 0.03), (0, 1.5, 0.015), "#6a5038")
    for i in range(5):
        m.box((0.21, 0.28, 0.005), (-w / 2 + 0.2 + i * 0.25, 1.5 + (0.12 if i % 2 else -0.1), 0.033),
              "#d8d4c4" if i % 3 else "#c8a880")
    return obj(name, position, (0, yaw, 0), components=[mesh_filter(m), mesh_renderer("wood", True)])
