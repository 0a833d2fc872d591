// Window code that reaches up: the check must refuse it.
#include "shell/main_window_win.h"
