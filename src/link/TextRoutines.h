// Small routines on NUL-terminated byte strings shared by the command channel, the
// device state query and the input pages. They work byte by byte; the first byte of a
// double-byte Shift-JIS character is never a letter, digit, blank, dot, CR or LF, so
// the checks reject such text and the other routines never split on its second byte.
//
// The three result buffers are shared by the whole program and overwritten by the next
// call of the same routine: copy a result before calling the routine again.
#pragma once

#include <string_view>

constexpr int CutBufferSize = 640;
constexpr int BlankFreeBufferSize = 640;
constexpr int CleanReplyBufferSize = 4096;

// The text up to (not including) the first stopChar, at most min(maxLen, 640) - 1 bytes.
const char* CutAtChar(const char* text, char stopChar, int maxLen);
// The text without its half-width blanks; walks at most min(maxLen, 640) - 1 bytes.
const char* StripBlanks(const char* text, int maxLen);
// Finds name in reply (first occurrence, case-sensitive), steps past blanks and dots
// and copies the rest of the line (up to CR, at most maxLen - 1 bytes) into out.
// Returns 1, or 0 with out untouched.
int FindReplyField(const char* name, const char* reply, char* out, int maxLen);
// A modem reply with shell prompt echoes removed and repeated CR CR LF folded.
const char* CleanAtReply(const char* text);
// 1 when every byte is an ASCII letter or digit (also for the empty text).
int IsAlphanumeric(const char* text);
// 1 when every byte is an ASCII letter, digit, '-' or '_' (also for the empty text).
int IsAlnumDashUnderscore(const char* text);
// True when bytes hold a control byte (below 0x20, or 0x7F). Such a byte in a text that
// goes into a shell command line would end that line and start another command.
bool HasControlByte(std::string_view bytes);
