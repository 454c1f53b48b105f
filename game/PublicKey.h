#ifndef QUAZOR_PUBLICKEY_H
#define QUAZOR_PUBLICKEY_H

// An OpenSSH public key as ssh-keygen writes it into a .pub file: one line of the key's
// type, its blob in base64 and a comment. Only a key read whole from such a file ever
// reaches an authorized_keys line, so nothing else a file holds can slip onto it.

#include <string>

struct PublicKey {
  std::string type;
  std::string blob;     // base64, as in the file
  std::string comment;  // the third word; empty when there is none
  size_t words = 0;     // the words on the line, a comment of more than one word included
};

enum class KeyFault {
  NONE,
  PRIVATE_KEY,   // a private key, OpenSSH's or PEM's or PuTTY's: it stays with its owner
  NOT_ONE_LINE,  // empty, more than one line, or a control character on the line
  NO_KEY_TYPE,   // the first word is none of the key types OpenSSH knows
  NO_KEY,        // the second word is not base64 text
  INVALID_KEY,   // the blob is not whole base64, or does not hold a key of its type
};

// Reads the bytes of a public key file into key; NONE when they are one such key.
[[nodiscard]] KeyFault readPublicKey(const std::string& bytes, PublicKey& key);

// Whether type names a kind of key OpenSSH takes for a login.
bool isKeyType(const std::string& type);

// Decodes base64 text with its padding, as OpenSSH writes it; false when it is not that.
[[nodiscard]] bool decodeBase64(const std::string& text, std::string& bytes);

#endif
