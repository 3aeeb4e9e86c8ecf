"""The menu's backdrop: the Ward itself at night, seen from the road beyond
the gates by a camera drifting slowly along the front, with the clown
standing in a lit upper window. Built from ward.py's geometry with what only
a walking player needs taken out (colliders, navigation sources, the rooms'
furniture), so the menu loads fast."""

import copy

from scene import obj, comp
import clown

# What the front view shows; the rooms inside are dark behind their panes.
WARD_PARTS = ("Walls", "Roof", "Trim", "Panes", "Structure", "Doors", "Lamps")
YARD_PARTS = ("Ground", "Outside", "Markings", "Fence", "Gates", "GuardPost", "Parking", "Clutter", "Lamps")
DROPPED = {"MeshCollider", "BoxCollider", "NavMeshSource"}
DRIFT_SECONDS = 40.0


def strip(o):
    """A copy of `o` without physics or navigation."""
    o = copy.deepcopy(o)

    def walk(node):
        comps = [c for c in node.get("components", []) if c["type"] not in DROPPED]
        if comps:
            node["components"] = comps
        else:
            node.pop("components", None)
        for child in node.get("children", []):
            walk(child)
    walk(o)
    return o


def drift_clip(anchors):
    """The camera's slow walk along the front and back again, looping."""
    a, b = anchors["menu"]["driftFrom"], anchors["menu"]["driftTo"]
    half = DRIFT_SECONDS / 2
    return {
        "length": DRIFT_SECONDS,
        "wrap": "loop",
        "curves": [
            {"property": "position", "interp": "cubic", "keys": [
                {"time": 0, "value": a["position"]}, {"time": half, "value": b["position"]},
                {"time": DRIFT_SECONDS, "value": a["position"]}]},
            {"property": "rotation", "interp": "cubic", "keys": [
                {"time": 0, "value": a["rotation"]}, {"time": half, "value": b["rotation"]},
                {"time": DRIFT_SECONDS, "value": a["rotation"]}]},
        ],
    }


def clown_in_window(at):
    """The clown watching from a dark upper room: red light behind it makes
    a silhouette, a faint one in front shows the face."""
    x, y, z = at
    return obj("ClownInWindow", comp("Animator", controller="anim/clown.animator.json"),
               position=[x, y, z], rotation=[0, 180, 0], children=[
                   obj("Figure", children=clown.clown_figure()),
                   obj("BackGlow", comp("Light", type="Point", color="#ff3018", intensity=3.0, range=3.4),
                       position=[0, 1.5, 1.8]),
                   obj("FaceGlow", comp("Light", type="Point", color="#ff7a50", intensity=0.6, range=1.0),
                       position=[0, 1.6, 0.45]),
               ])


def floodlight():
    """A cold lamp on the road throwing light up the front."""
    return obj("Floodlight", comp("Light", type="Spot", color="#a9bde6", intensity=1.4, range=34, spotAngle=70),
               position=[-3, 7, -27], rotation=[18, 0, 0])


def backdrop(level):
    """The backdrop's top objects from ward.build_level()'s result."""
    objects = {o["name"]: o for o in level["objects"]}
    anchors = level["anchors"]

    def parts(top, names):
        keep = [strip(c) for c in objects[top].get("children", []) if c["name"] in names]
        return obj(top, children=keep)

    atmosphere = copy.deepcopy(objects["Atmosphere"])
    fields = atmosphere["components"][0]["fields"]
    fields.update(pixelHeight=360, fogStart=8, fogEnd=52, ambientColor="#161c2a")
    atmosphere["children"][0]["components"][0]["fields"]["intensity"] = 0.75
    start = anchors["menu"]["driftFrom"]
    return [
        atmosphere,
        parts("Ward", WARD_PARTS),
        parts("Yard", YARD_PARTS),
        clown_in_window(anchors["menu"]["clownWindow"]),
        floodlight(),
        obj("Camera", comp("Camera", fieldOfView=55, nearClip=0.1, farClip=70),
            comp("Animator", controller="anim/menu_drift.animator.json", updateMode="unscaled"),
            position=start["position"], rotation=start["rotation"]),
    ]
