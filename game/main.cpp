/*
 * Hands the command line and the game's hooks to the engine and returns its result as the exit
 * code.
 */
#include "engine/app/app.hpp"
#include "game/game_app.hpp"

int main(int argc, char** argv) { return engine::runApp(argc, argv, game::gameHooks()); }
