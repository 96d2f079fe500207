// Rules of Windows text and paths that need no Windows API: the Win32
// platform applies them, and the tests check them on every platform.
//
// Paths and arguments are held as UTF-8 inside the tool and become UTF-16
// only at the system calls. A Windows name may hold a lone surrogate, which
// UTF-8 cannot express; it is carried in the generalised form that encodes
// a surrogate like any other code point (WTF-8), so that every name the
// file system can hold goes through unchanged.
#ifndef QARVEL_PLATFORM_WINDOWS_RULES_H_
#define QARVEL_PLATFORM_WINDOWS_RULES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qarvel::windows {

// UTF-16 code units to UTF-8 (WTF-8 for lone surrogates). Never fails.
std::string toUtf8(std::u16string_view text);

// The inverse of toUtf8. False, with `*out` undefined, when `text` is not
// of the form toUtf8 produces.
bool toUtf16(std::string_view text, std::u16string* out);

// Splits a command line into its arguments by the rules of the C runtime:
//  - the program name comes first: up to the first blank or tab outside a
//    double-quoted stretch, its quotes dropped;
//  - blanks and tabs separate the other arguments;
//  - a double-quoted stretch, also one inside a word, keeps its blanks and
//    tabs and loses its quotes; inside it, "" stands for one quote;
//  - 2n backslashes before a quote give n backslashes and the quote then
//    groups; 2n+1 give n backslashes and a literal quote; other
//    backslashes are literal;
//  - no wildcard is expanded.
// The line is UTF-8; every byte that counts here is ASCII, so a character
// of any script is taken whole.
std::vector<std::string> splitCommandLine(std::string_view line);

// True when the last part of `path` (after its last / or \, and after a
// leading drive letter and colon) holds a colon: the path then names an
// alternate data stream of a file, not a file of its own.
bool namesAStream(std::string_view path);

// The form of a full path (as GetFullPathName gives it) that the system's
// file calls take at any length: \\?\C:\... for a drive path, \\?\UNC\...
// for \\server\share\...; any other form (a device, or one already in
// that form) unchanged.
std::u16string extendedLengthPath(std::u16string_view fullPath);

}  // namespace qarvel::windows

#endif  // QARVEL_PLATFORM_WINDOWS_RULES_H_
