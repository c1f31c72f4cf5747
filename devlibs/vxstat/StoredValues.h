// Progress and application values per index, kept per user so that the sibling tools
// and later runs see them: HKEY_CURRENT_USER\Software\Orvan\VxStat\Values on Windows,
// the platform's per-user store elsewhere. Values "Progress<index>" and "AppInfo<index>".
#pragma once

namespace vxstat {

inline constexpr int kValueIndexes = 16;

enum class ValueKind { Progress, AppInfo };

// False for an index outside 0..15 or when the store cannot be written.
bool StoreValue(ValueKind kind, int index, int value);
// The stored value; 0 when none is stored or the index is outside 0..15.
int LoadValue(ValueKind kind, int index);

}  // namespace vxstat
