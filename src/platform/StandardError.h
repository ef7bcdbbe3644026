#pragma once

namespace platform {

// True when our standard error is the stream systemd's journal gave us (JOURNAL_STREAM names its device
// and inode), so the journal stamps each line itself.
bool StandardErrorIsJournal();

// A log reader that goes away (a closed pipe) must not end the supervisor: writes then just fail.
void IgnoreBrokenPipe();

} // namespace platform
