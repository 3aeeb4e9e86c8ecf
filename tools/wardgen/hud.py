"""The game scene's HUD: touch controls, the top bar, the hint lines, the
objective panel, pause, loading, the ad overlay and the outcome screens."""

from scene import obj, comp, rect, stretch, binding
from touch_layout import CONTROLS, rect_of

GM = "/GameManager"  # the level controller's object
PLAYER = "/Player"

DARK = "#0b0d12e6"
CARD = "#14171fee"
AMBER = "#f2b233"
PALE = "#d8dde6"
RED_ALARM = "#e03c31"


def text(name, content, size=40, align="MiddleCenter", color=PALE, r=None, active=None, shadow=True, best_fit=False):
    fields = {"text": content, "fontSize": size, "alignment": align, "color": color, "shadow": shadow}
    if best_fit:
        fields.update(bestFit=True, minSize=max(18, size // 2), maxSize=size)
    return obj(name, r or stretch(), comp("Text", **fields), active=active)


def image(name, sprite=None, color="#ffffff", r=None, active=None, raycast=True, **fields):
    f = {"color": color, "raycastTarget": raycast}
    if sprite:
        f["sprite"] = sprite
    f.update(fields)
    return obj(name, r or stretch(), comp("Image", **f), active=active)


def button(name, r, label=None, icon=None, on_click=None, active=None, color="#262b36", size=40, interactable=True):
    children = []
    if icon:
        children.append(image("Icon", icon, r=stretch(18), raycast=False))
    if label:
        children.append(text("Label", label, size=size))
    fields = {"interactable": interactable}
    if on_click:
        fields["onClick"] = on_click if isinstance(on_click, list) else [on_click]
    return obj(name, r, comp("Image", sprite="ui/button", type="Sliced", color=color),
               comp("Button", **fields), children=children, active=active)


def touch_only(o=None):
    """On desktop the keys stand in (WASD, Shift): the control shows only with
    the touch layout. Given an object, adds the switch to it; else returns it."""
    c = comp("InputModeVisibility", visibleWhen="TouchControls")
    if o is None:
        return c
    o["components"].append(c)
    return o


def card(name, size, children, active=None, dim=True):
    """A full-screen dimmer (it swallows touches) with a panel in the middle."""
    return obj(name, stretch(), comp("Image", color="#000000a8" if dim else "#00000000"),
               active=active,
               children=[obj("Card", rect((0.5, 0.5), pos=(0, 0), size=size),
                             comp("Image", sprite="ui/panel", type="Sliced", color=CARD), children=children)])


def gameplay_panel():
    layout = comp("TouchLayout", controls=["/HUD/GameplayPanel/" + n for n in CONTROLS])
    return obj("GameplayPanel", stretch(), layout, children=[
        # Darkens the view as the clown comes near (the player controller drives
        # it); under the controls, and gone with them while a cinematic shows.
        image("Threat", "ui/white", "#00000000", raycast=False),
        # Drags on the right part of the screen turn the view.
        obj("LookArea", rect((0.33, 0), (1, 0.86), pivot=(0.5, 0.5), size=(0, 0)), comp("FixedTouchField")),
        obj("Joystick", rect_of("Joystick"),
            comp("Joystick", mode="Fixed", baseSize=340, knobSize=0.42, deadZone=0.1, idleAlpha=0.55),
            touch_only()),
        touch_only(button("SprintButton", rect_of("SprintButton"), icon="ui/sprint",
                          on_click=binding("/ButtonInputs", "sprint"))),
        obj("StaminaBar", rect((1, 0), pivot=(1, 0), pos=(-290, 90), size=(330, 34)),
            comp("Image", sprite="ui/button", type="Sliced", color="#00000099"), active=False,
            children=[image("Fill", "ui/white", AMBER, r=stretch(5), raycast=False, type="Filled",
                            fillMethod="Horizontal", fillAmount=1)]),
        button("InteractButton", rect_of("InteractButton"), icon="ui/hand",
               on_click=binding("/ButtonInputs", "interact"), active=False),
        button("DropButton", rect_of("DropButton"), icon="ui/drop",
               on_click=binding("/ButtonInputs", "drop"), active=False),
        button("HideButton", rect_of("HideButton"), icon="ui/eye",
               on_click=binding(PLAYER, "hide", component="c"), active=False),
        button("PauseButton", rect_of("PauseButton"), icon="ui/pause",
               on_click=binding(GM, "Pausebutton")),
        *outcome_hud.footsteps_controls(),
        obj("TopBar", rect((0, 1), pivot=(0, 1), pos=(40, -40), size=(700, 120)),
            comp("Image", sprite="ui/panel", type="Sliced", color="#0b0d12b0", raycastTarget=False), children=[
                # "Objective # 1": the label ends where the number begins, a space apart.
                text("ObjectiveLabel", "Objective #", 40, "MiddleRight", r=rect((0, 0.5), pivot=(1, 0.5), pos=(250, 0), size=(230, 80))),
                text("ObjectiveNo", "1", 40, "MiddleLeft", AMBER, r=rect((0, 0.5), pivot=(0, 0.5), pos=(262, 0), size=(80, 80))),
                image("GemIcon", "ui/gem", r=rect((0, 0.5), pivot=(0, 0.5), pos=(350, 0), size=(64, 64)), raycast=False),
                text("Gems", "0", 36, "MiddleLeft", r=rect((0, 0.5), pivot=(0, 0.5), pos=(420, 0), size=(120, 80))),
                image("DiamondIcon", "ui/diamond", r=rect((0, 0.5), pivot=(0, 0.5), pos=(540, 0), size=(64, 64)), raycast=False),
                text("Diamonds", "0", 36, "MiddleLeft", r=rect((0, 0.5), pivot=(0, 0.5), pos=(610, 0), size=(90, 80))),
            ]),
        # The clown's nearness: an eye whose ring fills (the clown drives it).
        obj("ThreatMeter", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -34), size=(120, 120)),
            comp("Image", sprite="ui/circle", color="#00000080", raycastTarget=False), children=[
                image("Fill", "ui/circle", RED_ALARM, r=stretch(0), raycast=False, type="Filled",
                      fillMethod="Radial360", fillAmount=0, fillOrigin=2),
                image("Eye", "ui/eye", r=stretch(22), raycast=False)]),
        image("LightIcon", "ui/lighter", r=rect((0, 1), pivot=(0, 1), pos=(40, -180), size=(96, 96)), raycast=False),
        # The light in hand: the previous and the next one the player has.
        button("PreviousLight", rect((0, 1), pivot=(0, 1), pos=(34, -284), size=(54, 54)), label="<",
               on_click=binding(PLAYER, "toggleHands", "previous", component="c"), size=34),
        button("NextLight", rect((0, 1), pivot=(0, 1), pos=(88, -284), size=(54, 54)), label=">",
               on_click=binding(PLAYER, "toggleHands", "next", component="c"), size=34),
        image("ItemIcon", "ui/hand", "#ffffff60", r=rect((0, 1), pivot=(0, 1), pos=(150, -180), size=(96, 96)),
              raycast=False),
    ])


def objectives_panel():
    return card("ObjectivesPanel", (1200, 640), [
        text("Title", "Objective #", 56, "UpperRight", AMBER, r=rect((0.5, 1), pivot=(1, 1), pos=(120, -40), size=(600, 90))),
        text("Number", "1", 56, "UpperLeft", AMBER, r=rect((0.5, 1), pivot=(0, 1), pos=(137, -40), size=(120, 90))),
        text("ObjectiveText", "", 44, "MiddleCenter", r=rect((0.5, 0.5), pos=(0, 30), size=(1040, 260)), best_fit=True),
        button("PlayButton", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 50), size=(360, 130)), label="PLAY",
               on_click=binding(GM, "startGame"), color="#3a6b3a", size=52),
    ])


def pause_screen():
    return card("PauseScreen", (760, 720), [
        text("Title", "Paused", 64, "UpperCenter", AMBER, r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -40), size=(600, 100))),
        button("Resume", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -190), size=(520, 130)), label="Resume",
               on_click=binding(GM, "Resumebutton"), color="#3a6b3a", size=48),
        button("Restart", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -350), size=(520, 130)), label="Restart",
               on_click=binding(GM, "Restart"), size=48),
        button("Menu", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -510), size=(520, 130)), label="Menu",
               on_click=binding(GM, "Menubutton"), size=48),
        button("Settings", rect((1, 1), pivot=(1, 1), pos=(-24, -24), size=(110, 110)), icon="ui/gear",
               on_click=binding("/HUD/Settings", "open", component="SettingsPanel")),
    ], active=False)


def loading_panel():
    return obj("LoadingPanel", stretch(), comp("Image", color="#050608ff"), active=False, children=[
        text("Title", "Loading...", 60, "MiddleCenter", PALE, r=rect((0.5, 0.5), pos=(0, 120), size=(900, 100))),
        obj("Bar", rect((0.5, 0.5), pos=(0, 0), size=(900, 40)),
            comp("Image", sprite="ui/button", type="Sliced", color="#1b1f29"), children=[
                image("Fill", "ui/white", AMBER, r=stretch(6), raycast=False, type="Filled", fillMethod="Horizontal",
                      fillAmount=0)]),
        text("Tip", "", 40, "MiddleCenter", "#9aa3b2", r=rect((0.5, 0.5), pos=(0, -130), size=(1400, 120)), best_fit=True),
    ])


def message_panel(name, message, color=PALE):
    """A notice with a close button (it hides itself through its transition)."""
    return obj(name, stretch(), comp("Image", color="#000000a8"), comp("UiTransition"), active=False, children=[
        obj("Card", rect((0.5, 0.5), size=(900, 420)), comp("Image", sprite="ui/panel", type="Sliced", color=CARD),
            children=[
                text("Message", message, 44, "MiddleCenter", color, r=rect((0.5, 0.5), pos=(0, 50), size=(800, 200)),
                     best_fit=True),
                button("Close", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 40), size=(320, 110)), label="OK",
                       on_click=binding("../..", "hide", component="UiTransition"), size=44),
            ])])


def hud():
    return obj("HUD", stretch(), comp("Canvas", referenceResolution=[1920, 1080], matchWidthOrHeight=0.5), children=[
        gameplay_panel(),
        outcome_hud.popping(text("HintText", "", 46, "MiddleCenter", AMBER,
                                 r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -180), size=(1400, 130)), active=False,
                                 best_fit=True)),
        text("PlayerHint", "", 40, "MiddleCenter", PALE, r=rect((0.5, 0.5), pos=(0, -170), size=(1200, 100)),
             active=False, best_fit=True),
        # Above the bottom banner's place.
        button("UnHideButton", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 190), size=(380, 130)), label="Leave",
               on_click=binding(PLAYER, "unHide", component="c"), active=False, size=46),
        objectives_panel(),
        pause_screen(),
        outcome_hud.cleared_screen(),
        outcome_hud.failed_screen(),
        outcome_hud.watch_video_panel(),
        message_panel("NotEnough", "Not enough diamonds"),
        message_panel("ErrorPanel", "No Internet Access"),
        obj("LoadingAd", stretch(), comp("Image", color="#000000c0"), active=False, children=[
            text("Label", "Ad loading...", 48, "MiddleCenter", PALE)]),
        settings.settings_panel("/HUD/Settings"),
        captions_line(),
        loading_panel(),
    ])


def captions_line():
    """What the player would hear, while captions are on (the settings)."""
    line = text("Captions", "", 34, "LowerCenter", PALE, r=rect((0.5, 0), pivot=(0.5, 0), pos=(0, 250), size=(1200, 110)))
    line["components"].append(comp("CaptionsLine"))
    return line


# The outcome screens, the guide's controls and the settings live in their
# own modules; they take the widget helpers above, so they are read once
# those exist.
import outcome_hud  # noqa: E402
import settings  # noqa: E402
