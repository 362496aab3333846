// SPDX-License-Identifier: MIT
// frame_number.h - where a numbered frame writes its number: 16 bits as
// 8 x 8 cells, white for 1 and black for 0, lowest bit first, once along
// the top-left corner and once along the bottom-right, drawn at the two
// ends of the frame so that a torn picture shows two numbers.
#ifndef TESTS_FRAME_NUMBER_H
#define TESTS_FRAME_NUMBER_H

inline constexpr int kNumberBits = 16;
inline constexpr int kNumberCell = 8;
inline constexpr int kNumberTopX = 0, kNumberTopY = 0;
inline constexpr int kNumberBottomX = 640 - kNumberBits * kNumberCell;
inline constexpr int kNumberBottomY = 480 - kNumberCell;

#endif
