/*
 * Renders a fixed number of frames through a resumed plug-in, block by block, and measures the
 * result. Buffers and MIDI records are prepared first; each turn then gathers the events of its
 * block, sets the transport, sends the events, processes the audio, cleans and measures it, and
 * passes it to the sink. A single index walks the event list, so the events must be sorted by
 * frame.
 */
#include "host/core/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "host/core/EventList.h"
#include "host/core/Plugin.h"

namespace Host {

namespace {

// Largest number of events that fall into one block.
std::size_t mostEventsPerBlock(const std::vector<ScheduledEvent>& events, int blockSize) {
    // Counts runs of neighbours with the same block number, which needs sorted events. With blocks
    // of 512, frames 0, 100 and 600 fall into blocks 0, 0 and 1, so the answer is 2; no events
    // give 0.
    std::size_t most = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (i == 0 || events[i].frame / blockSize != events[first].frame / blockSize) {
            first = i;
        }
        most = std::max(most, i - first + 1);
    }
    return most;
}

}  // namespace

// Keeps only a reference, so the plug-in must outlive the renderer. blockSize must be above 0: it
// is a divisor and the step of the render loop.
Renderer::Renderer(Plugin& plugin, int blockSize)
    : hostedPlugin(plugin), framesPerBlock(blockSize) {}

RenderStats Renderer::render(const std::vector<ScheduledEvent>& events, std::int64_t totalFrames,
                             AudioSink& sink, const Progress& progress) {
    const AEffect& effect = hostedPlugin.effect();
    const auto block = static_cast<std::size_t>(framesPerBlock);
    const int inputs = effect.numInputs;
    const int outputs = effect.numOutputs;

    // Everything the loop hands the plug-in is made here: the loop itself allocates nothing.
    std::vector<std::vector<float>> inBuffers(static_cast<std::size_t>(inputs),
                                              std::vector<float>(block, 0.0f));
    std::vector<std::vector<float>> outBuffers(static_cast<std::size_t>(outputs),
                                               std::vector<float>(block, 0.0f));
    std::vector<float*> inPointers, outPointers;
    for (auto& b : inBuffers) {
        inPointers.push_back(b.data());
    }
    for (auto& b : outBuffers) {
        outPointers.push_back(b.data());
    }
    inPointers.push_back(nullptr);  // never empty, so data() is a valid array
    outPointers.push_back(nullptr);

    // Sized once and not resized afterwards, because the event list holds pointers to these
    // elements while the plug-in reads them.
    std::vector<VstMidiEvent> midi(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        VstMidiEvent& m = midi[i];
        m = VstMidiEvent{};
        m.type = kVstMidiType;
        m.byteSize = sizeof(VstMidiEvent);
        for (int b = 0; b < 3; ++b) {
            m.midiData[b] = static_cast<char>(events[i].bytes[b]);
        }
    }
    EventList list(mostEventsPerBlock(events, framesPerBlock));

    RenderStats stats;
    std::vector<double> sumSquares(static_cast<std::size_t>(outputs), 0.0);
    stats.peak.assign(static_cast<std::size_t>(outputs), 0.0);

    std::size_t next = 0;
    for (std::int64_t start = 0; start < totalFrames; start += framesPerBlock) {
        // The last block may be shorter: 1000 frames in blocks of 512 give 512 and then 488.
        const auto frames =
            static_cast<int>(std::min<std::int64_t>(framesPerBlock, totalFrames - start));
        const std::int64_t end = start + frames;

        VstEvents* eventList = list.get();
        eventList->numEvents = 0;
        eventList->reserved = 0;
        // The record declares two pointers and really holds numEvents of them: they are written
        // through the address of the first, not by indexing past the declared array.
        VstEvent** pointers = eventList->events;
        // An event exactly at end waits for the next block, where its offset is 0. With blocks of
        // 512, frame 600 goes out in the second block at offset 88.
        while (next < events.size() && events[next].frame < end) {
            VstMidiEvent& m = midi[next];
            // An event from before this block, such as one with a negative frame, is sent at
            // offset 0.
            m.deltaFrames =
                static_cast<VstInt32>(std::max<std::int64_t>(events[next].frame - start, 0));
            pointers[eventList->numEvents++] = reinterpret_cast<VstEvent*>(&m);
            ++next;
        }
        for (auto& b : inBuffers) {  // silent inputs, even if the plug-in wrote into them
            std::fill(b.begin(), b.end(), 0.0f);
        }
        // Set before the events and the audio, so that both are handled with the position of this
        // block.
        hostedPlugin.host().setTransport(start, true);
        if (eventList->numEvents > 0) {
            hostedPlugin.processEvents(eventList);
        }
        stats.eventsSent += eventList->numEvents;
        hostedPlugin.processBlock(inPointers.data(), outPointers.data(), frames);

        for (int c = 0; c < outputs; ++c) {
            float* samples = outPointers[static_cast<std::size_t>(c)];
            double& peak = stats.peak[static_cast<std::size_t>(c)];
            double& sum = sumSquares[static_cast<std::size_t>(c)];
            for (int f = 0; f < frames; ++f) {
                // Replaced before measuring and writing: a single NaN or infinity would spoil the
                // channel's sum for the rest of the render and also reach the sink.
                if (!std::isfinite(samples[f])) {
                    samples[f] = 0.0f;
                    ++stats.nonFinite;
                }
                const double s = samples[f];
                peak = std::max(peak, std::fabs(s));
                sum += s * s;
            }
        }
        sink.write(outPointers.data(), frames);
        stats.frames = end;
        if (progress) {
            progress(end, totalFrames);
        }
    }
    // Marks the transport as stopped at the end position, which is 0 when nothing was rendered.
    hostedPlugin.host().setTransport(stats.frames, false);

    // Divides by all frames rendered, not per block, so a short last block carries its proper
    // weight. The check avoids 0 / 0 for an empty render.
    for (double sum : sumSquares) {
        stats.rms.push_back(stats.frames > 0 ? std::sqrt(sum / static_cast<double>(stats.frames))
                                             : 0.0);
    }
    return stats;
}

}  // namespace Host
