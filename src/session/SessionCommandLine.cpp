#include "session/CommandSwitches.h"
#include "session/SessionSettings.h"

#include <string_view>

namespace {

// Indices up to 3 step by 128, the rest by 1024. Worked out wide because the index comes from the
// INI file unchecked, and a huge one must print a number, not overflow.
long long ThrottleFromBandWidth(int index) {
    const long long i = index;
    return i <= 3 ? (i + 1) * 128 : (i - 3) * 1024;
}

// Appends a switch, and its value when it has one, each after one blank.
void Add(std::string& text, std::string_view word) {
    text += ' ';
    text += word;
}
void Add(std::string& text, std::string_view word, std::string_view value) {
    Add(text, word);
    Add(text, value);
}
void Add(std::string& text, std::string_view word, long long value) {
    Add(text, word, std::to_string(value));
}

} // namespace

std::string CSessionSettings::BuildCommandLine(bool bForDisplay) const {
    const CommandSwitches& sw = m_pSwitches != nullptr ? *m_pSwitches : g_CommandSwitches;

    // Each group is built with a leading blank that the join below drops again, so the groups stand
    // exactly one blank apart.
    std::string identity;
    Add(identity, sw.strGameName, m_strSessionName);
    if (!m_strPassword.empty()) {
        // The display form lands in a box on the page; only the server gets the real password.
        Add(identity, sw.strPassword, bForDisplay ? std::string_view("********") : std::string_view(m_strPassword));
    }

    std::string gameplay;
    Add(gameplay, sw.strPlayerLimit, m_nMaxPlayers);
    Add(gameplay, sw.strPlayerCount, m_nStartPlayers);
    Add(gameplay, sw.strBots, m_nAIUnits);
    if (m_nHeroes != 0)
        Add(gameplay, sw.strHeroes);
    if (m_nTeamDamage == 0)
        Add(gameplay, sw.strNoTeamDamage);
    if (m_nShowPlayerName == 0)
        Add(gameplay, sw.strNoNames);
    if (m_nTeamSelect == 0)
        Add(gameplay, sw.strSideSelect);
    Add(gameplay, sw.strDifficulty, static_cast<long long>(m_nAIDifficulty) + 1);

    std::string network;
    Add(network, sw.strThrottle, ThrottleFromBandWidth(m_nBandWidth));
    if (m_nLan != 0)
        Add(network, sw.strLan);
    Add(network, sw.strSpawn, m_nSpawnInvincibility);

    // The map group keeps its leading blank, which puts two blanks before it.
    std::string maps;
    if (m_nRandomOrder != 0)
        Add(maps, sw.strRandomize);
    Add(maps, m_strMapArgs);

    std::string text;
    if (bForDisplay) {
        text += m_strAppFileName;
        Add(text, m_strAppWorkingDir);
    }
    Add(text, m_strAppCommandLineBasic);
    for (const std::string* group : {&identity, &gameplay, &network})
        Add(text, std::string_view(*group).substr(1));
    Add(text, maps);
    text += ' ';
    return text;
}
