// The program: the engine's loop with the game's hooks, wrapped by the
// developer switches (bot, map, pose) that need both.
#include "engine/app/app.hpp"
#include "game/game_app.hpp"
#include "tools/autoplay/autoplay.hpp"
#include "tools/monkey/monkey.hpp"

int main(int argc, char** argv) {
  return engine::runApp(argc, argv,
                        tools::withMonkey(tools::withDeveloperTools(game::gameHooks())));
}
