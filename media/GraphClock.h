// The clocks the program's graphs run by. A graph that plays to a person is
// paced by the program's one system clock, which lives as long as the
// program; a graph that only reads or writes a file, or shows a live camera,
// runs without a clock, as fast as its data comes.
//
// A clock made and dropped with each graph has to end its waiting thread when
// it goes, and Wine's clock now and then misses that wake-up: the graph's
// final release then waits for that thread for good. A clock never let go,
// or none, never waits.
#pragma once

#include <windows.h>

#include <dshow.h>

// The program's one system clock (made on first use, never released); null
// where the system has none.
IReferenceClock* ProgramClock();
// Paces `graph` by the program's clock; false when it could not be set.
bool RunWithProgramClock(IUnknown* graph);
// Lets `graph` run without a clock; false when that could not be set.
bool RunWithoutClock(IUnknown* graph);
