/*
 * Maps a Qt key press to the handlers' key codes: named keys through a fixed table, letters and
 * digits as their own Qt values, F1 to F24 onto 112 onward, and other ordinary keys to their low
 * 16 bits; it also passes on the process's current directory.
 */
#include "gui/panes/keys.h"

#include "core/platform/fs.h"

#include <QKeyEvent>

namespace panes {

int keyCodeOf(const QKeyEvent *event)
{
    const int key = event->key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyEnter;
    case Qt::Key_Left:
        return KeyLeft;
    case Qt::Key_Up:
        return KeyUp;
    case Qt::Key_Right:
        return KeyRight;
    case Qt::Key_Down:
        return KeyDown;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Delete:
        return 46;
    default:
        break;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key; // same as ASCII upper case
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key;
    // F5, for example, gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    // Qt codes from 0x01000000 up are special keys without a code here, so they give 0.
    return key < 0x01000000 ? key & 0xFFFF : 0;
}

QString currentWorkingDirectory()
{
    return platform::currentDirectory();
}

} // namespace panes
