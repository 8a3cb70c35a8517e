// platform/system_texts.h: the words for what this system's users have and do their own way:
// where the kit is read from and how it is had again, where ffmpeg comes from, what stops a
// capture. Each system's own files give them; constants, any thread.
#pragma once

extern const char kDemoKitHelp[];     // demo --help's lines on where the show's files come from
extern const char kCaptureKitHelp[];  // demo-capture --help's lines on the same
// demo-capture --help's lines on what stops it and how outputs appear, after kCaptureKitHelp.
extern const char kCaptureOutputHelp[];
extern const char kKitRemedy[];  // ends the message that no kit was found: "; make one with ..."
extern const char kNoEncoder[];  // --video when no ffmpeg is found
