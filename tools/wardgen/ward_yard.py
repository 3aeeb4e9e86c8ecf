"""The yard round the Ward: ground, fence and main gates with the chain
lock, the guard post, the parking lot with the car, the shed, lamps, trees.

The yard is x -35..35, z -30..30 (fence lines); the main gates sit in the
south fence at x -3..3, hinged on their outer posts.
"""

import math

import ward_doors as D
import ward_plan as P
import ward_props as F
from ward_mesh import (Cells, Mesh, Rect, box_collider, comps, group, light, mesh_filter, mesh_renderer,
                       nav_source, obj, paint)

YX0, YX1, YZ0, YZ1 = -35.0, 35.0, -30.0, 30.0
GATE_HALF = 3.0   # the gate opening is x -3..3
GATE_H = 2.6
GUARD_POST = Rect(4.6, -27.6, 7.1, -25.1)
PARKING = Rect(25.0, -22.0, 34.2, 16.0)
CAR_POS = (30.6, 0, 1.5)
CAR_YAW = 84.0
SHED = Rect(29.0, 21.0, 32.0, 23.4)


def ground(cells):
    """Grass, gravel round the building, asphalt drive and parking: one
    non-overlapping set of planes (no z-fighting), walkable."""
    fp = P.T_EXT / 2
    layers = [
        ("gravel", Rect(P.X0 - 1.6, P.Z0 - 1.6, P.X1 + 1.6, P.Z1 + 1.6)),
        ("gravel", Rect(4.0, P.Z1, 8.0, 20.0)),
        ("asphalt", Rect(-4.2, YZ0, 4.2, P.Z0 - 1.6)),
        ("asphalt", Rect(-9.0, -14.5, 4.2, P.Z0 - 1.6)),
        ("asphalt", Rect(4.2, -20.5, PARKING.x0, -14.5)),
        ("asphalt", PARKING),
        ("building", Rect(P.X0 - fp, P.Z0 - fp, P.X1 + fp, P.Z1 + fp)),
    ]
    pieces = paint(Rect(YX0, YZ0, YX1, YZ1), layers)
    grass = cells.category("Grass", "grass", 3.0)
    gravel = cells.category("Gravel", "gravel", 3.0)
    asphalt = cells.category("Asphalt", "asphalt", 3.0)
    for label, target, col in ((None, grass, "#8a9a78"), ("gravel", gravel, "#b0aca0"),
                               ("asphalt", asphalt, "#8a8a88")):
        for r in pieces.get(label, []):
            target.plane(r.w, r.d, (r.cx, 0, r.cz), col)
    # The road outside the gates, seen through them and lost in the fog: not
    # walked (no navigation source), the level ends at the gates.
    road = cells.category("Road", "asphalt", 4.0)
    verge = cells.category("Verge", "grass", 4.0)
    road.plane(44, 7, (0, 0, YZ0 - 3.6), "#6a6a68")
    verge.plane(44, 5, (0, 0, YZ0 - 9.6), "#6a7a60")
    # Kerbs along the drive and parking markings.
    lines = cells.category("Markings", "concrete", 0, collide=False)
    for x in (-4.2, 4.2):
        lines.box((0.15, 0.06, P.Z0 - 1.6 - YZ0), (x, 0.03, (P.Z0 - 1.6 + YZ0) / 2), "#a8a8a0")
    for i in range(12):
        z = PARKING.z0 + 2.0 + i * 2.8
        lines.box((4.6, 0.008, 0.1), (PARKING.x1 - 2.6, 0.004, z), "#d8d8c8")
    for i in range(9):
        z = PARKING.z0 + 3.4 + i * 3.6
        lines.box((0.12, 0.008, 1.6), (PARKING.x0 + 1.8, 0.004, z), "#c8c0a0")


def fence(cells):
    """Concrete wall with piers on the west, north and east; iron railings on
    the south either side of the gates."""
    wall = cells.category("FenceWall", "concrete", 3.0)
    rail = cells.category("Railing", "rust", 0)
    h = 2.6
    for x0, z0, x1, z1 in ((YX0, YZ1, YX1, YZ1), (YX0, YZ0, YX0, YZ1), (YX1, YZ0, YX1, YZ1)):
        if z0 == z1:
            wall.box_between((x0 - 0.1, 0, z0 - 0.1), (x1 + 0.1, h, z0 + 0.1), "#8a8880")
            n = int((x1 - x0) / 5)
            for i in range(n + 1):
                x = x0 + i * (x1 - x0) / n
                wall.box((0.4, h + 0.2, 0.35), (x, (h + 0.2) / 2, z0), "#7a7870")
        else:
            wall.box_between((x0 - 0.1, 0, z0 + 0.1), (x0 + 0.1, h, z1 - 0.1), "#8a8880")
            n = int((z1 - z0) / 5)
            for i in range(n + 1):
                z = z0 + i * (z1 - z0) / n
                wall.box((0.35, h + 0.2, 0.4), (x0, (h + 0.2) / 2, z), "#7a7870")
    # South: iron railings for 12 m either side of the gates, wall beyond.
    for a0, a1 in ((YX0, -15.5), (15.5, YX1)):
        wall.box_between((a0, 0, YZ0 - 0.1), (a1, h, YZ0 + 0.1), "#8a8880")
        for i in range(int((a1 - a0) / 5) + 1):
            x = a0 + i * (a1 - a0) / int((a1 - a0) / 5)
            wall.box((0.4, h + 0.2, 0.35), (x, (h + 0.2) / 2, YZ0), "#7a7870")
    for a0, a1 in ((-15.5, -GATE_HALF - 0.45), (GATE_HALF + 0.45, 15.5)):
        wall.box_between((a0, 0, YZ0 - 0.12), (a1, 0.5, YZ0 + 0.12), "#8a8880")
        rail.box_between((a0, 2.2, YZ0 - 0.03), (a1, 2.27, YZ0 + 0.03), "#3a3430")
        rail.box_between((a0, 0.6, YZ0 - 0.03), (a1, 0.66, YZ0 + 0.03), "#3a3430")
        n = int((a1 - a0) / 0.4)
        for i in range(n):
            x = a0 + (i + 0.5) * (a1 - a0) / n
            rail.box((0.025, 1.9, 0.025), (x, 1.45, YZ0), "#3a3430")
        m = int((a1 - a0) / 3.0)
        for i in range(m + 1):
            x = a0 + i * (a1 - a0) / m
            wall.box((0.35, 2.6, 0.35), (x, 1.3, YZ0), "#7a7870")
    # Gate piers (brick, with caps).
    piers = cells.category("GatePiers", "brick", 1.0)
    for s in (-1, 1):
        x = s * (GATE_HALF + 0.25)
        piers.box((0.5, 3.1, 0.6), (x, 1.55, YZ0))
        piers.box((0.62, 0.12, 0.72), (x, 3.16, YZ0), "#a09890")


def gates():
    """The two main gates, their chain lock, and the lamp by them."""
    left = D.gate("MainGateLeft", (-GATE_HALF + 0.02, 0, YZ0), GATE_HALF - 0.03, GATE_H, 1,
                  comment="Hinged on the west post; -90 about its forward (up) axis swings it in (north)")
    right = D.gate("MainGateRight", (GATE_HALF - 0.02, 0, YZ0), GATE_HALF - 0.03, GATE_H, -1,
                   comment="Hinged on the east post; +90 about its forward (up) axis swings it in (north)")
    chain = Mesh(0)
    chain.color("#6a6a6a")
    for i in range(7):
        a = i / 6.0
        chain.box((0.05, 0.03, 0.02), (-0.14 + a * 0.28, 1.25 - 0.12 * math.sin(a * math.pi), 0.075))
        chain.box((0.05, 0.03, 0.02), (-0.14 + a * 0.28, 1.25 - 0.12 * math.sin(a * math.pi), -0.075))
    chain.box((0.03, 0.3, 0.18), (-0.15, 1.2, 0))
    chain.box((0.03, 0.3, 0.18), (0.15, 1.2, 0))
    chain.box((0.11, 0.13, 0.05), (0, 1.05, 0.09), "#8a7030")
    chain.box((0.06, 0.06, 0.02), (0, 1.14, 0.09), "#7a7a7a")
    lock = obj("chainLock", (0, 0, YZ0), layer="Interactable",
               comment="Chain and padlock round both gates' inner stiles; destroyed by the pliers",
               components=comps(mesh_filter(chain), mesh_renderer("metal", False),
                                box_collider((0.4, 0.45, 0.3), (0, 1.15, 0.02))))
    return group("Gates", [left, right, lock], position=None,
                 comment="The main gates (quest object 3: their middle)")


def guard_post():
    """The booth inside the gates: a hiding place (first child the pose,
    facing out of its door), with its window "glass (2)" toward the drive."""
    b = GUARD_POST
    w, d, h = b.w, b.d, 2.5
    walls, inside, roof = Mesh(1.0), Mesh(0), Mesh(1.0)
    t = 0.15
    hw, hd = w / 2, d / 2
    # Local frame: origin at the floor centre, +z north (the door side).
    win_z0, win_z1, sill, top = -0.75, 0.75, 1.0, 2.0
    walls.color("#c0b8a8")
    walls.box_between((-hw, 0, -hd), (hw, h, -hd + t))                         # south
    walls.box_between((hw - t, 0, -hd + t), (hw, h, hd - t))                   # east
    walls.box_between((-hw, 0, -hd + t), (-hw + t, sill, hd - t))              # west, under the window
    walls.box_between((-hw, top, -hd + t), (-hw + t, h, hd - t))
    walls.box_between((-hw, sill, -hd + t), (-hw + t, top, win_z0))
    walls.box_between((-hw, sill, win_z1), (-hw + t, top, hd - t))
    walls.box_between((-hw, 0, hd - t), (-0.2, h, hd))                         # north with the door
    walls.box_between((0.7, 0, hd - t), (hw, h, hd))
    walls.box_between((-0.2, 2.1, hd - t), (0.7, h, hd))
    walls.box_between((-hw - 0.02, 0, -hd - 0.02), (hw + 0.02, 0.4, hd + 0.02), "#8a7a70")
    roof.box_between((-hw - 0.25, h, -hd - 0.25), (hw + 0.25, h + 0.14, hd + 0.25), "#5a5a58")
    inside.color("#6a5040")
    inside.box_between((-0.2, 0, hd - t / 2 - 0.02), (0.7, 2.1, hd - t / 2 + 0.02))  # the door, shut
    inside.box((0.03, 0.1, 0.05), (0.6, 1.0, hd + 0.01), "#303030")
    inside.box((0.7, 0.04, 1.4), (-hw + 0.5, 0.8, 0), "#8a6a50")                     # desk under the window
    inside.box((0.6, 0.76, 0.04), (-hw + 0.5, 0.4, -0.68), "#7a5a40")
    inside.box((0.35, 0.3, 0.3), (-hw + 0.45, 0.97, 0.3), "#2a2c2e")                  # monitor
    inside.box((0.4, 0.45, 0.4), (0.2, 0.23, -0.3), "#4a3a30")                        # stool
    frame = Mesh(0)
    frame.color("#e0dcd0")
    for z in (win_z0, win_z1):
        frame.box((0.2, top - sill, 0.06), (-hw + t / 2, (sill + top) / 2, z))
    frame.box((0.2, 0.06, win_z1 - win_z0), (-hw + t / 2, top, 0))
    frame.box((0.28, 0.05, win_z1 - win_z0 + 0.1), (-hw + t / 2, sill, 0))
    # The glass stands a little proud of the booth's collider so the
    # player's look-ahead ray meets it first.
    pane = D.glass_pane("glass (2)", (-hw - 0.03, (sill + top) / 2, 0), (0.02, top - sill - 0.06, win_z1 - win_z0 - 0.06),
                        comment="Broken with the Baseball_bat; then hide in the guard post")
    bulb = obj("Bulb", (0.4, h - 0.2, 0), components=[light("Point", "#ffd090", 0.7, 4.5)])
    pose = F.hiding_pose(0, hd - 0.6)
    return obj("GuardPost", (b.cx, 0, b.cz), layer="Interactable",
               comment="Hiding place: the first child is the pose inside, facing out of the door (north)",
               components=comps(mesh_filter(walls), mesh_renderer("plaster", True),
                                box_collider((w, h, d), (0, h / 2, 0)), nav_source("notWalkable")),
               children=[pose,
                         obj("Roof", components=[mesh_filter(roof), mesh_renderer("concrete", True)]),
                         obj("Inside", components=[mesh_filter(inside), mesh_renderer("wood", True)]),
                         obj("WindowFrame", components=[mesh_filter(frame), mesh_renderer("wood", True)]),
                         pane, bulb])


def shed():
    """A tool shed by the parking lot: a hiding place like the booth."""
    r = SHED
    w, d, h = r.w, r.d, 2.3
    m, roof = Mesh(1.0), Mesh(1.0)
    m.color("#7a6a58")
    m.box((w, h, d), (0, h / 2, 0))
    for i in range(int(w / 0.3)):
        m.box((0.02, h, 0.01), (-w / 2 + 0.15 + i * 0.3, h / 2, -d / 2 - 0.005), "#5a4a3c")
    m.box((1.0, 2.0, 0.03), (0.3, 1.0, -d / 2 - 0.015), "#6a5a48")
    m.box((0.04, 0.15, 0.04), (0.7, 1.0, -d / 2 - 0.04), "#303030")
    roof.box((w + 0.3, 0.12, d + 0.4), (0, h + 0.06, 0), "#4a4038")
    pose = F.hiding_pose(180, -d / 2 + 0.55)
    return obj("Shed", (r.cx, 0, r.cz), layer="Interactable",
               comment="Hiding place: the first child is the pose inside, facing out of its door (south)",
               components=comps(mesh_filter(m), mesh_renderer("wood", True),
                                box_collider((w, h, d), (0, h / 2, 0)), nav_source("notWalkable")),
               children=[pose, obj("Roof", components=[mesh_filter(roof), mesh_renderer("rust", True)])])


def car():
    """The parked car (body "body_exterior7", door "carDoor", steering column
    "Steer"), front-right wheel missing: the hub rests on bricks."""
    L, W = 4.1, 1.76
    body, glass, dark, lamps = Mesh(0), Mesh(0), Mesh(0), Mesh(0)
    body.color("#c05848")  # faded red paint
    body.box((W, 0.5, L), (0, 0.55, 0))
    body.box((W - 0.04, 0.14, 1.05), (0, 0.87, L / 2 - 0.55))          # bonnet
    body.box((W - 0.04, 0.16, 0.75), (0, 0.88, -L / 2 + 0.4))          # boot
    body.box((1.56, 0.07, 1.75), (0, 1.43, -0.2))                      # roof
    for z in (0.62, -0.2, -1.02):                                      # pillars
        for sx in (-1, 1):
            body.box((0.07, 0.5, 0.09), (sx * 0.8, 1.16, z))
    for sx in (-1, 1):                                                 # wheel arches, darker
        for z in (L / 2 - 0.75, -L / 2 + 0.75):
            body.box((0.04, 0.36, 0.8), (sx * (W / 2 + 0.005), 0.44, z), "#4a4444")
        body.color("#c05848")
    glass.box((1.5, 0.46, 0.03), (0, 1.16, 0.68))                      # screens
    glass.box((1.5, 0.46, 0.03), (0, 1.16, -1.08))
    glass.box((0.03, 0.44, 0.74), (0.8, 1.16, -0.6))                  # right rear side
    glass.box((0.03, 0.44, 0.74), (-0.8, 1.16, -0.6))                 # left rear side
    glass.box((0.03, 0.44, 0.74), (0.8, 1.16, 0.22))                  # right front side
    # (the driver's window, left front, is wound down: the Steer is reached through it)
    dark.color("#2a2a2c")
    dark.box((W + 0.04, 0.16, 0.12), (0, 0.38, L / 2 + 0.02))         # bumpers
    dark.box((W + 0.04, 0.16, 0.12), (0, 0.38, -L / 2 - 0.02))
    for z, col in ((0.1, "#3a3634"), (-0.75, "#3a3634")):              # seats
        for sx in (-1, 1):
            dark.box((0.5, 0.12, 0.5), (sx * 0.4, 0.85, z), col)
            dark.box((0.5, 0.55, 0.1), (sx * 0.4, 1.1, z - 0.28), col)
    dark.box((1.6, 0.2, 0.35), (0, 1.0, 0.55), "#2a2a2c")              # dashboard
    lamps.box((0.3, 0.1, 0.03), (0.58, 0.7, L / 2 + 0.005), "#d8d8c0")
    lamps.box((0.3, 0.1, 0.03), (-0.58, 0.7, L / 2 + 0.005), "#d8d8c0")
    lamps.box((0.26, 0.1, 0.03), (0.6, 0.72, -L / 2 - 0.005), "#801818")
    lamps.box((0.26, 0.1, 0.03), (-0.6, 0.72, -L / 2 - 0.005), "#801818")
    # The lower body is the car's collider; the roof has one of its own, so
    # that a look through the open driver's window reaches the Steer.
    body_obj = obj("body_exterior7", layer="Interactable",
                   comment="The car body: takes the fuel can, the water bottle and the wheel",
                   components=comps(mesh_filter(body), mesh_renderer("car_paint", True),
                                    box_collider((W, 0.72, L), (0, 0.66, 0))),
                   children=[obj("Roof", components=comps(box_collider((1.56, 0.12, 1.8), (0, 1.45, -0.2)))),
                             obj("Glass", components=[mesh_filter(glass), mesh_renderer("glass", True)]),
                             obj("Trim", components=[mesh_filter(dark), mesh_renderer("metal", True)]),
                             obj("Lamps", components=[mesh_filter(lamps), mesh_renderer("metal", True)])])
    door = Mesh(0)
    door.box((0.05, 0.5, 1.0), (0, 0.55, -0.5), "#c05848")
    door.box((0.05, 0.05, 1.0), (0, 0.95, -0.5), "#a04838")
    door.box((0.03, 0.03, 0.12), (-0.04, 0.78, -0.85), "#303030")
    car_door = obj("carDoor", (-W / 2 - 0.03, 0, 0.62), layer="Interactable",
                   comment="Driver's door (left front), hinged at its front edge",
                   components=comps(mesh_filter(door), mesh_renderer("car_paint", False),
                                    box_collider((0.06, 0.55, 1.0), (0, 0.55, -0.5))))
    steer = Mesh(0)
    steer.box((0.06, 0.06, 0.35), (0, 0, -0.12), "#202020")
    for a in range(8):
        ang = a * math.pi / 4
        steer.box((0.06, 0.03, 0.03), (0.17 * math.cos(ang), 0.17 * math.sin(ang), -0.3), "#181818")
    steer.box((0.3, 0.03, 0.03), (0, 0, -0.3), "#181818")
    steer_obj = obj("Steer", (-0.4, 1.05, 0.55), (-25, 0, 0), layer="Interactable",
                    comment="Steering column: cut its wires with the wireCutter",
                    components=comps(mesh_filter(steer), mesh_renderer("metal", False),
                                     box_collider((0.4, 0.4, 0.4), (0, 0, -0.25))))
    wheels = []
    for name, x, z in (("Wheel_FL", -W / 2 + 0.1, L / 2 - 0.75), ("Wheel_RL", -W / 2 + 0.1, -L / 2 + 0.75),
                       ("Wheel_RR", W / 2 - 0.1, -L / 2 + 0.75)):
        t = Mesh(0)
        t.cylinder(0.32, 0.2, 12, (0, -0.1, 0), "#1e1e20")
        t.cylinder(0.19, 0.205, 10, (0, -0.1025, 0), "#707478")
        wheels.append(obj(name, (x, 0.32, z), (0, 0, 90), components=[mesh_filter(t), mesh_renderer("metal", True)]))
    bricks = Mesh(0)
    bricks.box((0.24, 0.12, 0.3), (W / 2 - 0.15, 0.06, L / 2 - 0.75), "#8a4a3a")
    bricks.box((0.24, 0.12, 0.3), (W / 2 - 0.15, 0.18, L / 2 - 0.72), "#7a4232")
    bricks.box((0.08, 0.08, 0.08), (W / 2 - 0.15, 0.28, L / 2 - 0.75), "#505050")
    return obj("Car", CAR_POS, (0, CAR_YAW, 0), comment="Parked facing east; its front-right wheel is missing",
               components=[nav_source("notWalkable")],
               children=[body_obj, car_door, steer_obj] + wheels +
               [obj("Bricks", components=[mesh_filter(bricks), mesh_renderer("brick", True)])])


def clutter():
    """Bins, pallets, barrels and a few dead trees."""
    out = []
    bins = Mesh(0)
    for i in range(2):
        bins.box((1.8, 1.3, 1.1), (i * 2.0, 0.65, 0), "#3a5a3a" if i else "#4a4a48")
        bins.box((1.85, 0.08, 1.15), (i * 2.0, 1.34, -0.05), "#2a3a2a" if i else "#3a3a38")
    out.append(obj("Dumpsters", (19.0, 0, -10.0), components=comps(
        mesh_filter(bins), mesh_renderer("metal", True), box_collider((3.8, 1.4, 1.2), (1.0, 0.7, 0)),
        nav_source("notWalkable"))))
    bar = Mesh(0)
    for i, (x, z) in enumerate(((0, 0), (0.65, 0.1), (0.3, 0.6))):
        bar.cylinder(0.3, 0.9, 8, (x, 0, z), "#6a3a28" if i % 2 else "#3a4a5a")
    out.append(obj("Barrels", (33.2, 0, -19.5), components=comps(
        mesh_filter(bar), mesh_renderer("rust", True), box_collider((1.4, 0.9, 1.3), (0.33, 0.45, 0.3)),
        nav_source("notWalkable"))))
    pal = Mesh(0)
    for k in range(3):
        for i in range(5):
            pal.box((1.2, 0.025, 0.1), (0, 0.13 + k * 0.15, -0.4 + i * 0.2), "#8a7050")
        pal.box((1.2, 0.1, 0.1), (0, 0.06 + k * 0.15, 0), "#7a6040")
    out.append(obj("Pallets", (9.5, 0, 13.0), (0, 15, 0), components=comps(
        mesh_filter(pal), mesh_renderer("wood", True), box_collider((1.2, 0.5, 1.0), (0, 0.25, 0)),
        nav_source("notWalkable"))))
    for i, (x, z, h) in enumerate(((-29, 18, 5.5), (-31, -12, 6.0), (-14, 21, 5.0), (14, 24, 6.5), (-20, -20, 5.2),
                                   (22, -25, 4.8), (-29, 4, 5.8))):
        t = Mesh(0)
        t.cylinder(0.16, h, 6, (0, 0, 0), "#3a3028")
        for k in range(4):
            ang = k * 1.7 + i
            l = 1.4 - 0.2 * k
            y = h * (0.45 + 0.13 * k)
            t.box((0.09, 0.09, l), (math.sin(ang) * l / 2, y, math.cos(ang) * l / 2), "#3a3028")
            t.box((0.06, 0.7, 0.06), (math.sin(ang) * l, y + 0.35, math.cos(ang) * l), "#3a3028")
        out.append(obj("Tree_%d" % i, (x, 0, z), (0, 30 * i, 0), components=comps(
            mesh_filter(t), mesh_renderer("wood", True), box_collider((0.32, h, 0.32), (0, h / 2, 0)),
            nav_source("notWalkable"))))
    return out


def pier_lamp(name, x, lit):
    """A lantern on a gate pier."""
    body, glass = Mesh(0), Mesh(0)
    body.box((0.26, 0.05, 0.26), (0, 0.025, 0), "#2a2c2e")
    body.box((0.3, 0.06, 0.3), (0, 0.45, 0), "#2a2c2e")
    for sx in (-1, 1):
        for sz in (-1, 1):
            body.box((0.03, 0.4, 0.03), (sx * 0.12, 0.25, sz * 0.12), "#2a2c2e")
    glass.box((0.2, 0.36, 0.2), (0, 0.24, 0), "#ffffff")
    children = [obj("Glass", components=[mesh_filter(glass), mesh_renderer("bulb", False)])]
    if lit:
        children.append(obj("Light", (0, 0.3, 0.3), components=[light("Point", "#ffc880", 1.1, 8)]))
    return obj(name, (x, 3.22, YZ0), components=[mesh_filter(body), mesh_renderer("metal", True)],
               children=children)


FLICKER_YARD = ["/Yard/Lamps/PierLamp_East"]


def lamps():
    out = [
        pier_lamp("PierLamp_West", -(GATE_HALF + 0.25), True),
        pier_lamp("PierLamp_East", GATE_HALF + 0.25, True),
        F.lamp_post("LampPost_Gates", (-5.6, 0, -27.4), True, yaw=60),
        F.lamp_post("LampPost_Parking", (25.6, 0, -6.0), True, yaw=90),
        F.lamp_post("LampPost_West", (-30.0, 0, -24.0), False, yaw=45),
        F.wall_lamp("WallLamp_Entrance", (-2.0, 3.1, P.Z0 - P.T_EXT / 2), 180, True, intensity=1.2, range_=8),
        F.wall_lamp("WallLamp_BackDoor", (6.0, 2.8, P.Z1 + P.T_EXT / 2), 0, True, colour="#ffd0a0",
                    intensity=1.1, range_=7),
        F.wall_lamp("WallLamp_East", (P.X1 + P.T_EXT / 2, 3.2, -2.0), 90, False),
    ]
    return out


def yard_objects():
    cells = Cells()
    ground(cells)
    fence(cells)
    ground_objs = []
    for cat in ("Grass", "Gravel", "Asphalt"):
        ground_objs += cells.objects(cat)
    fence_objs = cells.objects("FenceWall") + cells.objects("Railing") + cells.objects("GatePiers")
    return group("Yard", [
        group("Ground", ground_objs, [nav_source("walkable")]),
        group("Outside", cells.objects("Road") + cells.objects("Verge")),
        group("Markings", cells.objects("Markings")),
        group("Fence", fence_objs, [nav_source("notWalkable")]),
        gates(),
        guard_post(),
        group("Parking", [car(), shed()]),
        group("Clutter", clutter()),
        group("Lamps", lamps()),
    ])
