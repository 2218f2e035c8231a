// The game's tests count heap allocations with the engine tests' counter: one replacement of operator new per
// test program.
#include "tests/engine/support/AllocationCounter.cpp"
