#pragma once

// The main program block.
namespace TamblorProgram {

// Start-up after the application object exists: "c:\temp", the support library
// copy, the application title, the main data module, the security data module and
// the main window (whose creation runs the log-in). Returns false when the program
// ends during start-up; `exitCode` then holds its exit code.
bool start(int& exitCode);
// Frees what start() created, in the reverse order.
void finish();
// The whole run: start-up, the message loop, the end.
int run(int argc, char** argv);

} // namespace TamblorProgram
