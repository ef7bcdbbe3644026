#include <gtest/gtest.h>

// TEMPORARY: keeps the area's test executable buildable until its real tests land.
TEST(Smoke, Builds) { SUCCEED(); }
