// Portable code with a Windows header: the check must refuse it.
#include <windows.h>
