// The process's standard descriptors as a launcher may leave them: closed,
// or a pipe whose reader has gone.
#ifndef VELMORA_KIT_STANDARD_STREAMS_H
#define VELMORA_KIT_STANDARD_STREAMS_H

// Before the kit opens any file: descriptors 0, 1 and 2 that are closed are
// opened on the null device, so that no file of ours (the log, the lock,
// the X connection) can become one of them; a write to a pipe nobody reads
// fails with EPIPE instead of ending the process.
void KitSecureStandardStreams();

#endif
