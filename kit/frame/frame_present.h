// PlatformInit and PlatformEnd's part in showing frames.
#ifndef VELMORA_KIT_FRAME_FRAME_PRESENT_H
#define VELMORA_KIT_FRAME_FRAME_PRESENT_H

// Nothing shown yet, nothing kept.
void FramePresentStart();
// Logs how many frames were shown over how long; forgets the frames.
void FramePresentEnd();

#endif
