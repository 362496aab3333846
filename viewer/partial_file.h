// SPDX-License-Identifier: MIT
// partial_file.h - a file written under a temporary name beside its own and
// renamed once whole, so that a half-written file never has the user's name.
#ifndef VIEWER_PARTIAL_FILE_H
#define VIEWER_PARTIAL_FILE_H

#include <cstdio>
#include <string>

struct PartialFile {
    FILE *file = nullptr;
    std::string path;    // the name it gets once whole
    std::string partial; // the name it is written under
};

// Opens the temporary name for path; `kind` tells apart the temporary files
// one viewer may write into the same folder at once. False, with *error
// ("cannot write PATH: reason"), when it cannot be made.
bool open_partial(const std::string &path, const char *kind, PartialFile *out, std::string *error);

// Closes the file and, when `whole`, gives it its name; otherwise, or when
// closing or renaming fails, removes it. False, with *reason set to why the
// close or rename failed, when the file did not get its name.
bool close_partial(PartialFile *f, bool whole, std::string *reason);

#endif
