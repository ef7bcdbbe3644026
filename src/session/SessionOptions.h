#pragma once

#include <optional>
#include <string>

// The rules of the gameplay options as the operator sets them.
namespace options {

// Ranges of the three player counts: (maximum, minimum). The record's stored values are shown as they
// stand even outside these.
inline constexpr int kMaxPlayersMax = 50, kMaxPlayersMin = 2;
inline constexpr int kAIUnitsMax = 32, kAIUnitsMin = 0;
inline constexpr int kStartPlayersMax = 50, kStartPlayersMin = 0;
// The spawn invincibility in seconds is at most this.
inline constexpr int kSpawnInvincibilityMax = 10;

// A number box's value: its leading decimal integer as atoi reads it, saturated to the int range; 0 without
// digits.
int NumberBoxValue(const std::string& text);

// The minimum number of players to start a game never stays above the maximum: moving the maximum below it
// pulls it down. The coupling is one way: the minimum never pushes the maximum.
int CoupledStartPlayers(int maxPlayers, int startPlayers);

// The text the spawn box must show instead of `typed`, when `typed` reads as more than the bound.
std::optional<std::string> SpawnInvincibilityCorrection(const std::string& typed);

} // namespace options
