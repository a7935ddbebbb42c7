#pragma once

#include <exception>

// Thrown where the program ends during start-up (log-in cancelled or failed three
// times, security tables that cannot be opened): start-up lets it through to the
// main program block, which returns without running the message loop. It is not a
// std::exception, so no error guard takes it for a failure to show.
struct ProgramEnd {
    int exitCode = 0;
};
