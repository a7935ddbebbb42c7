/*
 * Hands back the session the main window installed, else a built-in one made on first use.
 */
#include "data/WorkingSession.h"

namespace {

WorkingSession* installed = nullptr;

WorkingSession& builtIn()
{
    static WorkingSession s;
    return s;
}

} // namespace

WorkingSession& workingSession() { return installed ? *installed : builtIn(); }

void installWorkingSession(WorkingSession* session) { installed = session; }
