/*
 * Tests two pure helpers for the session's options: how the minimum player count to start follows
 * the maximum, and when a typed spawn-invincibility value is corrected. std::nullopt means the
 * typed text is kept as it is.
 */
#include "session/SessionOptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// The start count is lowered to the maximum ({8, 9} gives 8) but never raised ({50, 0} stays 0).
TEST(SessionOptions, MinimumToStartFollowsTheMaximumDownOnly) {
    const struct {
        int maxPlayers, startPlayers, coupled;
    } cases[] = {
        {8, 2, 2}, {8, 8, 8}, {8, 9, 8}, {2, 50, 2}, {50, 0, 0}, {50, 50, 50},
    };
    for (const auto& c : cases)
        EXPECT_EQ(options::CoupledStartPlayers(c.maxPlayers, c.startPlayers), c.coupled)
            << c.maxPlayers << " " << c.startPlayers;
}

// Only a leading number over 10 is corrected, to "10", even with trailing text ("12s"). Negative,
// empty, non-numeric and blank-led values are left alone.
TEST(SessionOptions, SpawnInvincibilityIsBoundedAboveOnly) {
    const struct {
        std::string typed;
        std::optional<std::string> corrected;
    } cases[] = {
        {"10", std::nullopt}, {"11", "10"},        {"99999999999", "10"}, {"-5", std::nullopt},
        {"", std::nullopt},   {"x", std::nullopt}, {"12s", "10"},         {" 3", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(options::SpawnInvincibilityCorrection(c.typed), c.corrected) << '"' << c.typed << '"';
}
