"""Composes the game's scenes: the game scene (the Ward from ward.py with the
player, the clown, the level controller and the HUD), the menu scene, and a
small test level with the same actors for the game's tests.

    python3 tools/wardgen/compose.py          # writes the scenes
    python3 tools/wardgen/compose.py --check  # fails when a written file is stale
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import actors  # noqa: E402
import clown  # noqa: E402
import guidance  # noqa: E402
import hud  # noqa: E402
import outcome_hud  # noqa: E402
import menu  # noqa: E402
import menu_backdrop  # noqa: E402
import tips  # noqa: E402
import objectives  # noqa: E402
from scene import obj, comp, scene, write  # noqa: E402
import json  # noqa: E402

OBJECTIVE_TEXTS = [
    "You wake up locked in the west ward. Find something to force the ward's door open, then leave through the hall.",
    "The clown walks the ward corridor. Find a way to break the corridor window and climb out into the yard.",
    "The key to the east stairs door is somewhere in the lab. Find it, go up and reach the balcony room.",
    "You are upstairs by the glass door. Find something to break it and escape down the fire escape.",
    "Reach the back door of the building and open it.",
    "The car has no fuel. Bring the fuel can from the store room upstairs to the car.",
    "The car's engine is dry. Bring a bottle of water from the cafeteria.",
    "The car lacks a wheel. Bring the spare wheel from the store room upstairs.",
    "Find a way out of the yard: the back door, the guard post, or the car's wires.",
    "The main gates are chained. Find the pliers in the store room, break the chain and open a gate.",
]

# The first five are the menu's too.
LOADING_TIPS = tips.TIPS[:5] + ["Lost? The footprints button shows the way to what you need next."]


def game_manager(anchors):
    H = "/HUD"
    props = anchors["props"]
    fields = {
        "PauseScreen": H + "/PauseScreen",
        "loadingPanel": H + "/LoadingPanel",
        "objectivesPanel": H + "/ObjectivesPanel",
        "notEnough": H + "/NotEnough",
        "errorPanel": H + "/ErrorPanel",
        "playerPositions": anchors["playerPositions"],
        "clownPositions": [{"position": p, "rotation": [0, 0, 0]} for p in anchors["clownPositions"]],
        "clown": "/Clown",
        "player": "/Player",
        "objectives": ["/Level/Objectives/%d" % i for i in range(10)],
        "RewardLevel": 10,
        "objectiveNo": [H + "/GameplayPanel/TopBar/ObjectiveNo", H + "/ObjectivesPanel/Card/Number"],
        "gems": [H + "/GameplayPanel/TopBar/Gems"],
        "diamnonds": [H + "/GameplayPanel/TopBar/Diamonds"],
        "loadingImg": H + "/LoadingPanel/Bar/Fill",
        "objectivesText": H + "/ObjectivesPanel/Card/ObjectiveText",
        "hintText": H + "/HintText",
        "errorText": H + "/ErrorPanel/Card/Message",
        "initialObjectives": OBJECTIVE_TEXTS,
        "loadingHints": LOADING_TIPS,
        "music": "Music",
        "sounds": "Sounds",
        "levelComplete": "LevelComplete",
        "alert": "sounds/alarm_sting",
        "hint": "sounds/ui_notice",
        "success": "sounds/ui_success",
        "loadingText": H + "/LoadingPanel/Tip",
        "loadingAd": H + "/LoadingAd",
    }
    for name in ("car", "carDoor", "spareWheel", "pliers", "doorGlass", "cellPhone", "vfxParticals"):
        if props.get(name):
            fields[name] = props[name]
    fields.update(outcome_hud.game_manager_fields())
    fields.update(guidance.game_manager_fields())
    fields["gems"].append(outcome_hud.BALANCE_GEMS)
    fields["diamnonds"].append(outcome_hud.BALANCE_DIAMONDS)
    return obj("GameManager", comp("gameplay", **fields), children=[
        obj("Music", comp("AudioSource", clip="sounds/ambient_drone", loop=True, volume=0.55, spatialBlend=0)),
        obj("Sounds", comp("AudioSource", playOnAwake=False, spatialBlend=0)),
        obj("LevelComplete", comp("AudioSource", clip="sounds/level_complete", playOnAwake=False, spatialBlend=0)),
        outcome_hud.ui_sounds(),
    ])


def game_objects(level_objects, anchors):
    """Everything a game scene holds besides its level geometry. The HUD
    comes first: its look field updates before the player's look reads it."""
    guidance.decorate(level_objects, anchors)
    player_fields = objectives.furnish(level_objects, anchors)
    noise = clown.noise_props(level_objects, anchors)
    return [hud.hud()] + level_objects + noise + guidance.scene_objects(anchors) + [
        guidance.add_to_player(actors.player(anchors["playerPositions"][0], extra=player_fields), anchors),
        clown.clown(anchors["clownPositions"][0], anchors["waypoints"], anchors["checkpoints"]),
        clown.debug_canvas(),
        game_manager(anchors),
        obj("ButtonInputs", comp("buttonInputs")),
        # A faint glow that follows the player so the dark is never quite black.
        obj("PlayerAura", comp("camPosition"), children=[
            obj("Glow", comp("Light", type="Point", color="#8894b0", intensity=0.35, range=4.5), position=[0, 2.2, 0])]),
    ]


# ---------------------------------------------------------------------------
# A small level for the game's tests: one floor, a platform up at y = 4,
# the named props, the objective groups, waypoints and markers.

def box(name, size, center, material="concrete", nav="walkable", collider=True, **keys):
    comps = [comp("MeshFilter", mesh="tessellate 2; box %g %g %g %g %g %g" % (*size, *center)),
             comp("MeshRenderer", material=material, static=True)]
    if collider:
        comps.append(comp("BoxCollider", size=list(size), center=list(center)))
    if nav:
        comps.append(comp("NavMeshSource", area=nav))
    return obj(name, *comps, **keys)


def test_level():
    poses = []
    clowns = []
    for i in range(10):
        poses.append({"position": [float(i), 0, 0], "rotation": [0, 18.0 * i, 0]})
        clowns.append([float(i), 0, 12.0])
    prop = lambda name, pos: box(name, (0.6, 0.6, 0.6), (0, 0.3, 0), "metal", nav=None, position=pos, layer="Interactable")
    level = obj("Level", children=[
        obj("NavMeshSettings", comp("NavMeshSettings", agentRadius=0.4, agentHeight=1.8, agentMaxClimb=0.35,
                                    agentMaxSlope=40)),
        box("Floor", (60, 0.2, 60), (0, -0.1, 0), "tiles"),
        box("Platform", (6, 0.2, 6), (0, -0.1, 0), "concrete", position=[20, 4, 20]),
        obj("Props", children=[
            prop("body_exterior7", [10, 0, -10]), prop("carDoor", [11, 0, -10]),
            prop("Wheel_FR", [12, 0, -10]), prop("pliers", [13, 0, -10]), prop("glass", [14, 0, -10]),
            obj("cellPhone", comp("AudioSource", clip="sounds/phone_ring", loop=True, spatialBlend=1),
                position=[15, 1, -10]),
        ]),
        obj("Objectives", children=[obj(str(i), active=False) for i in range(10)]),
        obj("Waypoints", children=[obj(str(i), position=[-20.0 + 5 * i, 0, 15.0]) for i in range(8)]),
        obj("CheckPoints", children=[obj(str(i), position=[-15.0 + 15 * i, 0, -15.0]) for i in range(3)]),
        obj("Markers", children=[obj("ClownEndPosition", position=[0, 0, 5])]),
        obj("Moon", comp("Light", type="Directional", color="#7f8fb3", intensity=0.4), rotation=[50, 30, 0]),
    ])
    anchors = {
        "playerPositions": poses,
        "clownPositions": clowns,
        "waypoints": ["/Level/Waypoints/%d" % i for i in range(8)],
        "checkpoints": ["/Level/CheckPoints/%d" % i for i in range(3)],
        "props": {
            "car": "/Level/Props/body_exterior7",
            "carDoor": "/Level/Props/carDoor",
            "spareWheel": "/Level/Props/Wheel_FR",
            "pliers": "/Level/Props/pliers",
            "doorGlass": "/Level/Props/glass",
            "cellPhone": "/Level/Props/cellPhone",
        },
    }
    return [level], anchors


def outputs():
    """(path, scene) for every file this script writes."""
    files = []
    level, anchors = test_level()
    files.append(("tests/fixtures/game/slice.json", scene("slice", game_objects(level, anchors))))
    import ward  # the Ward's geometry
    built = ward.build_level()
    files.append(("assets/scenes/menu.json", menu.menu_scene(built)))
    files.append(("assets/anim/menu_drift.anim.json", menu_backdrop.drift_clip(built["anchors"])))
    files.append(("assets/scenes/game.json", scene("game", game_objects(built["objects"], built["anchors"]))))
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="only compare with the files on disk")
    args = parser.parse_args()
    stale = []
    for rel, data in outputs():
        path = os.path.join(ROOT, rel)
        text = json.dumps(data, indent=1) + "\n"
        if args.check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text:
                        stale.append(rel)
            except FileNotFoundError:
                stale.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write(path, data)
        print("wrote", rel)
    if stale:
        print("stale (run python3 tools/wardgen/compose.py):", ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
