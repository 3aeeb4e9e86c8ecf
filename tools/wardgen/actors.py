"""The player (camera, hands with their lights, sounds) as scene objects
(the clown is in clown.py)."""

import hands as hand_models
from scene import obj, comp


def mesh(name, description, material, position=None, rotation=None, active=None, static=False):
    return obj(name, comp("MeshFilter", mesh="tessellate 0; " + description),
               comp("MeshRenderer", material=material, static=static, castShadows=False),
               position=position, rotation=rotation, active=active)


def player(pose, hud="/HUD", extra=None):
    gp = hud + "/GameplayPanel"
    hands = hand_models.models()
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
        "threatImage": gp + "/Threat",
        "screechSource": "Screech",
    }
    c_fields.update(extra or {})
    return obj("Player",
               comp("RigidBody", character=True, mass=70, interpolate=True, stepHeight=0.3, slopeLimit=40),
               comp("CapsuleCollider", radius=0.35, height=1.8, center=[0, 0.9, 0]),
               # Off while hiding, like the capsule: the body's box for what meets it.
               comp("BoxCollider", size=[0.46, 1.7, 0.46], center=[0, 0.9, 0]),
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
                           hand_models.right_hand(),
                           hand_models.fill_light(),
                       ]),
                   obj("FootSteps", comp("AudioSource", playOnAwake=False, spatialBlend=0, volume=0.8)),
                   obj("Screech", comp("AudioSource", enabled=False, clip="sounds/screech", loop=True, volume=0.65,
                                       spatialBlend=0)),
               ])
