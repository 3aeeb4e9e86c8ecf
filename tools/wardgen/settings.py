"""The settings screen, the same in the menu and on the pause screen: the
three volumes, look sensitivity, inverted look, captions, full screen, and
the touch-layout editor with stand-ins of the HUD's controls."""

from scene import obj, comp, rect, stretch, binding
from hud import text, image, button, AMBER, PALE, CARD
import touch_layout

TRACK = "#1b1f29"


def slider_row(name, label, y, lo, hi, on_change, root):
    path = root + "/Panel/Card/" + name
    return [
        text(name + "Label", label, 38, "MiddleLeft", PALE, r=rect((0, 1), pivot=(0, 0.5), pos=(60, y), size=(360, 70))),
        obj(name, rect((0, 1), pivot=(0, 0.5), pos=(420, y), size=(400, 44)),
            comp("Image", sprite="ui/button", type="Sliced", color=TRACK),
            comp("Slider", minValue=lo, maxValue=hi, wholeNumbers=True, value=hi,
                 fillRect=path + "/Fill", handleRect=path + "/Handle",
                 onValueChanged=[binding(root, on_change, component="SettingsPanel")]),
            children=[
                obj("Fill", comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], pivot=[0, 0.5],
                                 anchoredPosition=[0, 0], sizeDelta=[0, -14]),
                    comp("Image", sprite="ui/white", color=AMBER, raycastTarget=False)),
                obj("Handle", comp("RectTransform", anchorMin=[1, 0.5], anchorMax=[1, 0.5], pivot=[0.5, 0.5],
                                   anchoredPosition=[0, 0], sizeDelta=[70, 70]),
                    comp("Image", sprite="ui/circle", color="#e8e4da", raycastTarget=False)),
            ]),
        text(name + "Value", "", 36, "MiddleRight", AMBER, r=rect((1, 1), pivot=(1, 0.5), pos=(-60, y), size=(160, 70))),
    ]


def toggle_row(name, label, x, y, on_change, root):
    path = root + "/Panel/Card/" + name
    return obj(name, rect((0, 1), pivot=(0, 0.5), pos=(x, y), size=(440, 90)),
               comp("Image", sprite="ui/button", type="Sliced", color="#262b36"),
               comp("Toggle", graphic=path + "/Box/Check",
                    onValueChanged=[binding(root, on_change, component="SettingsPanel")]),
               children=[
                   obj("Box", rect((0, 0.5), pivot=(0, 0.5), pos=(20, 0), size=(60, 60)),
                       comp("Image", sprite="ui/button", type="Sliced", color=TRACK, raycastTarget=False), children=[
                           image("Check", "ui/check", "#7bd46a", r=stretch(4), raycast=False)]),
                   text("Label", label, 34, "MiddleLeft", PALE, r=rect((0, 0.5), pivot=(0, 0.5), pos=(100, 0), size=(330, 80))),
               ])


def editor(root):
    """Stand-ins of the HUD's controls over a picture of the play screen."""
    items, handles = [], []
    for name, (anchor, pos, size, icon) in touch_layout.CONTROLS.items():
        items.append(obj(name, touch_layout.rect_of(name),
                         comp("Image", sprite="ui/circle" if name == "Joystick" else "ui/button",
                              type="Simple" if name == "Joystick" else "Sliced", color="#ffffff40"),
                         comp("TouchLayoutItem", bounds=root + "/Editor"),
                         children=[image("Icon", "ui/" + icon, "#ffffffd0", r=stretch(size * 0.18), raycast=False)]))
        # Above every stand-in, on the corner of its control that faces the
        # middle of the screen, following it as it moves.
        handles.append(obj(name + "Resize", rect(anchor, pivot=(0.5, 0.5), size=(72, 72)),
                           comp("Image", sprite="ui/circle", color=AMBER),
                           comp("TouchLayoutItem", target=root + "/Editor/" + name, resizes=True,
                                corner=[1 - anchor[0], 1 - anchor[1]], bounds=root + "/Editor"),
                           children=[image("Icon", "ui/resize", "#1b1f29", r=stretch(12), raycast=False)]))
    gate = root + "/Editor/Bar/Reset"
    bar = obj("Bar", rect((0.5, 0.5), pos=(0, 40), size=(980, 300)),
              comp("Image", sprite="ui/panel", type="Sliced", color="#14171fd8"), children=[
        text("Title", "Touch layout", 52, "UpperCenter", AMBER, r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -24), size=(900, 70))),
        text("Help", "Drag a control to move it, its corner to resize it.", 32, "MiddleCenter", PALE,
             r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -100), size=(920, 60))),
        button("Cancel", rect((0.5, 0), pivot=(0.5, 0), pos=(-310, 30), size=(280, 100)), label="Cancel",
               on_click=binding(root, "cancel", component="TouchLayoutEditor"), size=40),
        obj("Reset", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 30), size=(280, 100)),
            comp("Image", sprite="ui/button", type="Sliced", color="#6b2a2a"),
            comp("Button", onClick=[binding(root, "reset", component="TouchLayoutEditor"),
                                    binding(gate, "Activator", "touch.custom", component="SelectionButtonActivatior")]),
            comp("SelectionButtonActivatior", btn=".", name="touch.custom"),
            children=[text("Label", "Reset", 40)]),
        button("Done", rect((0.5, 0), pivot=(0.5, 0), pos=(310, 30), size=(280, 100)), label="Done",
               on_click=[binding(root, "save", component="TouchLayoutEditor"),
                         binding(gate, "Activator", "touch.custom", component="SelectionButtonActivatior")],
               color="#3a6b3a", size=40),
    ])
    return obj("Editor", stretch(), comp("Image", color="#0a0c12ff"),
               comp("UiTransition", kind="Fade", duration=0.2, animateOnEnable=True),
               active=False, children=[bar] + items + handles)


def settings_panel(root):
    """`root`: this object's own path ("/Menu/Settings", "/HUD/Settings")."""
    card = [
        text("Title", "Settings", 60, "UpperCenter", AMBER, r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -30), size=(800, 90))),
        button("Close", rect((1, 1), pivot=(1, 1), pos=(-24, -24), size=(96, 96)), icon="ui/close",
               on_click=binding(root, "close", component="SettingsPanel")),
    ]
    card += slider_row("Master", "Master volume", -170, 0, 100, "masterChanged", root)
    card += slider_row("Music", "Music", -260, 0, 100, "musicChanged", root)
    card += slider_row("Effects", "Effects", -350, 0, 100, "effectsChanged", root)
    card += slider_row("Sensitivity", "Look speed", -440, 20, 300, "sensitivityChanged", root)
    card += [
        toggle_row("InvertLook", "Invert look", 60, -550, "invertChanged", root),
        toggle_row("Captions", "Captions", 540, -550, "captionsChanged", root),
        toggle_row("Fullscreen", "Full screen", 60, -660, "fullscreenChanged", root),
        button("TouchLayout", rect((0, 1), pivot=(0, 0.5), pos=(540, -660), size=(440, 90)), label="Touch layout",
               on_click=binding(root, "open", component="TouchLayoutEditor"), color="#1f4f6b", size=36),
    ]
    p = root + "/Panel/Card/"
    fields = {
        "panel": root + "/Panel",
        "master": p + "Master", "music": p + "Music", "effects": p + "Effects", "sensitivity": p + "Sensitivity",
        "masterValue": p + "MasterValue", "musicValue": p + "MusicValue", "effectsValue": p + "EffectsValue",
        "sensitivityValue": p + "SensitivityValue",
        "invertLook": p + "InvertLook", "captions": p + "Captions", "fullscreen": p + "Fullscreen",
        "sfx": root + "/Sfx", "click": "sounds/ui_click",
    }
    panel = obj("Panel", stretch(), comp("Image", color="#000000b0"),
                comp("UiTransition", kind="FadeAndSlide", duration=0.25, slideFrom=[0, -120], animateOnEnable=True),
                active=False, children=[
                    obj("Card", rect((0.5, 0.5), size=(1040, 760)),
                        comp("Image", sprite="ui/panel", type="Sliced", color=CARD), children=card)])
    return obj("Settings", stretch(),
               comp("SettingsPanel", **fields),
               comp("TouchLayoutEditor", items=[root + "/Editor/" + n for n in touch_layout.CONTROLS],
                    panel=root + "/Editor"),
               children=[
                   panel,
                   editor(root),
                   obj("Sfx", comp("AudioSource", playOnAwake=False, spatialBlend=0)),
               ])
