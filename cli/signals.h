// Signals during an export: SIGINT, SIGTERM and SIGHUP ask it to stop after the files
// being written; any other signal that would end the process removes the temporary
// files first.
#pragma once

namespace cli {

// Installs the handlers. A signal ignored when the program started (nohup, a
// background job) stays ignored.
void CatchSignals();

// True once SIGINT, SIGTERM or SIGHUP has come.
bool Interrupted();

// The exit status for the stop: 129 after SIGHUP, 130 after SIGINT or SIGTERM.
int InterruptedStatus();

}  // namespace cli
