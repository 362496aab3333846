// SPDX-License-Identifier: MIT
// descriptors.h - what the platform's own files share about descriptors.
#ifndef FB_PLATFORM_DESCRIPTORS_H
#define FB_PLATFORM_DESCRIPTORS_H

namespace fb
{

// Moves fd above standard input, output and error, close-on-exec: a
// descriptor handed to another program must not land where its standard
// streams go. fd itself when it is above them already or negative; -1,
// with errno, when it cannot be moved (fd is closed then).
int fd_above_standard(int fd);

} // namespace fb

#endif
