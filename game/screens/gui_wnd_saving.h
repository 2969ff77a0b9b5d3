// The window handler the level saver holds while a level is being saved. It loads no window and
// handles no message: every message reaches it unanswered (0), and it closes nothing.
#pragma once

#include "engine/gui/gui_handler.h"

class CGUIWndSaving : public DI20::CGUIWndHandler3 {};
