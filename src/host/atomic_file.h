// Replacing a file's whole content so that a reader (or a crash) sees either the old content or
// the new one, never a mixture: the bytes go to a temporary file beside the target, are flushed
// to disk, and the temporary file is renamed over the target. Only regular files are replaced
// that way (a symbolic link is followed to its target); a device or a pipe is written in place,
// so its own error is reported (a full device fails the write), and anything else is refused.
#pragma once

#include "host/result.h"

#include <QByteArrayView>
#include <QString>

namespace kestrel::host {

// Fails with the system's text for the error (see systemErrorText); callers put their own
// sentence in front. On failure a regular target is untouched and no temporary file is left
// behind. A path containing NUL is refused.
Result<void> writeFileAtomically(const QString& path, QByteArrayView bytes);

// The same for a file only its owner may read or write (mode 0600 from the first byte on),
// whatever permissions an earlier file had.
Result<void> writePrivateFileAtomically(const QString& path, QByteArrayView bytes);

// Puts a finished file in place of `path` the same way: `finished` (a file written beside the
// target, in the same folder) is flushed to disk, given the permissions the target had (else
// the usual ones for a new file) and renamed over the target. On failure the target is untouched.
// A device or a pipe gets the finished bytes in place (up to 1 GB) and `finished` is removed.
Result<void> replaceFileWith(const QString& finished, const QString& path);

// For writers that must rename a finished file into place (a PDF grown page by page): fails
// when the target exists and is not a regular file (a folder, a device, a pipe), which a rename
// would replace, or when the path contains NUL.
Result<void> checkReplaceableTarget(const QString& path);

// Creates `folder` and every missing folder above it. Fails with the system's text.
Result<void> createFolders(const QString& folder);

}  // namespace kestrel::host
