#include "PublicKey.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Keys as ssh-keygen writes them.
const std::string kEd25519 =
    "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIDp/48fG9pFBxVIU2oJGarorFSUKlrdqXfuOJKUQ1zvY friend";
const std::string kEcdsa =
    "ecdsa-sha2-nistp256 "
    "AAAAE2VjZHNhLXNoYTItbmlzdHAyNTYAAAAIbmlzdHAyNTYAAABBBHSiaH4oZMsctSrbRGOe7ue3qUe0shqf8Qxx/+wd0LwXQz1BdQZM2ZOP8KMb9ni"
    "XIwMKpsXgpRlttWEqCsqQnb0= pal@laptop";

TEST(PublicKey, ReadsTheTypeTheBlobAndTheComment) {
  for (const std::string& bytes : {kEd25519 + "\n", kEd25519}) {
    PublicKey key;
    ASSERT_EQ(readPublicKey(bytes, key), KeyFault::NONE);
    EXPECT_EQ(key.type, "ssh-ed25519");
    EXPECT_EQ(key.blob, "AAAAC3NzaC1lZDI1NTE5AAAAIDp/48fG9pFBxVIU2oJGarorFSUKlrdqXfuOJKUQ1zvY");
    EXPECT_EQ(key.comment, "friend");
    EXPECT_EQ(key.words, 3U);
  }
  PublicKey key;
  ASSERT_EQ(readPublicKey(kEcdsa + "\n", key), KeyFault::NONE);
  EXPECT_EQ(key.type, "ecdsa-sha2-nistp256");
  EXPECT_EQ(key.comment, "pal@laptop");
  // No comment, and a comment of several words.
  ASSERT_EQ(readPublicKey(kEd25519.substr(0, kEd25519.rfind(' ')) + "\n", key), KeyFault::NONE);
  EXPECT_EQ(key.comment, "");
  EXPECT_EQ(key.words, 2U);
  ASSERT_EQ(readPublicKey(kEd25519 + " of mine\n", key), KeyFault::NONE);
  EXPECT_EQ(key.comment, "friend");
  EXPECT_EQ(key.words, 5U);
}

TEST(PublicKey, KnowsTheTypesOpenSshTakesForALogin) {
  for (const char* type : {"ssh-ed25519", "ssh-rsa", "ecdsa-sha2-nistp256", "ecdsa-sha2-nistp384",
                           "ecdsa-sha2-nistp521", "sk-ssh-ed25519@openssh.com", "sk-ecdsa-sha2-nistp256@openssh.com"}) {
    EXPECT_TRUE(isKeyType(type)) << type;
  }
  for (const char* type : {"", "ssh-dss", "ssh-ed25519-cert-v01@openssh.com", "SSH-ED25519", "restrict", "ssh-ed25519 "}) {
    EXPECT_FALSE(isKeyType(type)) << type;
  }
}

TEST(PublicKey, RefusesWhatIsNoOnePublicKey) {
  const std::string blob = "AAAAC3NzaC1lZDI1NTE5AAAAIDp/48fG9pFBxVIU2oJGarorFSUKlrdqXfuOJKUQ1zvY";
  const struct {
    const char* name;
    std::string bytes;
    KeyFault fault;
  } cases[] = {
      {"OpenSSH's private key", "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEA\n-----END OPENSSH PRIVATE KEY-----\n",
       KeyFault::PRIVATE_KEY},
      {"a PEM private key", "-----BEGIN RSA PRIVATE KEY-----\nMIIEow==\n", KeyFault::PRIVATE_KEY},
      {"PKCS 8", "-----BEGIN ENCRYPTED PRIVATE KEY-----\n", KeyFault::PRIVATE_KEY},
      {"PuTTY's", "PuTTY-User-Key-File-3: ssh-ed25519\nEncryption: none\n", KeyFault::PRIVATE_KEY},
      {"a private key after a public one", kEd25519 + "\n-----BEGIN OPENSSH PRIVATE KEY-----\n", KeyFault::PRIVATE_KEY},
      {"nothing", "", KeyFault::NOT_ONE_LINE},
      {"an empty line", "\n", KeyFault::NOT_ONE_LINE},
      {"two lines", kEd25519 + "\n" + kEd25519 + "\n", KeyFault::NOT_ONE_LINE},
      {"a line and an empty one", kEd25519 + "\n\n", KeyFault::NOT_ONE_LINE},
      {"a carriage return", kEd25519 + "\r\n", KeyFault::NOT_ONE_LINE},
      {"a tab", "ssh-ed25519\t" + blob + " friend\n", KeyFault::NOT_ONE_LINE},
      {"an escape", kEd25519 + "\033[2J\n", KeyFault::NOT_ONE_LINE},
      {"a zero byte", kEd25519 + std::string(1, '\0') + "\n", KeyFault::NOT_ONE_LINE},
      {"options in front", "restrict " + kEd25519 + "\n", KeyFault::NO_KEY_TYPE},
      {"text", "hello there\n", KeyFault::NO_KEY_TYPE},
      {"a type alone", "ssh-ed25519\n", KeyFault::NO_KEY},
      {"a blob with a quote", "ssh-ed25519 AAAA\"C3Nz friend\n", KeyFault::NO_KEY},
      {"a blob with a comma", "ssh-ed25519 AAAA,C3Nz friend\n", KeyFault::NO_KEY},
      {"a blob cut short", "ssh-ed25519 " + blob.substr(0, 29) + " friend\n", KeyFault::INVALID_KEY},
      {"padding inside", "ssh-ed25519 AAAA=C3NzaC1lZDI1NTE5AAAAIFwB friend\n", KeyFault::INVALID_KEY},
      {"three padding characters", "ssh-ed25519 " + blob.substr(0, 64) + "A=== friend\n", KeyFault::INVALID_KEY},
      {"another type's blob", "ssh-rsa " + blob + " friend\n", KeyFault::INVALID_KEY},
      {"a blob of the type's name alone", "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5 friend\n", KeyFault::INVALID_KEY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PublicKey key;
    EXPECT_EQ(readPublicKey(c.bytes, key), c.fault);
  }
}

TEST(PublicKey, DecodesOnlyWholeBase64) {
  const struct {
    const char* text;
    bool whole;
    const char* bytes;
  } cases[] = {
      {"cXVhem9y", true, "quazor"},
      {"cXVhem8=", true, "quazo"},
      {"cXVheg==", true, "quaz"},
      {"+/+/", true, "\xfb\xff\xbf"},
      {"", false, ""},
      {"cXVhem9", false, ""},      // not a whole group
      {"cXVhem9y=", false, ""},    // padding past a whole group
      {"cXVh=m9y", false, ""},     // padding inside
      {"cXVhe===", false, ""},     // three padding characters
      {"cXVhez==", false, ""},     // bits set under the padding
      {"cXVhem9-", false, ""},     // the URL alphabet
      {"cXVh em9y", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string bytes;
    EXPECT_EQ(decodeBase64(c.text, bytes), c.whole);
    if (c.whole) {
      EXPECT_EQ(bytes, c.bytes);
    }
  }
}

}  // namespace
