/*
 * Adds, lists and removes the lines of authorized_keys that let a friend's key run one forced
 * command. The functions that take the file's bytes work on text alone; invite, list and uninvite
 * do the reading, writing and printing around them. Both commands that change the file hold
 * signals, lock, read, work out the new bytes from what they read and replace the file, in that
 * order. Where fingerprints are needed, hasSshKeygen comes before the first run of ssh-keygen, for
 * it also sets the language of its output.
 */
#include "Invitations.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "CommandLine.h"
#include "Login.h"
#include "KeysFile.h"
#include "Programs.h"
#include "PublicKey.h"

namespace invitations {

namespace {

// invite writes this text and in() looks for exactly the same, so lines written with other options
// would no longer count as invitations. It ends in the opening quote: the command starts right
// after it.
constexpr const char* kOptions = "restrict,pty,command=\"";

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

bool absolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

int fail(const std::string& line) {
  std::fprintf(stderr, "quazor: %s\n", line.c_str());
  return 1;
}

// A word for the shell, always in single quotes.
std::string quoted(const std::string& word) {
  std::string text = "'";
  for (const char c : word) {
    // Nothing can be escaped inside single quotes, so a quote in the word closes them, adds an
    // escaped quote and opens them again: it's becomes 'it'\''s'.
    text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return text + "'";
}

// Blank lines are kept, so that an index here plus 1 is the line's number in the file. A line feed
// at the very end starts no further line: "a\nb" and "a\nb\n" both give two.
std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) {
      end = bytes.size();
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The words of ssh-keygen -l's lines: "BITS FINGERPRINT COMMENT... (TYPE)".
std::vector<std::vector<std::string>> fingerprintLines(const std::string& keys) {
  std::string output;
  // The outcome of the run is not looked at: callers judge by the lines that come back, and none
  // means that no key could be read.
  programs::run({"ssh-keygen", "-l", "-f", "-"}, &keys, &output, true);
  std::vector<std::vector<std::string>> lines;
  for (const std::string& line : linesOf(output)) {
    std::vector<std::string> words;
    size_t at = line.find_first_not_of(" \t");
    while (at != std::string::npos) {
      const size_t end = line.find_first_of(" \t", at);
      words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
      at = end == std::string::npos ? end : line.find_first_not_of(" \t", end);
    }
    // Callers take the fingerprint from index 1 without asking, so a shorter line must not get
    // through.
    if (words.size() >= 2) {
      lines.push_back(words);
    }
  }
  return lines;
}

bool hasSshKeygen(const char* option) {
  if (programs::onPath("ssh-keygen").empty()) {
    fail(std::string(option) + " needs ssh-keygen, which is not installed; install the package openssh-client");
    return false;
  }
  // ssh-keygen's words, whatever the user's language.
  setenv("LC_ALL", "C", 1);
  return true;
}

// The authorized_keys file that sshd reads for this user by default; empty, with the
// error, when HOME gives none.
std::string keysPath(std::string& error) {
  const std::string home = variable("HOME");
  if (!absolute(home)) {
    error = "cannot find ~/.ssh: HOME is not set to an absolute path";
    return std::string();
  }
  return home + "/.ssh/authorized_keys";
}

bool isFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The signals that would end the program between the temporary file and the rename
// wait until the keys file is whole again, and its lock is released.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (const int number : {SIGHUP, SIGINT, SIGTERM, SIGQUIT}) {
      sigaddset(&held, number);
    }
    // The mask as it was is kept, so that the destructor restores it rather than unblocking all
    // four: a signal the caller had blocked stays blocked. One that arrives meanwhile stays
    // pending and takes effect at that restore.
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~HeldSignals() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t before_;
};

// No public key takes this many bytes (one of RSA's largest takes 3 KiB): a file that
// does is read no further.
constexpr size_t kLongestKeyFile = 64 * 1024;

// Reads a key file whole; too long is set, and the reading stops, past the longest a
// key file can be.
bool readKeyFile(const std::string& file, std::string& bytes, bool& tooLong) {
  tooLong = false;
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  struct stat status {};
  // Asking the open descriptor, not the path again, makes sure that the file checked is the file
  // read.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return false;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      bytes.append(buffer, static_cast<size_t>(got));
      // Checked after each piece is added, so bytes can end up to one buffer (4096 bytes) past the
      // limit. The result is still true, as the file could be read; the caller has to look at
      // tooLong.
      if (bytes.size() > kLongestKeyFile) {
        tooLong = true;
        close(fd);
        return true;
      }
    } else if (got == 0 || errno != EINTR) {
      // Either the end of the file, which is success, or a real error. A read that a signal
      // interrupted goes round the loop again.
      close(fd);
      return got == 0;
    }
  }
}

}  // namespace

// With two invitations of the same name, the first in the file wins, and so it is the one that
// uninvite takes out.
std::optional<Invitation> named(const std::string& bytes, const std::string& name) {
  for (const Invitation& invitation : in(bytes)) {
    if (invitation.name == name) {
      return invitation;
    }
  }
  return std::nullopt;
}

std::vector<Invitation> in(const std::string& bytes) {
  std::vector<Invitation> found;
  const std::vector<std::string> lines = linesOf(bytes);
  const std::string options = kOptions;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // The options must stand at the very start of the line; a line with a blank or another option
    // before them is not an invitation.
    if (line.compare(0, options.size(), options) != 0) {
      continue;
    }
    // The next quote ends the command. This holds for the lines invite writes, since it refuses a
    // command with a quote in it.
    const size_t close = line.find('"', options.size());
    if (close == std::string::npos) {
      continue;
    }
    const std::string command = line.substr(options.size(), close - options.size());
    const std::string guest = " --guest";
    // The option has to end the command or be followed by a blank, so that a longer word such as
    // --guests does not match.
    const bool runsGuest =
        (command.size() >= guest.size() && command.compare(command.size() - guest.size(), guest.size(), guest) == 0) ||
        command.find(guest + " ") != std::string::npos;
    // When the quote ends the line, close + 1 is the line's size: compare then sees an empty text
    // and the line is skipped. Past this check, close + 2 is at most the size, which substr
    // accepts.
    if (!runsGuest || line.compare(close + 1, 1, " ") != 0) {
      continue;
    }
    // Three words after the command, one blank apart: type, blob and name.
    const std::string rest = line.substr(close + 2);
    // In "ssh-ed25519 AAAA ann" the blanks are at 11 and 16, so the blob is the 4 characters from
    // 12 and the name starts at 17. An empty word, a fourth word or a blank at the end rules the
    // line out.
    const size_t first = rest.find(' ');
    const size_t second = first == std::string::npos ? first : rest.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos || rest.find(' ', second + 1) != std::string::npos ||
        first == 0 || second == first + 1 || second + 1 == rest.size()) {
      continue;
    }
    found.push_back({i + 1, rest.substr(second + 1), rest.substr(0, first), rest.substr(first + 1, second - first - 1)});
  }
  return found;
}

std::string withLine(const std::string& bytes, const std::string& line) {
  if (bytes.empty() || bytes.back() == '\n') {
    return bytes + line + "\n";
  }
  const size_t last = bytes.rfind('\n');
  // The new line goes in front of an unfinished last line: "a\nb" with L added becomes "a\nL\nb".
  // Without any line feed in the file, cut is 0 and the new line comes first.
  const size_t cut = last == std::string::npos ? 0 : last + 1;
  return bytes.substr(0, cut) + line + "\n" + bytes.substr(cut);
}

std::string withoutLine(const std::string& bytes, size_t number) {
  size_t start = 0;
  for (size_t line = 1; line < number && start < bytes.size(); ++line) {
    const size_t end = bytes.find('\n', start);
    start = end == std::string::npos ? bytes.size() : end + 1;
  }
  if (start >= bytes.size()) {
    return bytes;
  }
  const size_t end = bytes.find('\n', start);
  return bytes.substr(0, start) + (end == std::string::npos ? std::string() : bytes.substr(end + 1));
}

std::string forcedCommand(const std::string& command, const std::string& stateHome, const std::string& runtime) {
  std::string forced = quoted(command) + " --guest " + quoted(stateHome);
  if (!runtime.empty()) {
    forced += " " + quoted(runtime);
  }
  return forced;
}

// The key, the name and the command are all checked before anything under ~/.ssh is touched, so an
// invitation refused for one of them changes nothing there.
int invite(const std::string& file, const std::string& givenName, const std::string& command) {
  if (!hasSshKeygen("--invite")) {
    return 1;
  }
  const std::string shown = shownOnOneLine(file);
  std::string bytes;
  bool tooLong = false;
  if (!readKeyFile(file, bytes, tooLong)) {
    return fail("cannot read the key file " + shown);
  }
  PublicKey key;
  // A file that was too long is not parsed at all, as only its beginning was read; it gets the
  // message for a file that is not one line.
  switch (tooLong ? KeyFault::NOT_ONE_LINE : readPublicKey(bytes, key)) {
    case KeyFault::NONE:
      break;
    case KeyFault::PRIVATE_KEY:
      return fail(shown + " is a private key, which stays with its owner; invite with the public key, a .pub file");
    case KeyFault::NOT_ONE_LINE:
      return fail(shown + " is not one public key on one line");
    case KeyFault::NO_KEY_TYPE:
      return fail(shown + " is not an OpenSSH public key (its first word is no key type)");
    case KeyFault::NO_KEY:
      return fail(shown + " is not an OpenSSH public key (its second word is no key)");
    case KeyFault::INVALID_KEY:
      return fail(shown + " is not a valid public key (ssh-keygen -l cannot read it)");
  }
  // ssh-keygen has the last word on the key, and gives its fingerprint.
  const std::vector<std::vector<std::string>> own = fingerprintLines(key.type + " " + key.blob + "\n");
  // Exactly one key went in, without its comment, so anything but one line back means that
  // ssh-keygen did not accept it.
  if (own.size() != 1) {
    return fail(shown + " is not a valid public key (ssh-keygen -l cannot read it)");
  }
  const std::string fingerprint = own[0][1];
  std::string name = givenName;
  if (!name.empty()) {
    if (!plainWord(name, kNameCharacters)) {
      return fail("the name '" + shownOnOneLine(name) + "' is not one word of letters, digits and . _ - (at most 64)");
    }
  } else {
    // More than three words means a comment of several words, which cannot name an invitation:
    // in() takes exactly one word after the blob.
    if (key.words > 3 || !plainWord(key.comment, kNameCharacters)) {
      return fail(
          "the key's comment is not one word of letters, digits and . _ - to name your friend by; give a name: quazor "
          "--invite FILE NAME");
    }
    name = key.comment;
  }

  // The command that sshd runs for the key: this installation's quazor, and the folders
  // in which the host's game is found.
  std::string stateHome = variable("XDG_STATE_HOME");
  // An unset or relative XDG_STATE_HOME falls back to .local/state below HOME, and it is an error
  // only when HOME is no absolute path either. A runtime folder that is not absolute is merely
  // left out of the command.
  if (!absolute(stateHome)) {
    const std::string home = variable("HOME");
    if (!absolute(home)) {
      return fail("cannot find a state folder: neither XDG_STATE_HOME nor HOME is an absolute path");
    }
    stateHome = home + "/.local/state";
  }
  const std::string runtime = variable("XDG_RUNTIME_DIR");
  const std::string forced = forcedCommand(command, stateHome, absolute(runtime) ? runtime : std::string());
  // A double quote would end the command option early, and a line feed would break the entry into
  // two lines of the keys file.
  if (forced.find('"') != std::string::npos || shownOnOneLine(forced) != forced) {
    return fail("cannot invite: the path of quazor or of a folder it uses holds a '\"' or a control character");
  }

  std::string error;
  const std::string path = keysPath(error);
  if (path.empty()) {
    return fail(error);
  }
  const std::string folder = path.substr(0, path.rfind('/'));
  if (!isFolder(folder)) {
    // The mask is set so that the new folder gets exactly 0700, whatever the user's own mask, and
    // is put back whether or not mkdir succeeded. The second isFolder accepts a folder that
    // another process made in the meantime.
    const mode_t mask = umask(077);
    const bool made = mkdir(folder.c_str(), 0700) == 0 || isFolder(folder);
    umask(mask);
    if (!made) {
      return fail("cannot make the folder " + folder);
    }
  }
  if (KeysFile::refusedAt(path, error)) {
    return fail(error);
  }
  // Declared before keys on purpose: locals are destroyed in reverse order, so the signals are let
  // through only after the KeysFile is gone.
  const HeldSignals held;
  KeysFile keys(path);
  std::string before;
  // The read has to follow the lock: the checks below and the new contents rest on these bytes,
  // and a change made between read and replace would be lost.
  if (!keys.lock(error) || !keys.read(before, error)) {
    return fail(error);
  }
  if (named(before, name)) {
    return fail(name + " is already invited");
  }
  // Looks at every key in the file, not only at invitations. sshd goes by the first line that fits
  // a key, so for a key that is already there the new line's command might never apply.
  for (const std::vector<std::string>& line : fingerprintLines(before)) {
    if (line[1] == fingerprint) {
      return fail("the key in " + shown + " is already in " + path);
    }
  }
  // Closes the quote that kOptions opened, then puts one blank between type, blob and name, the
  // form that in() recognizes.
  const std::string line = std::string(kOptions) + forced + "\" " + key.type + " " + key.blob + " " + name;
  if (!keys.replace(withLine(before, line), error)) {
    return fail(error);
  }
  const std::string user = login::userName();
  std::printf(
      "Invited %s. When you host a game (quazor --host), your friend types\n"
      "\n"
      "    ssh %s@%s\n"
      "\n"
      "and plays in it with that key. No shell, no other command and no forwarding: the\n"
      "key only joins the hosted game. quazor --uninvite %s takes it back.\n",
      name.c_str(), user.c_str(), login::machineName().c_str(), name.c_str());
  return 0;
}

int list() {
  if (!hasSshKeygen("--invites")) {
    return 1;
  }
  std::string error;
  const std::string path = keysPath(error);
  std::string bytes;
  if (path.empty() || KeysFile::refusedAt(path, error)) {
    return fail(error);
  }
  // A rename puts a whole new file in place: reading needs no lock.
  KeysFile keys(path);
  if (!keys.read(bytes, error)) {
    return fail(error);
  }
  const std::vector<Invitation> invited = in(bytes);
  if (invited.empty()) {
    std::printf("nobody is invited; invite a friend with quazor --invite FILE.pub [NAME]\n");
    return 0;
  }
  for (const Invitation& invitation : invited) {
    // One run per invitation ties each fingerprint to its name even when another key cannot be
    // read; a key that ssh-keygen rejects prints no line. The last word printed is the key type in
    // parentheses.
    const std::vector<std::vector<std::string>> lines = fingerprintLines(invitation.type + " " + invitation.blob + "\n");
    for (const std::vector<std::string>& line : lines) {
      std::printf("%s %s %s\n", invitation.name.c_str(), line[1].c_str(), line.back().c_str());
    }
  }
  return 0;
}

int uninvite(const std::string& name) {
  // invite accepts no such name, so the answer is known without opening the file. No ssh-keygen is
  // needed here, since an invitation is found by its name alone.
  if (!plainWord(name, kNameCharacters)) {
    return fail(shownOnOneLine(name) + " is not invited");
  }
  std::string error;
  const std::string path = keysPath(error);
  if (path.empty() || KeysFile::refusedAt(path, error)) {
    return fail(error);
  }
  // Without the folder there is no keys file and so no invitation; unlike invite, this does not
  // make the folder.
  if (!isFolder(path.substr(0, path.rfind('/')))) {
    return fail(name + " is not invited");
  }
  const HeldSignals held;
  KeysFile keys(path);
  std::string before;
  if (!keys.lock(error) || !keys.read(before, error)) {
    return fail(error);
  }
  const std::optional<Invitation> invitation = named(before, name);
  if (!invitation) {
    return fail(name + " is not invited");
  }
  // The line number was counted in these same bytes, read under the lock, so it still points at
  // the invitation when the line is cut out.
  if (!keys.replace(withoutLine(before, invitation->line), error)) {
    return fail(error);
  }
  std::printf("%s is no longer invited.\n", name.c_str());
  return 0;
}

}  // namespace invitations
