// The game's pseudo-random generator. Two instances exist: the controller's,
// seeded at boot and used for every game decision, and the permutation
// generator of Sub. Their sequences are part of the game's behaviour, so the
// arithmetic is kept exactly, in int32 with truncating division.
#pragma once

#include <cstdint>

struct RandomGen {
    // Controller: reset step type + 1, type kept in 0..4095 (mod 4095).
    // Sub: reset step type + n, type kept in 0..65535 (mod 65535).
    enum class Kind { Game, Permutation };

    explicit RandomGen(Kind k) : kind(k) {}

    int32_t type = 0;
    int32_t count = 0;
    Kind kind;

    // A value in 0..n-1; 0 for n < 1 (a draw over nothing has one answer and
    // must not divide by zero).
    int32_t get(int32_t n);
};
