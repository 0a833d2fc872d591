// Portable tool code that includes window code, and the shared base that
// reaches a program built on it: the check must refuse both.
#include "quizdata/executable_win.h"
#include "studio_form.h"
