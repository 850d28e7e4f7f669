// The player's train acts on the act runner: buying, selling, placing a
// train on the track and taking it off.
#pragma once

#include <cstdint>

#include "game/MainCanvas.h"
#include "runtime/Act.h"

namespace TrainActs {

// A train of com cars of type typ under number num, unplaced, tested as a
// purchase. Refused without a word when the type, the length or the number
// does not fit or the train table is full; "車両数の上限です" when the cars
// would pass the car limit. index is the new train.
ActResult buyTrain(MainCanvas& mc, ActMode mode, int32_t typ, int32_t com, int32_t num);
// Sells train n (not while it is on the track) for 80% of its book value.
// The cost is negative: the proceeds.
ActResult sellTrain(MainCanvas& mc, ActMode mode, int32_t n);
// Puts train ti on the track at the tool's R point heading for (w, v), for
// 500 paid even into debt; "配置できません" where it cannot stand. A preview
// cannot tell whether it can stand there.
ActResult placeTrain(MainCanvas& mc, ActMode mode, int32_t ti, int32_t w, int32_t v);
// Takes train ti off the track, for 500.
ActResult removeTrainFromTrack(MainCanvas& mc, ActMode mode, int32_t ti);

} // namespace TrainActs
