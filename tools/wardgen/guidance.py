"""The guides and the ambience of the game scene: the footsteps guide (on the
player, with its two footprint templates and the trail they are laid into),
the path line of objective 4, the blocker, and the small effects put on the
level's own objects — blinking lamps and the phone's light (lightning), the
pier lamp that blacks out while a figure moves in the yard, roof vents the
wind turns (wind_rot), the ringing phone's sound, the level-end burst and the
developer's day and night switch (gui).

compose.py calls add_to_player(), scene_objects(), decorate() and takes the
level controller's fields from game_manager_fields()."""

import math

import clown
from scene import obj, comp, find

STEP_SIZE = 0.7
# A print is laid 0.1 above the floor (the guide settles it there); its sole
# sits just over the tiles.
PRINT_Y = -0.09


def _ellipse(cx, cz, rx, rz, n=12, cut=None):
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n
        x, z = cx + rx * math.sin(a), cz + rz * math.cos(a)
        if cut is not None:
            z = min(z, cut)
        pts.append((x, z))
    return pts


def footprint_mesh(side):
    """A shoe print: the sole and the heel, flat, left or right (mirrored),
    each foot a little to its side of the path."""
    sign = -1 if side == "left" else 1
    lateral = 0.09 * sign
    sole = _ellipse(0.006 * -sign, 0.05, 0.048, 0.095)
    heel = _ellipse(0.0, -0.1, 0.04, 0.05, cut=-0.065)
    parts = []
    for poly in (sole, heel):
        coords = " ".join("%.4f %.4f" % (lateral + x, z) for x, z in poly)
        parts.append("extrude %.3f 0.002 %s" % (PRINT_Y, coords))
    return "tessellate 0; color #ffffff; " + "; ".join(parts)


def footprint(name, side):
    return obj(name, comp("MeshFilter", mesh=footprint_mesh(side)),
               comp("MeshRenderer", material="footprint", castShadows=False),
               comp("BoxCollider", isTrigger=True, size=[0.14, 0.08, 0.3], center=[0.09 * (-1 if side == "left" else 1), 0, 0]),
               comp("footstepTrigger", ground=["Default"], heightOffset=0.1, opacity=0.85),
               tag="footStep", layer="IgnoreRaycast")


def add_to_player(player, anchors):
    """The guide rides on the player (the trail starts at the player's feet),
    with the path line that objective 4's second guide shows and the burst
    of the level's end."""
    props = anchors["props"]
    line_target = props.get("doorGlass")
    guide = {"step1": "/Guides/Templates/FootprintL", "step2": "/Guides/Templates/FootprintR", "stepSize": STEP_SIZE,
             "trailParent": "/Guides/Trail"}
    if BLOCKED_DOOR in anchors.get("clownDoors", []):
        guide["block"] = "/Guides/Block"
    player["children"] += [
        obj("FootStepGuide", comp("footStepInstantiator", **guide)),
        obj("GuideLine", comp("ShowGoldenPath", target=line_target, lineRenderer=".", lift=0.12),
            comp("LineRenderer", material="path_line", width=0.09, startColor="#ffe2a0ff",
                 endColor="#ffb04060", castShadows=False), active=False),
        obj("EndBurst", prefab="LevelEndBurst", position=[0, 0.2, 0], active=False),
    ]
    return player


# The balcony room's clown door, upper floor (objective 4 leaves by the fire
# escape, not back through the building).
BLOCKED_DOOR = "/ClownDoor_Balcony"
BLOCK_AT = [15.0, 4.0, 2.75]
BLOCK_SIZE = [1.4, 1.2, 0.8]


def scene_objects(anchors):
    guides = [
        obj("Templates", active=False, children=[footprint("FootprintL", "left"), footprint("FootprintR", "right")]),
        obj("Trail"),
    ]
    if BLOCKED_DOOR in anchors.get("clownDoors", []):
        guides += [
            # The bake needs the blocker's box to keep its floor apart; the
            # block itself shuts it while the guide shows it.
            obj("BlockArea", comp("NavMeshBlocker", enabled=False, size=BLOCK_SIZE), position=BLOCK_AT),
            obj("Block", comp("NavMeshBlocker", size=BLOCK_SIZE), position=BLOCK_AT, active=False),
        ]
    return [obj("Guides", children=guides), day_night_switch()]


def day_night_switch():
    return obj("DayNight", comp("gui", mat="sky_dusk", mat1="sky_night"), children=[
        obj("sun", comp("Light", type="Directional", color="#ffd7a0", intensity=0), rotation=[35, 60, 0])])


def game_manager_fields():
    return {"footStepsObj": "/Player/GuideLine", "vfxParticals": "/Player/EndBurst"}


# ---------------------------------------------------------------------------
# Effects on the level's own objects

def _find(objects, path):
    return find(objects, path, None)


def _light_of(o):
    for c in o.get("components", []):
        if c["type"] == "Light":
            return c
    return None


def _blink(lamp, delay):
    """A lamp whose light blinks on and off (its tube with it)."""
    light = _find(lamp.get("children", []), "Light")
    if light is None or _light_of(light) is None:
        return
    _light_of(light)["fields"]["intensity"] = 1.0  # blinking takes a light at full
    fields = {"delay": delay, "type": 0}
    if _find(lamp.get("children", []), "Tube") is not None:
        fields["bulb"] = "../Tube"
    light.setdefault("components", []).append(comp("lightning", **fields))


def decorate(level_objects, anchors):
    """Adds the effects to the Ward's objects (a level without them, such as
    the tests' slice, is left as it is)."""
    delays = [0.35, 0.8, 0.55]
    flicker = anchors.get("flickerLights", [])
    for i, path in enumerate(flicker):
        lamp = _find(level_objects, path)
        if lamp is None or path == YARD_BLACKOUT_LAMP:
            continue
        _blink(lamp, delays[i % len(delays)])
    phone_path = anchors.get("props", {}).get("cellPhone")
    phone = _find(level_objects, phone_path) if phone_path else None
    if phone is not None and not any(c["type"] == "AudioSource" for c in phone.get("components", [])):
        phone["components"].append(comp("AudioSource", clip="sounds/phone_ring", loop=True, spatialBlend=1,
                                        minDistance=1.5, maxDistance=16, volume=1))
        screen = _find(phone.get("children", []), "PhoneLight")
        if screen is not None and _light_of(screen) is not None:
            _light_of(screen)["fields"]["intensity"] = 1.0
            screen.setdefault("components", []).append(comp("lightning", delay=0.65, type=0))
    blackout = _find(level_objects, YARD_BLACKOUT_LAMP)
    if blackout is not None:
        light = _find(blackout.get("children", []), "Light")
        if light is not None:
            light["components"].append(comp("lightning", delay=1.4, type=1, clown="/Apparition",
                                            pos=["/ApparitionSpots/%d" % i for i in range(len(APPARITION_SPOTS))]))
            level_objects += apparition()
    yard = _find(level_objects, "/Yard")
    if yard is not None:
        yard["children"].append(obj("RoofVents", children=[roof_vent(i, p) for i, p in enumerate(VENTS)]))


YARD_BLACKOUT_LAMP = "/Yard/Lamps/PierLamp_East"
# Where the figure may stand when the pier lamp comes back: by the gates,
# on the drive, at the guard post's corner.
APPARITION_SPOTS = [(5.5, 0, -26.0), (-4.5, 0, -24.5), (1.0, 0, -21.0), (8.5, 0, -22.5)]
VENTS = [(-14.0, 0, 4.0), (-2.0, 0, -6.0), (11.0, 0, 7.0)]


def apparition():
    """A still figure of the clown in the yard that is never where it was
    when the pier lamp went out. It faces the player (lookAt)."""
    figure = obj("Figure", comp("lookAt", player="/Player"), children=clown.clown_figure())
    spots = [obj(str(i), position=list(p)) for i, p in enumerate(APPARITION_SPOTS)]
    return [obj("Apparition", children=[figure], position=list(APPARITION_SPOTS[0])),
            obj("ApparitionSpots", children=spots)]


def roof_vent(i, at):
    """A turbine vent on the roof, turned by the wind."""
    x, _, z = at
    return obj("RoofVent_%d" % i, position=[x, 7.65, z], children=[
        obj("Stem", comp("MeshFilter", mesh="tessellate 0; color #5a5e62; cylinder 0.14 0.95 10"),
            comp("MeshRenderer", material="metal", static=True)),
        obj("Turbine", comp("MeshFilter", mesh="tessellate 0; color #8a8e92; cylinder 0.26 0.32 14 0 0.95 0;"
                                                " color #6a6e72; box 0.54 0.03 0.05 0 1.1 0; box 0.05 0.03 0.54 0 1.1 0;"
                                                " color #9a9ea2; sphere 0.12 8 0 1.28 0"),
            comp("MeshRenderer", material="metal"), comp("wind_rot"), rotation=[0, 37 * i, 0]),
    ])
