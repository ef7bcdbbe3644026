#pragma once

#include <string>

// The switch texts of the game server's command line.
struct CommandSwitches {
    std::string strGameName = "/gamename";
    std::string strLan = "/lan";
    std::string strBots = "/bots";
    std::string strPlayerCount = "/playercount";
    std::string strPlayerLimit = "/playerlimit";
    std::string strThrottle = "/throttle";
    std::string strSideSelect = "/sideselect";
    std::string strHeroes = "/heroes";
    std::string strRandomize = "/randomize";
    std::string strPassword = "/password";
    std::string strNoTeamDamage = "/noteamdamage";
    std::string strNoNames = "/nonames";
    std::string strDifficulty = "/difficulty";
    std::string strSpawn = "/spawn";
};
