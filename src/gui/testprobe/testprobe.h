#pragma once

// A test-only window onto the running program for the end-to-end tests (tests/e2e). Built
// only with the CMake option TORVI_TEST_PROBE, which the test build turns on and release
// builds leave off; even then it does nothing unless the environment variable TORVI_PROBE
// names a file.
namespace testprobe {

// When TORVI_PROBE is set: writes a JSON snapshot of what the windows show (focus, window
// places and titles, pane contents, captions and their room, list colours, line edits'
// pre-edit text and the height their text needs and has) to that file
// whenever it changes, checking every 50 ms. The file is replaced in one step.
void startIfAsked();

} // namespace testprobe
