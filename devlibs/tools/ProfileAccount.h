// The service account in the text of a VARNOX.INI, as the installers write it: the
// [VARNOX] section's ServiceId and ServicePassword, each in scrambled form.
#pragma once

#include <string>
#include <string_view>

namespace devlibs {

struct ServiceAccount {
    std::string id;
    std::string password;
};

// Scrambles both halves of the account (a half already in scrambled form is taken as it
// is); false (and *why set) when one is empty, too long, not well-formed or holds a
// character the scrambled form cannot carry.
bool ScrambleServiceAccount(const ServiceAccount& plain, ServiceAccount* scrambled, std::string* why);

// The text with the [VARNOX] section's ServiceId and ServicePassword set to the given
// values: their lines are replaced where they are, missing keys are added at the end of
// the section, a missing section at the end of the text. Section and key names match
// without regard to ASCII case, as the wizard reads them. Every other byte is kept as it
// is (the file is Shift-JIS; comments and the administrator's own settings stay), and
// added lines end as the text's first line does (CR LF or LF).
std::string WithServiceAccount(std::string_view ini, const ServiceAccount& scrambled);

}  // namespace devlibs
