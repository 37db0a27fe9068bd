// Replacing a file's whole content so that a reader (or a crash) sees either the old content or
// the new one, never a mixture: the bytes go to a temporary file beside the target, are flushed
// to disk, and the temporary file is renamed over the target.
#pragma once

#include "host/result.h"

#include <QByteArrayView>
#include <QString>

namespace kestrel::host {

// Fails with the system's text for the error (see systemErrorText); callers put their own
// sentence in front. On failure the target is untouched and no temporary file is left behind.
Result<void> writeFileAtomically(const QString& path, QByteArrayView bytes);

// The same for a file only its owner may read or write (mode 0600 from the first byte on),
// whatever permissions an earlier file had.
Result<void> writePrivateFileAtomically(const QString& path, QByteArrayView bytes);

// Creates `folder` and every missing folder above it. Fails with the system's text.
Result<void> createFolders(const QString& folder);

}  // namespace kestrel::host
