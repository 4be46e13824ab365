// The palette cycle: the ramp entries rotate one place per column step, so
// the stripes travel and the lettering shimmers without a pixel redrawn.

#pragma once

// Entry k takes what entry k + 1 held, for k from 27 to 69, and entry 70
// what entry 27 held. Holds the column step's one retrace wait, before the
// last write. Called by the run once per column step.
void CyclePalette();
