// In the sanitize build, the OpenGL driver stays loaded until the program
// exits. LeakSanitizer looks for leaks at exit, after SDL has unloaded
// Mesa's driver: what the driver still held in its own globals (about 240
// bytes on llvmpipe) then looks leaked, from a module that is gone, and no
// suppression can name a module that is gone. Kept loaded, its globals
// still hold it and nothing is reported.

#pragma once

// Called once an OpenGL context has loaded the driver. Does nothing
// outside the sanitize build.
void KeepGlDriverLoaded();
