#pragma once

#include <string_view>

// The switch texts of the game server's command line.
struct CommandSwitches {
    std::string_view strGameName = "/gamename";
    std::string_view strLan = "/lan";
    std::string_view strBots = "/bots";
    std::string_view strPlayerCount = "/playercount";
    std::string_view strPlayerLimit = "/playerlimit";
    std::string_view strThrottle = "/throttle";
    std::string_view strSideSelect = "/sideselect";
    std::string_view strHeroes = "/heroes";
    std::string_view strRandomize = "/randomize";
    std::string_view strPassword = "/password";
    std::string_view strNoTeamDamage = "/noteamdamage";
    std::string_view strNoNames = "/nonames";
    std::string_view strDifficulty = "/difficulty";
    std::string_view strSpawn = "/spawn";
};

// The program's table. Constant-initialised, so it is ready before any static record is built and
// still there while the records are destroyed at exit.
inline constexpr CommandSwitches g_CommandSwitches{};
