// The offline render loop: events handed to the plug-in before each block with their exact
// offsets inside it, then the block processed and passed to a sink.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/io/AudioSink.h"
#include "host/io/EventSchedule.h"

namespace Host {

class Plugin;

struct RenderStats {
    std::int64_t frames = 0;      // frames rendered
    std::int64_t eventsSent = 0;  // MIDI events delivered
    std::int64_t nonFinite = 0;   // NaN or infinite samples replaced by 0
    std::vector<double> peak;     // per channel, largest |sample|
    std::vector<double> rms;      // per channel, root mean square
};

class Renderer {
public:
    // Called after each block with the frames done and the total.
    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

    Renderer(Plugin& plugin, int blockSize);

    // Renders `totalFrames` frames; events at or beyond the end are not sent. The plug-in must
    // be resumed. Sample rate and transport come from the plug-in's host context.
    RenderStats render(const std::vector<ScheduledEvent>& events, std::int64_t totalFrames,
                       AudioSink& sink, const Progress& progress = {});

private:
    Plugin& hostedPlugin;
    int framesPerBlock;
};

}  // namespace Host
