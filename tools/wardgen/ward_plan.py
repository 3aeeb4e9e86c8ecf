"""The Ward's plan: storey heights, wall lines, rooms and openings, in one
place, so that the building, its furnishing and the anchors agree.

Units: metres; +x east, +y up, +z north. Walls are centred on their lines.
The building runs x -24..24, z -8..10 (exterior wall lines); the corridor of
both storeys runs along z 0..2.6.
"""

from ward_arch import Opening, door, gap, window
from ward_mesh import Rect

# Storeys
GROUND = 0.0
CEIL0 = 3.8          # ground-floor ceiling (bottom of the slab)
UPPER = 4.0          # upper floor
CEIL1 = 7.45         # upper ceiling (bottom of the roof slab)
ROOF = 7.65          # roof top
PARAPET = 8.15

T_EXT = 0.3
T_INT = 0.15
H_DOOR = 2.2

X0, X1 = -24.0, 24.0
Z0, Z1 = -8.0, 10.0
CZ0, CZ1 = 0.0, 2.6  # corridor walls
CORRIDOR_Z = 1.3

# Inside faces of the exterior walls.
IX0, IX1 = X0 + T_EXT / 2, X1 - T_EXT / 2
IZ0, IZ1 = Z0 + T_EXT / 2, Z1 - T_EXT / 2

# West (main) stairs: in the hall along its west wall, rising north.
WEST_STAIRS = dict(x=-6.9, width=2.0, z0=-6.2, steps=20, run=6.0)  # top at z = -0.2
# East (service) stairs: in the east stairwell along the east wall, rising north.
EAST_STAIRS = dict(x=22.9, width=1.9, z0=3.6, steps=16, run=4.8)  # top at z = 8.4
# Fire escape: from the balcony's east edge down eastward along the north wall.
FIRE_ESCAPE = dict(x_top=18.0, z=10.95, width=1.4, steps=16, run=4.8)  # foot at x = 22.8
BALCONY = Rect(14.0, Z1 + T_EXT / 2, 18.0, 12.0)

WARD_ROOM_X = [-24.0, -18.67, -13.33, -8.0]

# Ground-floor rooms (inside the wall lines).
ROOMS0 = {
    "WardS1": Rect(-24, -8, -18.67, 0), "WardS2": Rect(-18.67, -8, -13.33, 0),
    "WardS3": Rect(-13.33, -8, -8, 0),
    "WardN1": Rect(-24, 2.6, -18.67, 10), "WardN2": Rect(-18.67, 2.6, -13.33, 10),
    "WardN3": Rect(-13.33, 2.6, -8, 10),
    "WardCorridor": Rect(-24, 0, -8, 2.6),
    "Hall": Rect(-8, -8, 4, 2.6),
    "Waiting": Rect(-8, 2.6, 4, 10),
    "EastCorridor": Rect(4, 0, 24, 2.6),
    "BackCorridor": Rect(4, 2.6, 8, 10),
    "Lab": Rect(8, 2.6, 20, 10),
    "EastStairs": Rect(20, 2.6, 24, 10),
    "Cafeteria": Rect(4, -8, 17, 0),
    "Kitchen": Rect(17, -8, 24, 0),
}

ROOMS1 = {
    "StoreRoom": Rect(-24, -8, -16, 0), "OfficeA": Rect(-16, -8, -8, 0),
    "WestStairwell": Rect(-8, -8, -5.83, 0), "OfficeB": Rect(-5.83, -8, 4, 0),
    "Records": Rect(4, -8, 12, 0), "StaffRoom": Rect(12, -8, 20, 0), "Washroom": Rect(20, -8, 24, 2.6),
    "OfficeC": Rect(-24, 2.6, -16, 10), "Examination": Rect(-16, 2.6, -8, 10),
    "PhoneRoom": Rect(-8, 2.6, -4, 10), "OfficeD": Rect(-4, 2.6, 4, 10), "DayRoom": Rect(4, 2.6, 12, 10),
    "BalconyRoom": Rect(12, 2.6, 20, 10), "EastLanding": Rect(20, 2.6, 24, 10),
    "UpperCorridor": Rect(-24, 0, 20, 2.6),
}


def ward_door_x(room):
    """Patient rooms: the door sits near the room's east side."""
    return room.x1 - 0.95


# ---------------------------------------------------------------------------
# Openings of the exterior walls, per storey: (wall, Opening). Doors that
# need a name are looked up by their `at` in ward_building.

CORRIDOR_WINDOW = Opening(CORRIDOR_Z, 1.2, 0.25, 2.4, "window")  # "glass": low sill, climb out
ENTRANCE = Opening(-2.0, 2.2, 0, 2.6, "door")
BACK_DOOR = door(6.0, 1.2, H_DOOR)  # "Door_L1"
BALCONY_DOOR = door(16.0, 1.2, 2.3)  # the glass door ("glass", doorGlass)


def ext_openings0():
    south = [window(-21.33), window(-16.0), window(-10.67), window(-6.4, 1.2), ENTRANCE,
             window(2.0), window(7.0), window(11.0), window(14.8), window(20.5, 1.2)]
    north = [window(-21.33), window(-16.0), window(-10.67), window(-5.0), window(1.0), BACK_DOOR,
             window(10.5), window(14.0), window(17.4, 1.2), window(21.2, 1.0)]
    west = [window(-4.0), CORRIDOR_WINDOW, window(6.3)]
    east = [window(-4.0), window(CORRIDOR_Z, 1.2)]
    return dict(south=south, north=north, west=west, east=east)


def ext_openings1():
    south = [window(-22.0, 1.2), window(-18.0, 1.2), window(-12.0), window(-6.9, 1.2), window(-2.0),
             window(2.0), window(8.0), window(14.0), window(17.5), window(22.0, 0.8, 1.6, 2.4)]
    north = [window(-20.0), window(-12.0), window(-6.0, 1.2), window(-2.0), window(2.0), window(6.0),
             window(10.0), window(13.4), BALCONY_DOOR, window(22.0, 1.0)]
    west = [window(-4.0), window(CORRIDOR_Z, 1.2), window(6.0)]
    east = [window(-3.0, 0.8, 1.6, 2.4), window(6.0, 1.2)]
    return dict(south=south, north=north, west=west, east=east)


# ---------------------------------------------------------------------------
# Interior walls: (axis, line, from, to, [openings]); "kind" marks doors
# that ward_building fills with a leaf.

LOCKED_DOOR_Z = (0.7, 1.9)  # "lockedDoor" in the wall x = -8, across the corridor
LOCKED_DOOR1_Z = (8.6, 9.8)  # "lockedDoor1" in the wall x = 20, upper floor
DOOR02_X = -6.0  # "door02_1", phone room, upper corridor's north wall


def interior_walls0():
    w = []
    ward_s = [door(ward_door_x(ROOMS0[n])) for n in ("WardS1", "WardS2", "WardS3")]
    ward_n = [door(ward_door_x(ROOMS0[n])) for n in ("WardN1", "WardN2", "WardN3")]
    w.append(("x", CZ0, -24, -8, ward_s))
    w.append(("x", CZ1, -24, -8, ward_n))
    # East of the hall: cafeteria opening, kitchen (clown door).
    w.append(("x", CZ0, 4, 24, [gap(8.0, 2.4, 2.5), door(20.5, 1.2)]))
    # North of the corridor: waiting room, back corridor, lab, east stairs.
    w.append(("x", CZ1, -8, 24, [gap(-2.0, 3.0, 2.6), gap(6.0, 2.8, 2.6), door(11.0, 1.4),
                                 door(EAST_STAIRS["x"], 1.3)]))
    for x in WARD_ROOM_X[1:3]:
        w.append(("z", x, Z0, CZ0, []))
        w.append(("z", x, CZ1, Z1, []))
    # Ward | hall, with "lockedDoor" across the corridor.
    lz = LOCKED_DOOR_Z
    w.append(("z", -8, Z0, Z1, [door((lz[0] + lz[1]) / 2, lz[1] - lz[0])]))
    w.append(("z", 4, Z0, CZ0, []))
    w.append(("z", 4, CZ1, Z1, []))
    w.append(("z", 8, CZ1, Z1, [door(7.0, 1.2)]))  # back corridor | lab (clown door)
    w.append(("z", 17, Z0, CZ0, [door(-1.6, 1.4, H_DOOR), window(-5.0, 2.0, 0.95, 1.9)]))  # pass + hatch
    w.append(("z", 20, CZ1, Z1, []))
    return w


def interior_walls1():
    w = []
    w.append(("x", CZ0, -24, -8, [door(-20.0), door(-12.0)]))
    w.append(("x", CZ0, -5.83, 20, [door(-2.0), door(8.0, 1.2), door(16.0)]))
    w.append(("x", CZ1, -24, 24, [door(-20.0), door(-12.0), door(DOOR02_X, 1.2), door(0.0), door(8.0),
                                  door(15.0, 1.2)]))
    for x in (-16, 4, 12):
        w.append(("z", x, Z0, CZ0, []))
    w.append(("z", -8, Z0, CZ0, []))
    w.append(("z", -5.83, Z0, CZ0, []))
    w.append(("z", 20, Z0, CZ1, [door(CORRIDOR_Z, 1.2)]))  # washroom (clown door)
    for x in (-16, -8, -4, 4, 12):
        w.append(("z", x, CZ1, Z1, []))
    lz = LOCKED_DOOR1_Z
    w.append(("z", 20, CZ1, Z1, [door((lz[0] + lz[1]) / 2, lz[1] - lz[0])]))
    return w
