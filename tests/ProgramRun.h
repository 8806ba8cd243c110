#pragma once

#include "ProgramProcess.h"

// A run of the program, as the tests that read no documents call it.
using Run = ProgramRun;
