// Built as a source of the core is built, by the test core_cannot_include_gui, which passes
// only when it fails for want of the window header: the core sees its own headers alone.
#include "core/files/paths.h"
#include "gui/widgets/messagebox.h"
