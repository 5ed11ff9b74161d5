// The step counter of velmor-headless-crashpoints. Once armed (after start-up has finished), every
// step that changes something on disk or in the database counts; the step whose number
// VELMOR_CRASH_AT_STEP names ends the process with SIGKILL before it runs. Each step is first
// written as one line to the file VELMOR_CRASH_TRACE names ("<n>\t<what>"), so a test learns from
// a run without a kill how many steps a command takes, and from a killed run where it stopped.
// Safe on any thread.
#pragma once

#include <string_view>

namespace velmor::crash_points {

// Reads the two variables and starts counting. Steps before this are not counted.
void arm();

// Counts one step described by `what` (an operation and its paths, or a statement's SQL); when it
// is the chosen one, the process ends here.
void step(std::string_view what);

}  // namespace velmor::crash_points
