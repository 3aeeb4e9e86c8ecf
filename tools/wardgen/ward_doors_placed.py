"""Which leaf fills which doorway of the Ward, and the named doors.

Doorways on the players' roads have leaves standing open (static props);
side rooms have clown doors (closed until the clown walks through); the
obstacle doors are named for the level's code.
"""

import math

import ward_doors as D
import ward_plan as P
from ward_arch import FRAME
from ward_mesh import Mesh, box_collider, comps, mesh_filter, mesh_renderer, obj


def leaf_yaw(dx, dz):
    """Yaw that turns a leaf built along +x to point along (dx, dz)."""
    return math.degrees(math.atan2(-dz, dx))


def opening_hinge(axis, line, a0, a1, end, y):
    """Hinge point just inside the frame at one end of an opening (end 0: a0)."""
    a = a0 + FRAME if end == 0 else a1 - FRAME
    return (a, y, line) if axis == "x" else (line, y, a)


def closed_dir(axis, end):
    """Direction of a closed leaf from its hinge toward the far jamb."""
    s = 1 if end == 0 else -1
    return (s, 0) if axis == "x" else (0, s)


def standing_open(name, axis, line, at, width, into, y=0.0, end=0, angle=96, material="wood_dark",
                  height=P.H_DOOR - FRAME):
    """A leaf left standing open `angle` degrees into the side `into` (+1/-1
    along the wall's normal). Static: it never moves."""
    a0, a1 = at - width / 2, at + width / 2
    hinge = opening_hinge(axis, line, a0, a1, end, y)
    cx, cz = closed_dir(axis, end)
    nx, nz = (0, into) if axis == "x" else (into, 0)
    r = math.radians(angle)
    dx, dz = cx * math.cos(r) + nx * math.sin(r), cz * math.cos(r) + nz * math.sin(r)
    m = D.leaf_mesh(width - 2 * FRAME, height)
    return obj(name, hinge, (0, leaf_yaw(dx, dz), 0),
               components=comps(mesh_filter(m), mesh_renderer(material, True),
                                box_collider((width - 2 * FRAME, height, D.LEAF_T + 0.02),
                                             ((width - 2 * FRAME) / 2, height / 2, 0))))


def clown_door_at(name, axis, line, at, width, into, y=0.0, comment=None):
    """A clown door in an opening, opening toward `into`: the hinge end is
    chosen so that the leaf's +z side (where door_open swings it) faces it."""
    a0, a1 = at - width / 2, at + width / 2
    for end in (0, 1):
        cx, cz = closed_dir(axis, end)
        side = (-cz, cx)  # the leaf's +z
        want = (0, into) if axis == "x" else (into, 0)
        if side == want:
            hinge = opening_hinge(axis, line, a0, a1, end, y)
            return D.clown_door(name, hinge, leaf_yaw(cx, cz), width - 2 * FRAME, P.H_DOOR - FRAME,
                                comment=comment)
    raise AssertionError("no hinge end opens %s toward %d" % (name, into))


def ward_room_leaves():
    out = []
    for n in ("WardS1", "WardS2", "WardS3"):
        x = P.ward_door_x(P.ROOMS0[n])
        out.append(standing_open("Door_" + n, "x", P.CZ0, x, 1.2, -1, end=1))
    for n in ("WardN1", "WardN2", "WardN3"):
        x = P.ward_door_x(P.ROOMS0[n])
        out.append(standing_open("Door_" + n, "x", P.CZ1, x, 1.2, 1, end=1))
    out.append(standing_open("Door_Lab", "x", P.CZ1, 11.0, 1.4, 1, end=0, angle=100))
    up = P.UPPER
    for name, axis, line, at, into, end in (
            ("Door_StoreRoom", "x", P.CZ0, -20.0, -1, 1), ("Door_OfficeA", "x", P.CZ0, -12.0, -1, 0),
            ("Door_OfficeB", "x", P.CZ0, -2.0, -1, 1), ("Door_StaffRoom", "x", P.CZ0, 16.0, -1, 0),
            ("Door_OfficeC", "x", P.CZ1, -20.0, 1, 1), ("Door_Examination", "x", P.CZ1, -12.0, 1, 0),
            ("Door_OfficeD", "x", P.CZ1, 0.0, 1, 1), ("Door_DayRoom", "x", P.CZ1, 8.0, 1, 0)):
        out.append(standing_open(name, axis, line, at, 1.2, into, y=up, end=end, angle=92))
    # The entrance: a double door, both leaves pushed open outward.
    e = P.ENTRANCE
    out.append(standing_open("EntranceLeft", "x", P.Z0, e.at - e.width / 4, e.width / 2 + FRAME, -1, end=0, angle=100,
                             height=e.top - FRAME))
    out.append(standing_open("EntranceRight", "x", P.Z0, e.at + e.width / 4, e.width / 2 + FRAME, -1, end=1, angle=100,
                             height=e.top - FRAME))
    return out


def clown_doors():
    """Top-level objects (the clown's volume opens the animator of its root)."""
    up = P.UPPER
    return [
        clown_door_at("ClownDoor_Kitchen", "x", P.CZ0, 20.5, 1.2, -1,
                      comment="Corridor to kitchen; the player goes round by the cafeteria"),
        clown_door_at("ClownDoor_Lab", "z", 8.0, 7.0, 1.2, 1,
                      comment="Back corridor to lab; the lab's own door stands open on the corridor"),
        clown_door_at("ClownDoor_Records", "x", P.CZ0, 8.0, 1.2, -1, y=up),
        clown_door_at("ClownDoor_Washroom", "z", 20.0, P.CORRIDOR_Z, 1.2, 1, y=up),
        clown_door_at("ClownDoor_Balcony", "x", P.CZ1, 15.0, 1.2, 1, y=up,
                      comment="Upper corridor to the balcony room: the player's way in is lockedDoor1"),
    ]


def named_doors():
    """The obstacle doors the level's code turns, by their exact names."""
    lz0, lz1 = P.LOCKED_DOOR_Z
    w = lz1 - lz0 - 2 * FRAME
    # Forced with the crowbar: its first child (the hasp and padlock) is destroyed.
    lock = Mesh(0)
    # On the leaf's +z face: the ward side, where the player forces it.
    lock.box((0.05, 0.2, 0.04), (w - 0.08, 1.1, 0.06), "#3a3a3a")
    lock.box((0.1, 0.12, 0.05), (w - 0.08, 0.98, 0.09), "#6a5a30")
    lock.box((0.2, 0.06, 0.03), (w + 0.02, 1.15, 0.045), "#3a3a3a")
    hasp = obj("Padlock", components=[mesh_filter(lock), mesh_renderer("metal", False)],
               comment="Destroyed when the door is forced with the crowbar")
    locked = D.obstacle_door("lockedDoor", (-8.0, 0, lz0 + FRAME), -90, w, P.H_DOOR - FRAME, first=hasp,
                             comment="Turns +90 about its up axis (opens east into the hall)")
    mz0, mz1 = P.LOCKED_DOOR1_Z
    w1 = mz1 - mz0 - 2 * FRAME
    locked1 = D.obstacle_door("lockedDoor1", (20.0, P.UPPER, mz1 - FRAME), 90, w1, P.H_DOOR - FRAME,
                              comment="Turns +90 about its up axis (opens west into the balcony room)")
    b = P.BACK_DOOR
    back = D.obstacle_door("Door_L1", (b.a0 + FRAME, 0, P.Z1), 0, b.width - 2 * FRAME, P.H_DOOR - FRAME,
                           material="wood_dark", window=True,
                           comment="Back door; closed at yaw 0, the code sets yaw -120 (swung out into the yard)")
    dw = 1.2 - 2 * FRAME
    phone = D.turning_door("door02_1", (P.DOOR02_X + 0.6 - FRAME, P.UPPER, P.CZ1), dw, P.H_DOOR - FRAME, -1,
                           comment="Forward axis up: +90 about it swings the leaf north into the phone room")
    return [locked, locked1, back, phone]


def balcony_glass_door():
    """The glass door to the balcony ("glass", the level controller's
    doorGlass): a steel-framed pane, broken (destroyed) as a whole."""
    o = P.BALCONY_DOOR
    w, h = o.width - 2 * FRAME, o.top - FRAME
    frame = Mesh(0)
    frame.color("#3a3e40")
    for x in (-w / 2 + 0.04, w / 2 - 0.04):
        frame.box((0.08, h, 0.06), (x, h / 2, 0))
    for y in (0.04, h - 0.04, 1.0):
        frame.box((w, 0.08, 0.06), (0, y, 0))
    frame.box((0.04, 0.14, 0.06), (w / 2 - 0.15, 1.05, 0.05), "#202020")
    pane = Mesh(0)
    pane.box((w - 0.12, h - 0.12, 0.015), (0, h / 2, 0))
    glass = obj("glass", (0, 0, 0), layer="Interactable",
                comment="doorGlass: broken with the rock (objective 4) or opens the way to the fire escape",
                components=comps(mesh_filter(pane), mesh_renderer("glass", False),
                                 box_collider((w, h, 0.08), (0, h / 2, 0))),
                children=[obj("Frame", components=[mesh_filter(frame), mesh_renderer("metal", False)])])
    return obj("BalconyDoor", (o.at, P.UPPER, P.Z1), children=[glass])


def corridor_window():
    """The ward corridor's window at the west end ("glass"): a low sill, so
    that the player climbs out once it is broken."""
    o = P.CORRIDOR_WINDOW
    w, h = o.width - 2 * FRAME, o.top - o.bottom - 1.5 * FRAME
    pane = D.glass_pane("glass", (0, o.bottom + FRAME * 0.5 + h / 2, 0), (0.02, h, w),
                        comment="Broken with the rock (objective 2); the cupboard behind it is a hiding place")
    return obj("WardWindow", (P.X0, 0, o.at), children=[pane])
