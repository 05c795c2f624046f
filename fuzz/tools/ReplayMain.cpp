// The harness's replay program, compiled beside the targets of this folder
// (the harness names it relative to the folder that adds the target).
#include "fuzz/ReplayMain.cpp"
