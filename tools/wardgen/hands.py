"""The player's five hands models (no light, lighter, candle, torch, lantern)
and the right hand's point where a carried item is shown.

Everything is in the camera's space (x right, y up, z ahead) and stays within
0.32 m of the eye: the player's capsule keeps every wall at least 0.35 m from
the camera's axis, so the hands can never sink into the level. Each arm is a
sleeve with a cuff, a palm, four fingers in two joints and a thumb; the right
arm turns about its elbow for the pick-up (anim/hands_pick*.anim.json animate
"ArmRight"), the left one holds the light.
"""

from scene import obj, comp

SKIN = "#b88a6e"
SKIN_DARK = "#9a6f57"
SLEEVE = "#343a46"
CUFF = "#262a33"

# Where the arms hang from (their elbows), and how they turn in. High enough
# that the whole fist and the cuff show at the bottom of the view (64° tall).
RIGHT_ELBOW = (0.12, -0.083, 0.0)
LEFT_ELBOW = (-0.12, -0.087, 0.0)
ARM_YAW = 12
# The lantern hangs below its fist: that arm is held higher so it shows.
LANTERN_LIFT = 0.035

# The carried item is shown here, in front of the right palm.
RIGHT_HAND_POINT = [0.085, -0.077, 0.225]


def mesh(name, description, material="plaster", position=None, rotation=None, active=None):
    return obj(name, comp("MeshFilter", mesh="tessellate 0; " + description),
               comp("MeshRenderer", material=material, castShadows=False),
               position=position, rotation=rotation, active=active)


def box(size, center, colour):
    return "color %s; box %g %g %g %g %g %g" % (colour, *size, *center)


def sleeve_description():
    return "; ".join([
        box((0.072, 0.068, 0.15), (0, -0.002, 0.065), SLEEVE),
        box((0.078, 0.074, 0.022), (0, -0.002, 0.14), CUFF),
        # The wrist, a little narrower than the palm.
        box((0.05, 0.034, 0.03), (0, 0.0, 0.16), SKIN_DARK),
    ])


def hand_description(side, grip):
    """Palm, fingers and thumb; `side` +1 right, -1 left (the thumb is inward).
    With `grip` the fingers curl round (a fist holding something)."""
    s = side
    parts = [box((0.062, 0.028, 0.066), (0, 0.002, 0.2), SKIN)]
    for i, x in enumerate((-0.022, -0.0075, 0.0075, 0.022)):
        length = (0.038, 0.044, 0.042, 0.034)[i]
        if grip:
            parts.append(box((0.0135, 0.018, 0.022), (x * s, 0.0, 0.242), SKIN))
            parts.append(box((0.0135, 0.03, 0.014), (x * s, -0.018, 0.25), SKIN_DARK))
        else:
            parts.append(box((0.0135, 0.016, length), (x * s, 0.0, 0.233 + length / 2), SKIN))
            parts.append(box((0.0125, 0.014, 0.016), (x * s, -0.01, 0.236 + length), SKIN_DARK))
    # The thumb on the inner side, forward along the palm.
    parts.append(box((0.017, 0.018, 0.04), (-0.038 * s, 0.004, 0.205), SKIN))
    parts.append(box((0.015, 0.016, 0.02), (-0.036 * s, 0.006, 0.232), SKIN_DARK))
    return "; ".join(parts)


def arm(side, held=None, lift=0.0):
    """One arm, its elbow at the object's origin (raised by `lift`). `held`:
    objects in its hand."""
    right = side > 0
    name = "ArmRight" if right else "ArmLeft"
    x, y, z = RIGHT_ELBOW if right else LEFT_ELBOW
    elbow = (x, y + lift, z)
    children = [mesh("Sleeve", sleeve_description()),
                mesh("Hand", hand_description(side, grip=not right or held is not None))]
    children += held or []
    return obj(name, position=list(elbow), rotation=[0, -ARM_YAW * side, 0], children=children)


def flame(name="Flame", position=(0, 0, 0), size=0.012):
    return obj(name, comp("MeshFilter", mesh="tessellate 0; sphere %g 6" % size),
               comp("MeshRenderer", material="flame", castShadows=False),
               comp("ParticleSystem", rate=14, maxParticles=24, lifetime=0.3, lifetimeJitter=0.12, speed=0.08,
                    speedJitter=0.03, direction=[0, 1, 0], spread=12, shapeRadius=0.004, gravity=-0.3,
                    startSize=0.018, endSize=0.003, startColor="#ffd27acc", endColor="#ff5a1a00"),
               position=list(position))


def light_parts(kind):
    """The light in the left fist, in the left arm's space (the fist at z 0.24)."""
    if kind == "lighter":
        return [mesh("Lighter", box((0.022, 0.05, 0.013), (0, 0.035, 0.245), "#b3261e") + "; " +
                     box((0.02, 0.008, 0.011), (0, 0.064, 0.245), "#9aa0a6")),
                flame("Flame", (0, 0.078, 0.245), 0.009),
                obj("Light", comp("Light", type="Point", color="#ffb066", intensity=1.25, range=6.5),
                    position=[0, 0.1, 0.26])]
    if kind == "candle":
        return [mesh("Candle", "color #e8e0c8; cylinder 0.011 0.085 8 0 0.0 0.245", "wax"),
                flame("Flame", (0, 0.094, 0.245), 0.008),
                obj("Light", comp("Light", type="Point", color="#ffa552", intensity=1.0, range=5.5),
                    position=[0, 0.12, 0.26])]
    if kind == "torch":
        return [mesh("Torch", box((0.026, 0.026, 0.08), (0, 0.004, 0.235), "#2c2f35") + "; " +
                     box((0.032, 0.032, 0.018), (0, 0.004, 0.272), "#3c4048"), "metal"),
                mesh("Flame", box((0.024, 0.024, 0.004), (0, 0.004, 0.282), "#fff6d8"), "glow"),
                obj("Light", comp("Light", type="Spot", color="#eef1ff", intensity=2.2, range=16, spotAngle=42,
                                  shadows=True), position=[0, 0.004, 0.29], rotation=[-2, -ARM_YAW + 2, 0])]  # the beam ahead
    if kind == "lantern":
        # A cage of four posts between its cap and base, the flame seen through it.
        posts = ["box 0.006 0.05 0.006 %g -0.048 %g" % (dx, 0.24 + dz)
                 for dx in (-0.019, 0.019) for dz in (-0.019, 0.019)]
        return [mesh("Lantern", box((0.004, 0.024, 0.004), (0, -0.012, 0.24), "#2a2218") + "; " +
                     box((0.05, 0.007, 0.05), (0, -0.022, 0.24), "#3b2e21") + "; color #4a3a28; " +
                     "; ".join(posts) + "; " +
                     box((0.05, 0.007, 0.05), (0, -0.074, 0.24), "#3b2e21"), "rust"),
                mesh("Flame", box((0.028, 0.038, 0.028), (0, -0.048, 0.24), "#ffd58a"), "glow"),
                obj("Light", comp("Light", type="Point", color="#ffc06e", intensity=1.6, range=9.5),
                    position=[0, -0.03, 0.26])]
    raise ValueError(kind)


def hands_model(name, light=None):
    """Both arms; the left holds the light when the model has one."""
    fields = {}
    if light:
        fields = {"lightObject": "ArmLeft/Light", "lightObject2": "ArmLeft/Flame"}
    return obj(name, comp("Animator", controller="anim/hands.animator.json"), comp("pickup", **fields),
               active=False, children=[arm(+1), arm(-1, light_parts(light) if light else None,
                                                    LANTERN_LIFT if light == "lantern" else 0.0)])


def models():
    """The five models, in hands order: 0 no light, then the light index + 1."""
    return [hands_model("NoLight"), hands_model("Lighter", "lighter"), hands_model("Candle", "candle"),
            hands_model("Torch", "torch"), hands_model("Lantern", "lantern")]


def fill_light():
    """A small warm light just under the eye: the hands read in the dark, and
    with its short reach it lights nothing else."""
    return obj("HandsLight", comp("Light", type="Point", color="#ffd8b0", intensity=0.9, range=0.55),
               position=[0, -0.02, 0.12])


def right_hand():
    """The point carried items hang from, with the view that shows the item
    (the player controller copies the item's mesh into it)."""
    return obj("RightHand", position=RIGHT_HAND_POINT, children=[
        obj("HeldItem", comp("MeshFilter"), comp("MeshRenderer", enabled=False, castShadows=False),
            rotation=[18, -28, 8])])
