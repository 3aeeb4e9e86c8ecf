"""The HUD's outcome and guide parts: the cleared screen (rewards that count
up, the doubling offer, gems flying to the balance), the failure screen (the
second-chance offer with its countdown, then the plain panel), the footsteps
buttons and the offer to lay the guide for a rewarded ad.

hud.py places these; compose.py takes the level controller's fields for them
from game_manager_fields()."""

from scene import obj, comp, rect, stretch, binding
from hud import text, image, button, AMBER, PALE, CARD, RED_ALARM

GM = "/GameManager"
H = "/HUD"
CLEARED = H + "/ClearedScreen/Card"
FAILED = H + "/FailedScreen/Card"
GP = H + "/GameplayPanel"
UI_SOUNDS = GM + "/UiSounds"  # interface ticks, heard while the game is paused


def screen(name, size, children, controller, dim="#00000000"):
    """A full-screen dimmer with a card; the animator brings both in each time
    the screen is shown (in real time: the game is paused under it)."""
    return obj(name, stretch(), comp("Image", color=dim),
               comp("Animator", controller=controller, updateMode="unscaled"), active=False,
               children=[obj("Card", rect((0.5, 0.5), pos=(0, 0), size=size),
                             comp("Image", sprite="ui/panel", type="Sliced", color=CARD), comp("CanvasGroup"),
                             children=children)])


def popping(o):
    """The text pops in whenever it is shown (animText)."""
    o["components"] += [comp("Animator", controller="anim/text_pop.animator.json", updateMode="unscaled"),
                        comp("animText")]
    return o


def counter(name, r, color, delay, from_zero=True, size=56, align="MiddleLeft"):
    """A number the controller writes into `name` (a text that is not drawn)
    and that is shown counting up to it, with a coin tick."""
    return obj(name, r, comp("Text", enabled=False, text="0"), children=[
        obj("Shown", stretch(), comp("Text", text="0", fontSize=size, alignment=align, color=color, shadow=True),
            comp("countUpText", source="..", delay=delay, duration=0.8, fromZero=from_zero, sounds=UI_SOUNDS,
                 tick="sounds/ui_coin_tick"))])


def reward_row(suffix, y=110):
    return [
        image("GemIcon", "ui/gem", r=rect((0.5, 0.5), pos=(-230, y), size=(96, 96)), raycast=False),
        counter("GemsEarned" + suffix, rect((0.5, 0.5), pivot=(0, 0.5), pos=(-168, y), size=(220, 96)), AMBER, 0.45),
        image("DiamondIcon", "ui/diamond", r=rect((0.5, 0.5), pos=(90, y), size=(96, 96)), raycast=False),
        counter("DiamondsEarned" + suffix, rect((0.5, 0.5), pivot=(0, 0.5), pos=(152, y), size=(220, 96)), PALE,
                0.7),
    ]


def balance_strip(y=-140):
    """What the player holds now; the collect step refreshes it."""
    return obj("Balance", rect((0.5, 0.5), pos=(0, y), size=(760, 80)),
               comp("Image", sprite="ui/button", type="Sliced", color="#0b0d12c0", raycastTarget=False), children=[
                   text("Label", "You have", 34, "MiddleLeft", "#9aa3b2",
                        r=rect((0, 0.5), pivot=(0, 0.5), pos=(30, 0), size=(200, 70))),
                   image("GemIcon", "ui/gem", r=rect((0, 0.5), pivot=(0, 0.5), pos=(220, 0), size=(58, 58)),
                         raycast=False),
                   counter("Gems", rect((0, 0.5), pivot=(0, 0.5), pos=(290, 0), size=(180, 70)), AMBER, 0,
                           from_zero=False, size=38),
                   image("DiamondIcon", "ui/diamond", r=rect((0, 0.5), pivot=(0, 0.5), pos=(480, 0), size=(58, 58)),
                         raycast=False),
                   counter("Diamonds", rect((0, 0.5), pivot=(0, 0.5), pos=(550, 0), size=(180, 70)), PALE, 0,
                           from_zero=False, size=38),
               ])


def collect_fx():
    """Gems flying from the reward to the balance; the end of the flight
    hands the rewards over (collectReward.collect, an animation event)."""
    gems = [image("Gem%d" % i, "ui/gem", "#ffffff00", r=rect((0.5, 0.5), pos=(-230, 110), size=(64, 64)),
                  raycast=False) for i in range(5)]
    return obj("CollectFx", stretch(), comp("Animator", controller="anim/collect_fly.animator.json",
                                             updateMode="unscaled"),
               comp("collectReward"), children=gems)


def with_icon(b, sprite):
    """A button with an icon at its right end, after its label."""
    b["children"].append(image("Icon", sprite, r=rect((1, 0.5), pivot=(1, 0.5), pos=(-24, 0), size=(60, 60)),
                               raycast=False))
    return b


def cleared_screen():
    nav_buttons = [
        button("Next", rect((0.5, 0), pivot=(0.5, 0), pos=(190, 40), size=(320, 120)), label="Next",
               on_click=binding(GM, "Next"), color="#3a6b3a", size=46),
        button("Menu", rect((0.5, 0), pivot=(0.5, 0), pos=(-190, 40), size=(320, 120)), label="Menu",
               on_click=binding(GM, "Menubutton"), size=46),
    ]
    return screen("ClearedScreen", (1100, 760), [
        popping(text("Title", "Objective cleared!", 70, "UpperCenter", AMBER,
                     r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -36), size=(1000, 100)))),
        text("MoreSoon", "You escaped the Ward. More objectives coming soon!", 36, "MiddleCenter", PALE,
             r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -140), size=(1000, 60)), active=False, best_fit=True),
        obj("Cleared1", stretch(), children=reward_row("") + [
            button("Double", rect((0.5, 0.5), pos=(0, -15), size=(560, 110)), label="\u25b6  Double it",
                   on_click=binding(GM, "rewardAd", 1), color="#6b4f1f", size=42)] + nav_buttons),
        obj("Cleared2", stretch(), active=False, children=reward_row("2") + [
            text("Doubled", "Doubled!", 44, "MiddleCenter", AMBER, r=rect((0.5, 0.5), pos=(0, -15), size=(560, 90)))]
            + nav_buttons),
        balance_strip(),
        collect_fx(),
    ], "anim/cleared_screen.animator.json")


def failed_screen():
    offer = obj("Offer", stretch(), children=[
        text("Prompt", "Keep going?", 44, "MiddleCenter", PALE, r=rect((0.5, 0.5), pos=(110, 135), size=(520, 60))),
        obj("Clock", rect((0.5, 0.5), pos=(-300, 0), size=(190, 190)),
            comp("Image", sprite="ui/circle", color="#00000090", raycastTarget=False), children=[
                image("Ring", "ui/circle", RED_ALARM, r=stretch(0), raycast=False, type="Filled",
                      fillMethod="Radial360", fillAmount=1, fillOrigin=2),
                image("Face", "ui/circle", "#14171f", r=stretch(16), raycast=False),
                text("Timer", "5 sec", 40, "MiddleCenter", PALE, r=stretch(20))]),
        with_icon(button("SecondChance", rect((0.5, 0.5), pos=(110, 55), size=(520, 110)), label="Revive for 100",
                         on_click=binding(GM, "secondChanceDiamonds"), color="#1f4f6b", size=40), "ui/diamond"),
        button("WatchAd", rect((0.5, 0.5), pos=(110, -70), size=(520, 110)), label="\u25b6  Revive free",
               on_click=binding(GM, "rewardAd", 0), color="#6b4f1f", size=40),
    ])
    plain = obj("Plain", stretch(), active=False, children=[
        text("Message", "Out of time.", 52, "MiddleCenter", RED_ALARM, r=rect((0.5, 0.5), pos=(0, 70), size=(900, 80))),
        text("Hint", "Hide when you hear it coming. Try the objective again.", 36, "MiddleCenter", PALE,
             r=rect((0.5, 0.5), pos=(0, -20), size=(900, 110)), best_fit=True),
    ])
    card = screen("FailedScreen", (1100, 760), [
        popping(text("Title", "CAUGHT!", 84, "UpperCenter", RED_ALARM,
                     r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -30), size=(900, 110)))),
        # The two variants the player swaps at a second chance (c.failed1, c.failed2).
        obj("Failed1", stretch(), children=[
            text("Subtitle", "The clown got you.", 38, "MiddleCenter", PALE,
                 r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -140), size=(900, 60)))]),
        obj("Failed2", stretch(), active=False, children=[
            text("Subtitle", "Caught again!", 38, "MiddleCenter", PALE,
                 r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -140), size=(900, 60)))]),
        offer,
        plain,
        button("Restart", rect((0.5, 0), pivot=(0.5, 0), pos=(190, 40), size=(320, 120)), label="Restart",
               on_click=binding(GM, "Restart"), size=46),
        button("Menu", rect((0.5, 0), pivot=(0.5, 0), pos=(-190, 40), size=(320, 120)), label="Menu",
               on_click=binding(GM, "Menubutton"), size=46),
    ], "anim/failed_screen.animator.json")
    card["components"] += [
        comp("failTimer", timer="Card/Offer/Clock/Timer", adPannel="Card/Offer", failedPannel="Card/Plain", time=5,
             ring="Card/Offer/Clock/Ring", sounds=UI_SOUNDS, tick="sounds/ui_clock_tick", timeUp="sounds/ui_time_up"),
        comp("AudioSource", clip="sounds/ui_fail", spatialBlend=0, volume=0.8),
    ]
    return card


def footsteps_controls():
    """The footsteps guide's buttons, under the pause button: the free guide
    (usable again whenever a new target is marked), the second guide that
    objective 4 swaps in, and a badge offering the guide for a rewarded ad."""
    r = rect((1, 1), pivot=(1, 1), pos=(-40, -210), size=(150, 150))
    return [
        button("FootStepBtn", r, icon="ui/footsteps", on_click=binding(GM, "EnableFootSteps"), color="#3b3320"),
        button("FootStepBtn1", r, icon="ui/footsteps", on_click=binding(GM, "NewFootStepsBtnEnable"),
               color="#3b3320", active=False),
        button("FootStepAd", rect((1, 1), pivot=(1, 1), pos=(-205, -250), size=(120, 72)), label="\u25b6 AD",
               on_click=binding(GM, "footsTepPanelShow"), color="#6b4f1f", size=30),
        text("FootStepTimer", "", 34, "MiddleCenter", AMBER,
             r=rect((1, 1), pivot=(1, 1), pos=(-40, -365), size=(150, 50)), active=False),
    ]


def watch_video_panel():
    return obj("WatchVideoPanel", stretch(), comp("Image", color="#000000a8"), active=False, children=[
        obj("Card", rect((0.5, 0.5), size=(1000, 520)), comp("Image", sprite="ui/panel", type="Sliced", color=CARD),
            children=[
                image("Icon", "ui/footsteps", AMBER, r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -40), size=(120, 120)),
                      raycast=False),
                text("Message", "Lost? Watch a short video and footprints will lead you to what you need.", 40,
                     "MiddleCenter", PALE, r=rect((0.5, 0.5), pos=(0, 20), size=(880, 150)), best_fit=True),
                button("Watch", rect((0.5, 0), pivot=(0.5, 0), pos=(180, 40), size=(340, 120)), label="\u25b6  Watch",
                       on_click=binding(GM, "rewardAd", 2), color="#6b4f1f", size=44),
                button("NoThanks", rect((0.5, 0), pivot=(0.5, 0), pos=(-180, 40), size=(340, 120)),
                       label="No thanks", on_click=binding(GM, "footsTepPanelHide"), size=44),
            ])])


def ui_sounds():
    return obj("UiSounds", comp("AudioSource", playOnAwake=False, spatialBlend=0, volume=0.7))


def game_manager_fields():
    """The level controller's fields for what this module builds."""
    return {
        "ClearedScreen": H + "/ClearedScreen",
        "collectAnim": CLEARED + "/CollectFx",
        "cleared1": CLEARED + "/Cleared1",
        "cleared2": CLEARED + "/Cleared2",
        "gemsEarned": CLEARED + "/Cleared1/GemsEarned",
        "diamondsEarned": CLEARED + "/Cleared1/DiamondsEarned",
        "gemsEarned2": CLEARED + "/Cleared2/GemsEarned2",
        "diamondsEarned2": CLEARED + "/Cleared2/DiamondsEarned2",
        "moreSoon": CLEARED + "/MoreSoon",
        "failedScreen": H + "/FailedScreen",
        "footStepBtn": GP + "/FootStepBtn",
        "footStepBtn1": GP + "/FootStepBtn1",
        "footStepButton": GP + "/FootStepBtn",
        "footStepTimer": GP + "/FootStepTimer",
        "watchVideoPanel": H + "/WatchVideoPanel",
    }


# Balance texts of the cleared screen, refreshed with the top bar's.
BALANCE_GEMS = CLEARED + "/Balance/Gems"
BALANCE_DIAMONDS = CLEARED + "/Balance/Diamonds"
