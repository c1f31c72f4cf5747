// The library's own trace, switched on by the wizard's debug option: one line per event
// in QLNSYS.LOG beside the library. It never holds a password: the login is traced as
// steps, sent lines of the password command lose their arguments, and received data is
// traced by size only (the base echoes what it was sent).
#pragma once

#include <string>
#include <string_view>

namespace qlnsys {

class DebugTrace {
public:
    bool SetEnabled(bool on);  // returns the previous setting
    bool Enabled() const { return enabled_; }
    void Line(std::string_view text) const;
    void SentData(std::string_view bytes) const;
    void ReceivedData(std::size_t count) const;

    static std::string TraceFilePath();

private:
    bool enabled_ = false;
};

// A sent shell line as the trace shows it: the password command keeps only its name.
std::string MaskSentLine(std::string_view line);

}  // namespace qlnsys
