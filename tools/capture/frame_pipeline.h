// tools/capture/frame_pipeline.h: frames leave the main thread through a small pool of buffers;
// "png writer" threads compress them to files, or one "video writer" thread pipes them to ffmpeg,
// while the main thread renders the next ones. One pipeline at a time; started, fed and finished
// from the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FrameBuffer {
    int frame;
    std::vector<uint8_t> rgb;  // frameBytes(), bottom row first as GL reads it
};

struct VideoRequest {
    std::string path;  // where ffmpeg writes the MP4
    int fps;
    std::string audioPath;  // empty: no sound track
    double audioStartS;     // where in the soundtrack the first frame sits
    double durationS;       // of the picture; the sound is cut to it
};

// x264's frame threads and lookahead, which set what the encoder holds.
constexpr int kEncoderThreads = 4;
constexpr int kEncoderLookahead = 10;  // frames

// Frame n goes to dir/NNNNNN.png.
std::string pngFrameName(int frame);  // "000042.png"
bool startPngWriter(const std::string& dir, int workers, std::string& error);
bool startVideoWriter(const VideoRequest& request, std::string& error);
// Each frame's bytes as read (bottom row first) to the parent that started this process, in the
// order submitted, through `buffers` buffers. A job's frames go to its parent this way.
void startFrameStream(int buffers);
FrameBuffer* acquireFrameBuffer();           // blocks until a writer has given one back
void submitFrameBuffer(FrameBuffer* frame);  // the video writer takes them in this order
bool writerFailed(std::string& error);  // the first error of a writer; frames after it are dropped
bool finishWriter(std::string& error);  // writes what is queued, then joins (and waits for ffmpeg)
void abandonWriter();                   // drops what is queued, stops ffmpeg

// ffmpeg's input arguments for the request's soundtrack: looped as the show plays it, then cut to
// the picture's span. Empty without a soundtrack.
std::vector<std::string> soundInputArgs(const VideoRequest& request);
