// The host's signals, as the advert takes them: SIGINT, SIGTERM and SIGHUP
// during the run are a key press; SIGINT while the closing lines are being
// written ends the program at once with exit code 255, as Ctrl-C does on
// DOS; SIGPIPE is ignored, so a closed standard output is only a failed
// write.

#pragma once

// Installs the handlers. Called once, before the run.
void InstallSignalHandlers();

// True once for each time one of the signals arrived since the last call.
bool TakeSignalAsKey();

// Brackets the writing of the closing lines.
void BeginClosingLines();
void EndClosingLines();
