"""Where the HUD's touch controls sit (the game's GameplayPanel) — the one
table the HUD and the settings' layout editor both read, so the editor's
stand-ins start where the controls are."""

from scene import rect

# name: (anchor, position, size, icon)
CONTROLS = {
    "Joystick": ((0, 0), (70, 70), 340, "joystick_base"),
    "SprintButton": ((1, 0), (-70, 70), 190, "sprint"),
    "InteractButton": ((1, 0), (-70, 300), 210, "hand"),
    "DropButton": ((1, 0), (-300, 300), 160, "drop"),
    "HideButton": ((1, 0), (-70, 540), 190, "eye"),
    "PauseButton": ((1, 1), (-40, -40), 150, "pause"),
}


def rect_of(name):
    anchor, pos, size, _ = CONTROLS[name]
    return rect(anchor, pivot=anchor, pos=pos, size=(size, size))
