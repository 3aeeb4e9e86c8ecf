// The player hears once, in the game, that the saved progress was lost.
#include <gtest/gtest.h>

#include "engine/store/memory_store.hpp"
#include "engine/ui/text.hpp"
#include "game/level/progress.hpp"
#include "tests/game/support/game_world.hpp"

using namespace engine;
using gametest::GameWorld;

namespace {
// The store as openSettingsStore leaves it when neither the save nor its copy could be read.
void startOver(GameWorld& w, bool reset) {
  store::StoreStatus status;
  status.mode = store::StoreMode::Persistent;
  status.progressReset = reset;
  status.recovery = reset ? "settings.db was damaged; the copy is damaged too" : "";
  w.store = std::make_shared<store::MemorySettingsStore>(std::vector<store::StoreEntry>{}, status);
  w.rt.services().provide<store::SettingsStore>(w.store);
}
}  // namespace

TEST(ResetNotice, TheMenuTellsThePlayerOnceWhenTheProgressWasReset) {
  GameWorld w;
  startOver(w, true);
  ASSERT_TRUE(w.load(0));
  w.step();
  ASSERT_TRUE(w.object("/Menu/ErrorPanel")->activeSelf());
  EXPECT_EQ(w.object("/Menu/ErrorPanel/Card/Message")->getComponent<ui::Text>()->text,
            "Saved progress could not be read and was reset");
  // Back at the menu later in the session: not again.
  ASSERT_TRUE(w.load(0));
  w.step();
  EXPECT_FALSE(w.object("/Menu/ErrorPanel")->activeSelf());
}

TEST(ResetNotice, AStoreThatOpenedWellSaysNothing) {
  GameWorld w;
  startOver(w, false);
  ASSERT_TRUE(w.load(0));
  w.step();
  EXPECT_FALSE(w.object("/Menu/ErrorPanel")->activeSelf());
}
