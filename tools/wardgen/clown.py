"""The clown (a low-poly figure on a navigation agent, with its light,
voice, footsteps and cameras), the F3 overlay's line of text about it, and
the Ward's noise props made live (trays and bottles that fall, sound and
send the clown searching)."""

from actors import mesh
from scene import obj, comp, rect, find

CLOWN_WHITE = "#d9d3c8"
CLOWN_RED = "#9e1b1b"
CLOWN_SUIT = "#3a2f52"
CLOWN_HAIR = "#c44a12"


def clown_figure():
    """Body parts under a root turned by the animator (legs and arms swing)."""
    def part(name, desc, material="plaster", position=None, children=None):
        o = mesh(name, desc, material, position=position)
        if children:
            o["children"] = children
        return o
    return [
        part("Hips", "color %s; box 0.42 0.22 0.26 0 0 0" % CLOWN_SUIT, position=[0, 0.95, 0], children=[
            part("LegL", "color %s; box 0.15 0.9 0.16 0 -0.45 0; color #1a1a1a; box 0.2 0.1 0.34 0 -0.9 0.06" % CLOWN_SUIT,
                 position=[-0.11, 0, 0]),
            part("LegR", "color %s; box 0.15 0.9 0.16 0 -0.45 0; color #1a1a1a; box 0.2 0.1 0.34 0 -0.9 0.06" % CLOWN_SUIT,
                 position=[0.11, 0, 0]),
            part("Torso", "color %s; box 0.5 0.62 0.3 0 0.33 0; color %s; box 0.56 0.1 0.34 0 0.62 0" % (CLOWN_SUIT, CLOWN_WHITE),
                 position=[0, 0.1, 0], children=[
                     part("ArmL", "color %s; box 0.12 0.62 0.12 0 -0.3 0; color %s; box 0.13 0.13 0.13 0 -0.64 0" % (CLOWN_SUIT, CLOWN_WHITE),
                          position=[-0.33, 0.58, 0]),
                     part("ArmR", "color %s; box 0.12 0.62 0.12 0 -0.3 0; color %s; box 0.13 0.13 0.13 0 -0.64 0" % (CLOWN_SUIT, CLOWN_WHITE),
                          position=[0.33, 0.58, 0]),
                     part("Head", "color %s; sphere 0.17 8 0 0.17 0; color %s; sphere 0.05 6 0 0.16 0.17; color %s; box 0.12 0.02 0.02 0 0.08 0.16; color %s; sphere 0.1 6 -0.16 0.24 -0.02; sphere 0.1 6 0.16 0.24 -0.02" % (CLOWN_WHITE, CLOWN_RED, CLOWN_RED, CLOWN_HAIR),
                          position=[0, 0.7, 0]),
                 ]),
        ]),
    ]


def clown(position, waypoints, checkpoints, hud="/HUD"):
    return obj("Clown",
               comp("aiBehaviour", state="standingIdle", type="Clown", Nav=".", wayp=waypoints, visualRange=18,
                    audioRange=7, detectionDelay=0.5, light="YellLight", music="Music", clip2="sounds/chase_music",
                    punchClip="sounds/punch",
                    steps=["sounds/footstep_concrete_walk", "sounds/footstep_concrete_walk",
                           "sounds/footstep_concrete_run"],
                    footSteps="FootSteps", waypointCheckPos=checkpoints,
                    threatLevel=hud + "/GameplayPanel/ThreatMeter/Fill", playerCamera="/Player/Camera",
                    cinematicCamera="CinematicCamera", gameplayPanel=hud + "/GameplayPanel",
                    voice="Voice", laughClip="sounds/clown_laugh", yellClip="sounds/clown_yell",
                    debugText="/ClownDebug/Label"),
               # The stopping distance keeps the two capsules (0.35 m each) apart when it arrives.
               comp("NavAgent", speed=2, acceleration=2, angularSpeed=240, stoppingDistance=0.9, radius=0.4,
                    height=1.9),
               comp("RigidBody", isKinematic=True),
               comp("CapsuleCollider", radius=0.35, height=1.9, center=[0, 0.95, 0]),
               comp("Animator", controller="anim/clown.animator.json"),
               layer="Clown", position=list(position),
               children=[
                   obj("Figure", children=clown_figure()),
                   obj("CamPivot", position=[0, 1.7, 0]),
                   obj("YellLight", comp("Light", type="Point", color="#ff2a1a", intensity=2.2, range=7),
                       position=[0, 2.0, 0.3], active=False),
                   obj("Music", comp("AudioSource", clip="sounds/ambient_drone", loop=True, playOnAwake=False,
                                     spatialBlend=0, volume=0.7, pauseWithGame=True)),
                   obj("FootSteps", comp("AudioSource", playOnAwake=False, spatialBlend=1, minDistance=1.5,
                                         maxDistance=22, pauseWithGame=True)),
                   obj("Voice", comp("AudioSource", playOnAwake=False, spatialBlend=1, minDistance=2,
                                     maxDistance=30, pauseWithGame=True), position=[0, 1.75, 0]),
                   # The ears move here with the view while it shows the clown; the
                   # player's light goes off with the player's camera, so this one
                   # brings its own.
                   obj("CinematicCamera", comp("Camera", fieldOfView=50, nearClip=0.05, farClip=60),
                       comp("AudioListener"), position=[0.6, 1.9, 2.8], rotation=[8, 192, 0], active=False,
                       children=[obj("Light", comp("Light", type="Point", color="#c8d4ff", intensity=3.0, range=8),
                                           position=[0, 0.3, -0.6])]),
               ])


def debug_canvas():
    """The clown's line of the F3 overlay, on its own canvas over everything
    (the clown shows it while debug lines are on)."""
    return obj("ClownDebug", comp("Canvas", referenceResolution=[1920, 1080], matchWidthOrHeight=0.5, sortOrder=50),
               children=[obj("Label", rect((0, 1), pivot=(0, 1), pos=(40, -300), size=(1500, 110)),
                             comp("Text", text="", fontSize=28, alignment="UpperLeft", color="#ffe9a8", shadow=True),
                             active=False)])


# ---------------------------------------------------------------------------
# Noise props. The Ward's trays and bottles stand on counters and tables; the
# ones a player actually brushes past stand on the floor along the corridors:
# mop buckets go off at any touch, bottles only when the player sprints into
# them (walking, one steps round them).

NOISE_KINDS = {  # name prefix: (noiseObject.type, sound, mass)
    "Trays": (0, "sounds/prop_crash", 4.0),
    "Bucket": (0, "sounds/metal_clank", 3.0),
    "Bottle": (1, "sounds/glass_break", 0.6),
    "Bottles": (1, "sounds/glass_break", 1.5),
}

# Floor spots: (name, position, yaw), against a wall, between the doors.
FLOOR_PROPS = [
    ("Bottles_WardCorridor", (-16.6, 0, 0.24), 0),
    ("Bucket_WardCorridor", (-11.4, 0, 2.33), 30),
    ("Bucket_EastCorridor", (13.2, 0, 0.26), 0),
    ("Bottles_EastCorridor", (18.6, 0, 2.36), 90),
    ("Bottles_UpperCorridor", (-12.6, 4, 2.36), 0),
    ("Bucket_UpperCorridor", (3.2, 4, 0.26), 60),
    ("Bucket_Cafeteria", (5.0, 0, -7.6), 0),
]


def bucket_mesh():
    from ward_mesh import Mesh
    m = Mesh(0)
    m.cylinder(0.15, 0.3, 8, (0, 0, 0), "#7d8286")
    m.cylinder(0.155, 0.02, 8, (0, 0.29, 0), "#5d6266")
    m.box((0.02, 0.62, 0.02), (0.05, 0.45, 0.02), "#8a6a40")  # the mop's handle
    m.box((0.12, 0.06, 0.12), (0.04, 0.14, 0.0), "#c8c0a8")
    return m


def bottles_mesh():
    from ward_mesh import Mesh
    m = Mesh(0)
    for dx, dz, h, colour in ((0, 0, 0.26, "#6a8a70"), (0.1, 0.05, 0.22, "#8a7a50"), (-0.07, 0.08, 0.2, "#507060")):
        m.cylinder(0.04, h, 6, (dx, 0, dz), colour)
        m.cylinder(0.015, 0.07, 5, (dx, h, dz), colour)
    return m


def floor_prop(name, position, yaw):
    from ward_mesh import box_collider, mesh_filter, mesh_renderer, obj as wobj
    if name.startswith("Bucket"):
        mesh, size, centre, material = bucket_mesh(), (0.32, 0.34, 0.32), (0, 0.17, 0), "metal"
    else:
        mesh, size, centre, material = bottles_mesh(), (0.26, 0.3, 0.22), (0.015, 0.15, 0.04), "glass"
    return wobj(name, position, (0, yaw, 0), layer="Props",
                components=[mesh_filter(mesh), mesh_renderer(material, False), box_collider(size, centre)])


def live(prop):
    kind = prop["name"].split("_")[0]
    noise_type, sound, mass = NOISE_KINDS[kind]
    prop.setdefault("components", []).extend([
        comp("noiseObject", type=noise_type),
        comp("RigidBody", isKinematic=True, mass=mass),
        comp("AudioSource", clip=sound, playOnAwake=False, spatialBlend=1, minDistance=1.5, maxDistance=25,
             pauseWithGame=True),
    ])
    return prop


def noise_props(objects, anchors):
    """Makes the level's noise props live (the anchors name them) and, for the
    Ward, returns the floor props as one more top-level group."""
    paths = anchors.get("noiseProps")
    if paths is None:
        return []
    for path in paths:
        live(find(objects, path))
    return [obj("NoiseProps", children=[live(floor_prop(*p)) for p in FLOOR_PROPS])]
