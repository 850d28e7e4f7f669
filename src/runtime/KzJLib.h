// The game's small utility library: array growth and searches, bytes and
// bits, integer arithmetic, vectors and angles, line geometry and the save
// image's run-length packing. KzJLib is a namespace spread over several
// headers; including this one gives all of it, with FastMath and Math.
//
// Conventions: arrays are std::vector and an empty vector stands for a
// missing array. Results that may be "nothing" are empty vectors, except the
// unpacking routines, whose valid output may itself be empty: they return
// std::optional.
#pragma once

#include "runtime/FastMath.h"
#include "runtime/KzJLib_arrays.h"
#include "runtime/KzJLib_bytes.h"
#include "runtime/KzJLib_geometry.h"
#include "runtime/KzJLib_math.h"
#include "runtime/KzJLib_packing.h"
