#include "board/random_sequence.h"

namespace tolvarine {

RandomSequence& processRandom() {
  static constinit RandomSequence sequence;
  return sequence;
}

}  // namespace tolvarine
