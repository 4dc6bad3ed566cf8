#pragma once

#include <windows.h>

#include <cstdio>

namespace velmora::win32 {

// A failure of the system that a window can only report: the user sees the window go on.
inline void ReportFailure(const char* what) {
  std::fprintf(stderr, "velmora: %s (error %lu)\n", what, GetLastError());
}

}  // namespace velmora::win32
