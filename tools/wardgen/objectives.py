"""The ten objectives' content in the Ward: what the obstacles are to the
player (Interactable, tags, sounds, what breaks off them, the ways they shut
on the navigation mesh), the hiding places, and each objective group's items,
trigger volumes and end volumes. The Ward's geometry is ward.py's; this only
adds to it (and moves the chain lock into the last objective's group, the
only one that chains the gates).

    furnish(level_objects, anchors) -> the player controller's fields it sets
"""

import objective_items as items
from objective_kit import (add_component, blocker_for, burst, detach, end_volume, falling, interactable,
                           shards, sounds, trigger, world_pose)
from scene import comp, find, obj

GROUP = "/Level/Objectives/%d"
EFFECTS = "/Level/ObstacleEffects"


def _obstacles(level, props, effects):
    """Interactable, tag and blocker on each obstacle of the Ward."""
    def effect_for(name):
        position, _ = world_pose(level, props["car" if name == "body_exterior7" else name])
        e = burst(name + "Burst", [position[0], position[1] + 1.0, position[2]])
        effects.append(e)
        return EFFECTS + "/" + e["name"]

    def pane(path, tagged, **extra):
        o = find(level, path)
        o.setdefault("children", []).append(shards("Shards", [0, 0, 0]))
        add_component(o, interactable("breakable", breakEffect="Shards", **sounds("glassBreaking"), **extra))
        if tagged:
            o["tag"] = "interactable"
        return o

    gate_left = props["MainGateLeft"]
    pane(props["glass"], True)
    pane(props["doorGlass"], False)  # the level controller tags it at objective number 3
    pane(props["glass (2)"], True, lGate=gate_left)
    for p in (props["glass"], props["doorGlass"]):
        add_component(find(level, p), blocker_for(level, p))

    def door(name, tagged=True, shuts_way=True, clown_passes=False, **extra):
        o = find(level, props[name])
        add_component(o, interactable("breakable", **extra))
        if shuts_way:
            add_component(o, blocker_for(level, props[name], agents_pass=clown_passes))
        if tagged:
            o["tag"] = "interactable"

    # Locked for the player only: the clown has the run of the ward.
    door("lockedDoor", clown_passes=True, **sounds("doorOpening", "doorLocked"))
    door("lockedDoor1", **sounds("doorOpening", "doorLocked"))
    door("Door_L1", lGate=gate_left, particals=effect_for("Door_L1"), **sounds("doorOpening"))
    door("door02_1", cellPhone=props["cellPhone"], **sounds("doorOpening"))
    # The gates are shut until a reaction makes them usable; the road beyond
    # them is not walked, so they shut no way on the mesh.
    for name in ("MainGateLeft", "MainGateRight"):
        door(name, tagged=False, shuts_way=False, particals=effect_for(name), **sounds("gateOpening"))

    steer = find(level, props["Steer"])
    add_component(steer, interactable("breakable", particals=effect_for("Steer"), **sounds("carStarting")))
    steer["tag"] = "interactable"
    car = find(level, props["car"])  # the level controller tags it at objective numbers 5 to 7
    add_component(car, interactable("breakable", particals=effect_for("body_exterior7"), **sounds("fuel")))


def _chain_lock(level, props):
    """The chain lock, taken into objective 10's group: only there are the
    gates chained. It breaks off and falls when the pliers cut it."""
    pose = world_pose(level, props["chainLock"])
    chain = detach(level, props["chainLock"])
    mesh = chain["components"][0]["fields"]["mesh"]
    add_component(chain, interactable("breakable", lGate=props["MainGateLeft"], rGate=props["MainGateRight"],
                                      breakEffect="../FallenChain", **sounds("chainBreaking", "chainLocked")))
    chain["tag"] = "interactable"
    fallen = falling("FallenChain", pose, mesh, "metal", (0.34, 0.3, 0.2), (0, 1.15, 0.02))
    return [chain, fallen]


def _clown_doors(level, anchors):
    """The doors only the clown opens: shut to the player's guides and the bot
    (their leaf stays solid to the player), walked by the clown."""
    for path in anchors["clownDoors"]:
        add_component(find(level, path), blocker_for(level, path, agents_pass=True, collider="leaf"))


def _ways_out(level, props):
    """What the objectives' roads need of the Ward's fabric: a top to step on
    at the corridor window's sill (its faces have none, so a body bumps into
    it), and the front door's two leaves, which stand open outward across the
    walk along the front, kept off the navigation mesh."""
    window = find(level, props["glass"].rsplit("/", 1)[0])
    window.setdefault("children", []).append(
        obj("SillStep", comp("BoxCollider", size=[0.32, 0.25, 1.1], center=[0, 0.125, 0]),
            comment="The sill's top: the player steps on it to climb out"))
    for leaf in ("/Ward/Doors/EntranceLeft", "/Ward/Doors/EntranceRight"):
        add_component(find(level, leaf), comp("NavMeshSource", area="notWalkable"))


def _hiding_places(level, anchors):
    for place in anchors["hidingPlaces"]:
        o = find(level, place["path"])
        add_component(o, interactable("hidingPlace"))
        o["tag"] = "interactable"


def _groups(anchors, chained):
    """Each objective's own objects, by objective number."""
    spot = anchors["itemSpots"]
    where = anchors["triggerSpots"]
    ends = anchors["ends"]
    props = anchors["props"]

    def done(name, position):
        return burst(name, [position[0], position[1] + 1.0, position[2]])

    return {
        0: [items.crowbar(spot["crowbar"], yaw=30), end_volume(ends["hallExit"]["position"])],
        1: [trigger("ShowWindow", where["windowInside"], 0, next_obj=props["glass"]),
            items.rock(spot["rockWard"]),
            trigger("OutOfTheWindow", where["windowOutside"], 1, size=(2.0, 2.0, 2.4), effect="../OutBurst"),
            done("OutBurst", where["windowOutside"])],
        2: [items.key(spot["key"], yaw=-20),
            trigger("BalconyRoom", where["glassDoorInside"], 1, size=(2.4, 2.0, 1.6), effect="../RoomBurst"),
            done("RoomBurst", where["glassDoorInside"])],
        3: [items.rock(spot["rockUpper"], yaw=50), end_volume(ends["fireEscape"]["position"])],
        5: [items.fuel_can(spot["fuelCan"], yaw=15)],
        6: [items.water_bottle(spot["water_bottle"])],
        8: [items.baseball_bat(spot["Baseball_bat"], yaw=-10), items.wire_cutter(spot["wireCutter"], yaw=40),
            trigger("FrontDoor", where["frontDoorInside"], 3, size=(2.4, 2.2, 1.2))],
        9: chained,
    }


def quest_objects(anchors):
    """The 20 quest slots; the chain lock now lives in objective 10's group."""
    slots = list(anchors["questObjects"])
    return [GROUP % 9 + "/chainLock" if p == anchors["props"]["chainLock"] else p for p in slots]


def furnish(level, anchors):
    """Adds the objectives' content to the level objects; returns the player
    controller's fields that name it."""
    fields = {"pickObjectSprite": items.ICONS}
    if "questObjects" not in anchors:
        return fields  # a test level without the Ward's content
    props = anchors["props"]
    effects = []
    _obstacles(level, props, effects)
    _hiding_places(level, anchors)
    _clown_doors(level, anchors)
    _ways_out(level, props)
    for name in ("spareWheel", "pliers"):
        items.make_item(find(level, props[name]), "Wheel_FR" if name == "spareWheel" else "pliers")
    chained = _chain_lock(level, props)
    for number, content in _groups(anchors, chained).items():
        group = find(level, GROUP % number)
        group.setdefault("children", []).extend(content)
    find(level, "/Level").setdefault("children", []).append(obj("ObstacleEffects", children=effects))
    fields["questObjects"] = quest_objects(anchors)
    return fields
