#ifndef QUAZOR_BOARDNAMES_H
#define QUAZOR_BOARDNAMES_H

// The rules of the board's names and keys. A visitor's name is 1 to 12 letters, digits,
// '-' or '_', and no two visitors have names that differ only in case. A visitor is known
// by their SSH key's fingerprint as ssh-keygen prints it, "SHA256:" and 43 characters of
// unpadded base64; nothing else is ever handed to a database.

#include <string>

namespace boardNames {

inline constexpr size_t kLongestName = 12;

// Whether the name keeps to the rules of a visitor's name.
bool valid(const std::string& name);
// The name as it is compared: its letters in lower case, so that "Alice" and "alice" are
// one name.
std::string folded(const std::string& name);
// Whether the text is a key's fingerprint: "SHA256:" followed by 43 of [A-Za-z0-9+/].
bool validFingerprint(const std::string& fingerprint);

}  // namespace boardNames

#endif
