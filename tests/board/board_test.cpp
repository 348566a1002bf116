/*
 * Checks the flags a starting board gets.
 */
#include <gtest/gtest.h>
#include "board/board.h"
// White to move (0x010) plus all four castling rights (0x1E0).
TEST(Placeholder, Builds) { tolvarine::Board b(tolvarine::kInitialPosition); EXPECT_EQ(b.flags, 0x1F0u); }
