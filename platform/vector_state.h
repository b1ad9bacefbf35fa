// The state the CPU's vector registers are left in between drawing steps.
#pragma once

namespace platform {

// Marks the upper halves of the 256-bit vector registers as unused (vzeroupper), on x86-64
// CPUs that have AVX; other CPUs and architectures do nothing. Returns whether it did.
//
// Qt's AVX2 fills (QImage::fill, QPainter::fillRect) return with those halves still in
// use. On some x86 CPUs every SSE instruction after that pays for them (a merge with the
// upper half, a dependency on it): Qt's smooth scaling, which is SSE code, then runs up
// to about four times slower, and a repaint's eighteen thumbnails with it. Other CPUs
// show no difference. Call it just before such code; it costs a few cycles.
bool ClearUpperVectorState();

// Lets ClearUpperVectorState do nothing, so that tests can draw the plain way too.
void SetUpperVectorStateClearing(bool enabled);

// How many times ClearUpperVectorState has been called on this thread while enabled,
// on any CPU: for tests to see that the drawing asks for it where it must.
unsigned long UpperVectorStateClearRequests();

}  // namespace platform
