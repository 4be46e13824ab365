// What the advert says when its X server goes away under it. Xlib's own
// words for that depend on how the connection broke (a broken pipe, or a
// read that found nothing) and run to two lines; SdlWindow::Open calls
// this once the window is open, so that it is always one plain line on
// standard error and exit code 1, the closing lines unwritten.

#pragma once

// Off X the handler is never called.
void InstallLostDisplayHandler();
