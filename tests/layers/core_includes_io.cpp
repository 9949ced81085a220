// An include of the io layer: it compiles with io's include path and must
// not compile with core's, which sees nothing of the layers above it.
#include "io/PosixFile.h"
