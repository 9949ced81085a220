#pragma once

// The library is built with hidden visibility: only what carries KESTREL_API
// is exported from libkestrel.so. The same attribute on the client's side
// keeps the type information of exported classes (kestrel::Error, the
// automation objects) one and the same across the library boundary.
#if defined(__GNUC__) || defined(__clang__)
#define KESTREL_API __attribute__((visibility("default")))
#else
#define KESTREL_API
#endif
