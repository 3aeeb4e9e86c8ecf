"""The tips of the loading screens (the menu's and the level's)."""

TIPS = [
    "Hide in a cupboard or a locker when the clown comes near.",
    "Sprinting is loud: walk when the clown is close.",
    "The eye at the top fills as the clown draws near.",
    "What you need next glows softly in the dark.",
    "Your light shows the way, but the clown can see it too.",
    "A thrown object stuns the clown for a moment.",
    "Diamonds buy a second chance when you are caught.",
    "Stuck? The footsteps guide leads you to what you need.",
]
