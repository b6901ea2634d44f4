#pragma once

#include "gui/app/logowindow.h"

namespace app {

// The about box `Form5`: logo, title and version, its client area at 3930, 3570 twips on
// the screen. Not modal; a key that produces a character or a click on the frame's free
// area closes it, and closing discards it.
class AboutBox : public LogoWindow
{
    Q_OBJECT

public:
    explicit AboutBox(QWidget *parent);
};

} // namespace app
