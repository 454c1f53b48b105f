#ifndef QUAZOR_USAGE_H
#define QUAZOR_USAGE_H

// What quazor --help and quazor --version print.

// The help, every line ending with its line feed.
const char* usageText();
// "quazor VERSION" and a line feed.
const char* versionText();

#endif
