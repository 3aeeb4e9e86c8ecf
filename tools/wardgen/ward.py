#!/usr/bin/env python3
"""The Ward: the game scene's level, generated.

    import sys; sys.path.insert(0, "tools/wardgen"); import ward
    level = ward.build_level()
    level["objects"]   # scene-format objects; put them at the top of the scene
    level["anchors"]   # start poses, waypoints, quest slots, props, hiding places...

Anchor paths are scene paths from the top ("/Ward/Doors/lockedDoor"), valid
as long as the objects stay at the scene's top level. The clown doors must
stay top-level objects: the clown opens the animator of the root of the
"door" volume it walks into.

Run as a program it writes the standalone preview scene (the level, a
camera with a torch) and the anchors beside this file:

    tools/wardgen/ward.py                 # writes both
    tools/wardgen/ward.py --check         # exit 1 when the committed files are stale
    tools/wardgen/ward.py --shot hall --out assets/scenes/ward_shot.json
                                          # the preview seen from a camera spot
"""

import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import ward_areas as A  # noqa: E402
import ward_building as B  # noqa: E402
import ward_doors_placed as DP  # noqa: E402
import ward_interior as I  # noqa: E402
import ward_plan as P  # noqa: E402
import ward_yard as Y  # noqa: E402
from ward_mesh import CELL, comps, group, light, merge_materials, obj, vec  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PREVIEW = os.path.join(ROOT, "assets", "scenes", "ward_preview.json")
ANCHORS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ward_anchors.json")

NAV = {"agentRadius": 0.4, "agentHeight": 1.8, "agentMaxClimb": 0.35, "agentMaxSlope": 40,
       "cellSize": 0.15, "cellHeight": 0.1}


def atmosphere():
    return obj("Atmosphere", components=[{"type": "RenderSettings", "fields": {
        "ambientColor": "#0e1119", "fog": True, "fogMode": "Linear", "fogColor": "#161c28",
        "fogStart": 4, "fogEnd": 34, "skybox": "sky_night", "dither": True, "batchCell": CELL}}],
        children=[obj("Moon", (0, 40, 0), (42, -140, 0),
                      comment="Dim cold moonlight from the north-east",
                      components=[light("Directional", "#7a8cb8", 0.5)])])


def navigation():
    return obj("Navigation", components=[{"type": "NavMeshSettings", "fields": dict(NAV)}])


# ---------------------------------------------------------------------------
# Markers: waypoints, zone check points, end points


WAYPOINTS = [
    (-22.3, 0, P.CORRIDOR_Z), (-9.6, 0, P.CORRIDOR_Z),   # 0, 1: west ward corridor, end to end
    (-22.3, P.UPPER, P.CORRIDOR_Z), (18.8, P.UPPER, P.CORRIDOR_Z),  # 2, 3: upper corridor
    (10.5, 0, -4.0), (14.0, 0, 8.0),                    # 4: cafeteria, 5: lab
    (29.0, 0, -6.0), (2.5, 0, -24.5),                   # 6: parking lot, 7: by the gates
]
ZONE_CHECKS = [(-16.0, 0, P.CORRIDOR_Z), (10.5, 0, -4.0), (29.5, 0, 0.0)]
HALL_EXIT = (-2.0, 0, -10.2)
FIRE_ESCAPE_FOOT = (P.FIRE_ESCAPE["x_top"] + P.FIRE_ESCAPE["run"] + 0.9, 0, P.FIRE_ESCAPE["z"])


CLOWN_END = (-2.0, 0, -14.5)  # where the end sequence puts the clown: on the drive, facing the entrance


def level_group():
    """/Level: the objective groups (filled by the gameplay's composer) and
    the markers the gameplay points at."""
    wps = [obj("Waypoint%d" % i, p) for i, p in enumerate(WAYPOINTS)]
    zones = [obj("CheckPoint%d" % i, p) for i, p in enumerate(ZONE_CHECKS)]
    return group("Level", [
        group("Objectives", [obj(str(i), active=False) for i in range(10)],
              comment="One group per objective number; only the current one is active"),
        group("Markers", [
            group("Waypoints", wps,
                  comment="Clown patrol pairs (0,1) ward, (2,3) upper, (4,5) cafeteria-lab, (6,7) yard"),
            group("CheckPoints", zones, comment="Zone check points: 0 west ward centre, 1 cafeteria, 2 parking lot"),
            obj("HallExit", HALL_EXIT, comment="Outside the entrance: the hall's end volume goes here"),
            obj("FireEscapeFoot", FIRE_ESCAPE_FOOT, comment="Foot of the fire escape: its end volume goes here"),
            obj("ClownEndPosition", CLOWN_END, (0, 0, 0),
                comment="The end sequence's clown, seen from the hall exit"),
        ]),
    ])


# ---------------------------------------------------------------------------
# The level


def build_objects():
    shell = B.Shell()
    ext0 = B.exterior(shell, 0, P.GROUND, P.UPPER, P.ext_openings0())
    ext1 = B.exterior(shell, 1, P.UPPER, P.ROOF, P.ext_openings1())
    B.parapet(shell)
    B.interior(shell, 0, P.interior_walls0(), P.GROUND, P.CEIL0 + 0.05)
    # From the slab's top, not the floor 1 cm above it: no crack where a wall meets a stair hole.
    B.interior(shell, 1, P.interior_walls1(), P.UPPER - 0.01, P.CEIL1 + 0.05)
    B.floors(shell)
    B.panes(shell, 0, ext0, P.ext_openings0())
    B.panes(shell, 1, ext1, P.ext_openings1())
    structure = B.stairs(shell) + B.balcony_and_fire_escape(shell)

    f = I.Furnish()
    I.ward(f)
    I.hall(f)
    I.east(f)
    I.upper(f)

    named = DP.named_doors()
    ward = group("Ward", B.shell_objects(shell) + [
        group("Structure", structure),
        group("Doors", named + DP.ward_room_leaves(),
              comment="Obstacle doors (turned by the level's code) and leaves standing open; no navigation source"),
        DP.corridor_window(),
        DP.balcony_glass_door(),
        group("Furniture", f.items),
        group("Lamps", f.lamps),
        group("Props", I.named_props()),
        group("NoiseProps", f.noise),
    ])
    clown = DP.clown_doors()
    top = [atmosphere(), navigation(), ward, Y.yard_objects(), level_group()] + clown
    # Areas and portals; the doors that turn in their openings close them.
    doors = [("/Ward/Doors/" + d["name"], None) for d in named] + [("/" + d["name"], "leaf") for d in clown]
    top.append(A.visibility(top, doors))
    return merge_materials(top), f


def pose(position, yaw, pitch=0.0):
    return {"position": vec(position), "rotation": vec((pitch, yaw, 0))}


def build_anchors(f, clown_doors):
    W, G = "/Ward", "/Yard"
    fur = W + "/Furniture/"
    props = {
        "car": G + "/Parking/Car/body_exterior7",
        "carDoor": G + "/Parking/Car/carDoor",
        "spareWheel": W + "/Props/Wheel_FR",
        "pliers": W + "/Props/pliers",
        "doorGlass": W + "/BalconyDoor/glass",
        "cellPhone": W + "/Props/cellPhone",
        "Steer": G + "/Parking/Car/Steer",
        "MainGateLeft": G + "/Gates/MainGateLeft",
        "MainGateRight": G + "/Gates/MainGateRight",
        "chainLock": G + "/Gates/chainLock",
        "Door_L1": W + "/Doors/Door_L1",
        "lockedDoor": W + "/Doors/lockedDoor",
        "lockedDoor1": W + "/Doors/lockedDoor1",
        "door02_1": W + "/Doors/door02_1",
        "glass": W + "/WardWindow/glass",
        "glass (2)": G + "/GuardPost/glass (2)",
    }
    zone_of = {"ward": ("Cupboard_Ward", "Cupboard_Window"), "cafeteria": ("Cafeteria", "Lab", "Kitchen"),
               "upper": ("Store", "OfficeC", "Lockers_Staff")}
    hiding = []
    for name in f.hiding:
        zone = next(z for z, keys in zone_of.items() if any(k in name for k in keys))
        hiding.append({"path": fur + name, "zone": zone})
    hiding += [{"path": G + "/GuardPost", "zone": "yard"}, {"path": G + "/Parking/Shed", "zone": "yard"}]
    hall_exit = "/Level/Markers/HallExit"
    fire = "/Level/Markers/FireEscapeFoot"
    quest = [
        props["lockedDoor"],          # 0
        props["lockedDoor"],          # 1  after the crowbar
        hall_exit,                    # 2  the hall's exit (end volume)
        G + "/Gates",                 # 3  the main gates
        props["glass"],               # 4  the corridor window (rock)
        props["glass"],               # 5
        fur + "Cupboard_Window",      # 6  cupboard behind the window
        props["lockedDoor1"],         # 7
        props["lockedDoor1"],         # 8  after the key
        props["doorGlass"],           # 9
        props["doorGlass"],           # 10 glass door to the balcony
        props["doorGlass"],           # 11
        fire,                         # 12
        fire,                         # 13 the fire escape (end volume)
        props["glass (2)"],           # 14 guard-post window (bat)
        props["MainGateLeft"],        # 15
        G + "/GuardPost",             # 16 the guard post (hiding place)
        props["car"],                 # 17
        props["car"],                 # 18 the car body
        props["chainLock"],           # 19
    ]
    u = P.UPPER
    starts = [  # (player, clown): objective 0..9
        (pose((-15.2, 0, -3.6), 0), pose((-1.0, 0, -1.2), -90)),      # ward room; clown idle in the hall
        (pose((-12.5, 0, 1.3), -90), pose((12.0, 0, 1.3), -90)),      # ward corridor, facing the window
        (pose((11.0, 0, 1.0), 0), pose((-2.0, 0, -4.0), 0)),          # by the lab door
        (pose((16.0, u, 8.0), 0), pose((-18.0, u, 1.3), 90)),         # by the glass door; clown upstairs, idle
        (pose((10.5, 0, -4.0), -30), pose((-3.0, 0, -2.0), 90)),      # cafeteria
        (pose((6.0, 0, 12.2), 180), pose((29.0, 0, -4.0), -90)),      # yard by the back door
        (pose((6.6, 0, 13.0), 180), pose((0.0, u, 1.3), 90)),
        (pose((5.4, 0, 12.6), 160), pose((10.5, 0, -4.0), 0)),
        (pose((6.0, 0, 8.6), 180), pose((2.0, 0, -22.0), 0)),         # inside by the back door
        (pose((6.0, 0, 8.6), 180), pose((-2.0, 0, -3.0), 0)),
    ]
    cameras = {
        "hall": pose((2.8, 1.6, -7.0), -42, 6),
        "upperCorridor": pose((-21.0, u + 1.6, 1.3), 90, 3),
        "yardGates": pose((-3.2, 1.7, -19.5), 160, 5),
        "wardCorridor": pose((-9.8, 1.6, 1.6), -92, 3),
        "wardRoom": pose((-14.6, 1.6, -0.9), 205, 10),
        "cafeteria": pose((5.0, 1.6, -0.9), 128, 8),
        "lab": pose((12.6, 1.6, 3.5), 28, 8),
        "storeRoom": pose((-17.0, u + 1.6, -2.6), 252, 14),
        "parking": pose((26.2, 1.7, -5.5), 22, 8),
        "front": pose((-13.0, 2.2, -23.0), 28, 2),
        "balcony": pose((24.0, 1.7, 15.0), 230, -8),
    }
    return {
        "format": 1,
        "comment": "Paths are from the scene's top; positions in metres, rotations [pitch, yaw, roll] in degrees; "
                   "poses stand on the floor (feet), camera spots are eyes.",
        "playerPositions": [s[0] for s in starts],
        "clownPositions": [s[1]["position"] for s in starts],
        "clownPoses": [s[1] for s in starts],
        "waypoints": ["/Level/Markers/Waypoints/Waypoint%d" % i for i in range(len(WAYPOINTS))],
        "checkpoints": ["/Level/Markers/CheckPoints/CheckPoint%d" % i for i in range(len(ZONE_CHECKS))],
        "objectives": ["/Level/Objectives/%d" % i for i in range(10)],
        "clownEndPosition": "/Level/Markers/ClownEndPosition",
        "questObjects": quest,
        "props": props,
        "hidingPlaces": hiding,
        "ends": {
            "hallExit": {"path": hall_exit, "position": vec(HALL_EXIT)},
            "fireEscape": {"path": fire, "position": vec(FIRE_ESCAPE_FOOT)},
        },
        "triggerSpots": {
            "windowInside": vec((-21.6, 0, 1.3)),        # objective 2: the kind-0 trigger that marks the window
            "windowOutside": vec((-25.8, 0, 1.3)),       # objective 2: kind-1 outside the window
            "glassDoorInside": vec((16.0, u, 9.0)),      # objective 3: kind-1 by the glass door
            "frontDoorInside": vec((-2.0, 0, -6.6)),     # objective 9: kind-3 at the front door
        },
        "itemSpots": {
            "crowbar": vec((-10.6, 0, 7.3)),             # ward room N3, on the floor at the foot of the beds
            "rockWard": vec((-17.2, 0, 0.9)),            # ward corridor floor
            "rockUpper": vec((13.6, u + 0.75, 6.5)),     # balcony room table
            "key": vec((13.2, 0.9, 6.05)),               # lab island bench
            "wireCutter": vec((10.2, 0.9, 9.4)),         # lab bench under the windows
            "water_bottle": vec((16.3, 0.95, -3.9)),     # cafeteria serving counter
            "fuelCan": vec((-20.4, u, -6.9)),            # store room floor
            "Baseball_bat": vec((1.97, 1.14, -3.6)),     # hall reception counter, on its ledge
        },
        "cameras": cameras,
        # The menu's slow drift past the front at night, and where a figure in
        # an upper window (office B, above the entrance) is seen from it.
        "menu": {
            "driftFrom": pose((-15.0, 2.4, -23.0), 22, -6),
            "driftTo": pose((7.0, 2.4, -22.0), -12, -6),
            "clownWindow": vec((-2.0, u, -7.3)),
        },
        "clownDoors": ["/" + d["name"] for d in clown_doors],
        "flickerLights": [W + "/Lamps/" + n for n in f.flicker] + Y.FLICKER_YARD,
        "noiseProps": [W + "/NoiseProps/" + o["name"] for o in f.noise],
    }


def build_level():
    objects, f = build_objects()
    clown = [o for o in objects if o["name"].startswith("ClownDoor_")]
    return {"objects": objects, "anchors": build_anchors(f, clown)}


# ---------------------------------------------------------------------------
# The preview scene


def preview_scene(level, shot="hall"):
    cam = level["anchors"]["cameras"][shot]
    p, r = cam["position"], cam["rotation"]
    camera = obj("PreviewCamera", p, (0, r[1], 0), comment="Free camera with a torch, like the player's eyes",
                 children=[obj("Eye", rotation=(r[0], 0, 0), components=[
                     {"type": "Camera", "fields": {"fieldOfView": 64, "nearClip": 0.05, "farClip": 36}}],
                     children=[obj("Torch", (0.18, -0.2, 0.1), (3, 2, 0), components=comps(
                         light("Spot", "#fff0d8", 1.6, 12, 42)))])])
    return {"format": 1, "name": "ward_preview",
            "comment": "Generated by tools/wardgen/ward.py: the Ward with a camera and a torch. Do not edit.",
            "objects": level["objects"] + [camera]}


def dump(data):
    return json.dumps(data, indent=1, ensure_ascii=False) + "\n"


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true", help="compare with the committed files")
    ap.add_argument("--shot", default="hall", help="camera spot of the preview")
    ap.add_argument("--out", default=PREVIEW, help="preview scene file")
    ap.add_argument("--anchors", default=ANCHORS, help="anchors file")
    a = ap.parse_args(argv)
    level = build_level()
    outputs = [(a.out, dump(preview_scene(level, a.shot))), (a.anchors, dump(level["anchors"]))]
    if a.check:
        stale = []
        for path, text in outputs:
            try:
                with open(path, encoding="utf-8") as fh:
                    if fh.read() != text:
                        stale.append(path)
            except OSError:
                stale.append(path)
        for path in stale:
            print("%s is not what tools/wardgen/ward.py writes; run it and commit the result" % path)
        return 1 if stale else 0
    for path, text in outputs:
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
