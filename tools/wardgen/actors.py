"""The player (camera, hands with their lights, sounds) as scene objects
(the clown is in clown.py)."""

from scene import obj, comp

SKIN = "#a47e66"
SLEEVE = "#3b3f47"


def mesh(name, description, material, position=None, rotation=None, active=None, static=False):
    return obj(name, comp("MeshFilter", mesh="tessellate 0; " + description),
               comp("MeshRenderer", material=material, static=static, castShadows=False),
               position=position, rotation=rotation, active=active)


def flame(name="Flame", position=(0, 0, 0), size=0.03):
    return obj(name, comp("MeshFilter", mesh="tessellate 0; sphere %g 6" % size),
               comp("MeshRenderer", material="flame", castShadows=False),
               comp("ParticleSystem", rate=14, maxParticles=24, lifetime=0.35, lifetimeJitter=0.15, speed=0.12,
                    speedJitter=0.05, direction=[0, 1, 0], spread=12, shapeRadius=0.006, gravity=-0.4,
                    startSize=0.028, endSize=0.004, startColor="#ffd27acc", endColor="#ff5a1a00"),
               position=list(position))


def arm(side):
    """A forearm and a fist, in the camera's space (x right, y up, z ahead)."""
    x = 0.24 if side == "right" else -0.24
    return mesh("Arm" + side.title(),
                "color %s; box 0.1 0.1 0.42 %g -0.3 0.3; color %s; box 0.11 0.08 0.13 %g -0.26 0.55" % (SLEEVE, x, SKIN, x),
                "plaster")


def hands_model(name, light=None, active=False):
    """One of the five hands models: both arms, the left holding the light."""
    children = [arm("right"), arm("left")]
    fields = {}
    if light:
        children += light
        fields = {"lightObject": "Light", "lightObject2": "Flame"}
    return obj(name, comp("Animator", controller="anim/hands.animator.json"), comp("pickup", **fields),
               active=active, children=children)


def lights_of(kind):
    if kind == "lighter":
        return [mesh("Lighter", "color #b3261e; box 0.035 0.07 0.02 -0.24 -0.2 0.58", "plaster"),
                flame("Flame", (-0.24, -0.145, 0.58), 0.018),
                obj("Light", comp("Light", type="Point", color="#ffb066", intensity=1.25, range=6.5),
                    position=[-0.24, -0.12, 0.6])]
    if kind == "candle":
        return [mesh("Candle", "color #e8e0c8; cylinder 0.02 0.13 8 -0.24 -0.28 0.58", "wax"),
                flame("Flame", (-0.24, -0.135, 0.58), 0.016),
                obj("Light", comp("Light", type="Point", color="#ffa552", intensity=1.0, range=5.5),
                    position=[-0.24, -0.1, 0.6])]
    if kind == "torch":
        return [mesh("Torch", "color #2c2f35; box 0.045 0.045 0.2 -0.24 -0.22 0.6", "metal"),
                mesh("Flame", "color #fff6d8; box 0.04 0.04 0.01 -0.24 -0.22 0.705", "glow"),
                obj("Light", comp("Light", type="Spot", color="#eef1ff", intensity=2.2, range=16, spotAngle=42,
                                  shadows=True), position=[-0.24, -0.22, 0.72], rotation=[-2, 2, 0])]
    if kind == "lantern":
        return [mesh("Lantern", "color #3b2e21; box 0.11 0.16 0.11 -0.26 -0.2 0.6", "rust"),
                mesh("Flame", "color #ffd58a; box 0.06 0.09 0.06 -0.26 -0.2 0.6", "glow"),
                obj("Light", comp("Light", type="Point", color="#ffc06e", intensity=1.6, range=9.5),
                    position=[-0.26, -0.15, 0.62])]
    raise ValueError(kind)


def player(pose, hud="/HUD"):
    gp = hud + "/GameplayPanel"
    hands = [hands_model("NoLight"), hands_model("Lighter", lights_of("lighter")),
             hands_model("Candle", lights_of("candle")), hands_model("Torch", lights_of("torch")),
             hands_model("Lantern", lights_of("lantern"))]
    c_fields = {
        "moveSpeed": 3,
        "rb": ".",
        "Joystick": gp + "/Joystick",
        "rightHand": "Camera/RightHand",
        "cameraT": "Camera",
        "clownCamPivot": "/Clown/CamPivot",
        "clownPosition": "/Level/Markers/ClownEndPosition",
        "hint": hud + "/PlayerHint",
        "currentHands": 0,
        "hands": ["Camera/Hands/" + h["name"] for h in hands],
        "interactButton": gp + "/InteractButton",
        "failed1": hud + "/FailedScreen/Card/Failed1",
        "failed2": hud + "/FailedScreen/Card/Failed2",
        "joystick": gp + "/Joystick",
        "hideButton": gp + "/HideButton",
        "unHideButton": hud + "/UnHideButton",
        "dropButton": gp + "/DropButton",
        "GameplayPanel": gp,
        "clown": "/Clown",
        "footSteps": "FootSteps",
        "steps": ["sounds/footstep_concrete_walk", "sounds/footstep_wood_walk", "sounds/footstep_concrete_run"],
        "thud": "sounds/thud",
        "pickupCan": "sounds/pickup_can",
        "pickupMetal": "sounds/pickup_metal",
        "drop": "sounds/item_drop",
        "rockDropped": "sounds/rock_drop",
        "canDropped": "sounds/can_drop",
        "playerLayer": ["Default", "Interactable", "Props"],
        "sprintButtonImg": gp + "/SprintButton",
        # The button's backing: plain while walking, the panel's look while sprinting.
        "sprintSprite": ["ui/button", "ui/panel"],
        "lightObjectImg": gp + "/LightIcon",
        "pickObjectImg": gp + "/ItemIcon",
        "lightObjectSprite": ["ui/hand", "ui/lighter", "ui/candle", "ui/torch", "ui/lantern"],
        "pickObjectSprite": ["ui/hand"],
        "capsCo": ".",
        "maxStamina": 10,
        "staminaFill": gp + "/StaminaBar/Fill",
        "threatImage": hud + "/Threat",
        "screechSource": "Screech",
    }
    return obj("Player",
               comp("RigidBody", character=True, mass=70, interpolate=True, stepHeight=0.3, slopeLimit=40),
               comp("CapsuleCollider", radius=0.35, height=1.8, center=[0, 0.9, 0]),
               comp("c", **c_fields),
               comp("look", player=".", cameraT="Camera", speed=6, fixedTouch=gp + "/LookArea#FixedTouchField"),
               # Breath and pulse under everything; the level turns it on when play begins.
               comp("AudioSource", enabled=False, clip="sounds/heartbeat", loop=True, volume=0.22, spatialBlend=0),
               # The fall of a capture plays when the level enables it.
               comp("Animator", enabled=False, controller="anim/player_fall.animator.json"),
               tag="Player", layer="Player", position=pose["position"], rotation=pose["rotation"],
               children=[
                   obj("Camera", comp("Camera", fieldOfView=64, nearClip=0.05, farClip=70), comp("AudioListener"),
                       position=[0, 1.6, 0], children=[
                           obj("Hands", children=hands),
                           obj("RightHand", position=[0.26, -0.24, 0.56]),
                       ]),
                   obj("FootSteps", comp("AudioSource", playOnAwake=False, spatialBlend=0, volume=0.8)),
                   obj("Screech", comp("AudioSource", enabled=False, clip="sounds/screech", loop=True, volume=0.65,
                                       spatialBlend=0)),
               ])
