#pragma once

/// \file
/// \ingroup utilities
/// The library is built with hidden visibility: only what carries KESTREL_API
/// is exported from libkestrel.so. The same attribute on the client's side
/// keeps the type information of exported classes (kestrel::Error, the
/// automation objects) one and the same across the library boundary.
///
/// KESTREL_LOCAL marks the private implementation of an exported class
/// (struct ID3Tag::State): a nested class would otherwise be exported with it.
#if defined(__GNUC__) || defined(__clang__)
#define KESTREL_API __attribute__((visibility("default")))
#define KESTREL_LOCAL __attribute__((visibility("hidden")))
#else
#define KESTREL_API
#define KESTREL_LOCAL
#endif
