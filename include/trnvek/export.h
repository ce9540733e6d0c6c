#pragma once

/// Marks what the shared library offers to a host; everything else is hidden.
#if defined(_WIN32) && defined(TRNVEK_BUILDING)
#define TRNVEK_EXPORT __declspec(dllexport)
#elif defined(__MINGW32__)
// MinGW's linker imports by itself, and rejects `dllimport` on the inline members of the generated classes.
#define TRNVEK_EXPORT
#elif defined(_WIN32)
#define TRNVEK_EXPORT __declspec(dllimport)
#else
#define TRNVEK_EXPORT __attribute__((visibility("default")))
#endif
