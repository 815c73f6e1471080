// The kit's one state, apart from the operations that change it, so that a
// kit file depends on the state and not on the start and end of the kit.
#include "kit/kit_state.h"

KitState& Kit() {
    static KitState kit;
    return kit;
}

Surface* KitDrawTarget() {
    KitState& kit = Kit();
    return kit.started ? kit.target : nullptr;
}
