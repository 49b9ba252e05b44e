// The editor's drawing while the mouse moves: one drag step of the wavetable area (the point
// moves, the wavetable re-renders with its band-limited levels, the area is drawn again) and one
// drawing of a route box.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>

#include "gui/ModMatrix.h"
#include "gui/Wavetable.h"
#include "model/SynthModel.h"
#include "platform/toolkit/CBitmap.h"
#include "platform/toolkit/COffscreenContext.h"

namespace {

constexpr int kBandLimitedCubic = 5;  // "cubic, bandlimited"

std::unique_ptr<SynthModel> bandLimitedModel() {
    auto model = std::make_unique<SynthModel>(SynthModel::Start::WithInitialPrograms);
    const int interpolation = index(Param::InterpolationType);
    model->storeParam(interpolation, (kBandLimitedCubic + 0.5f) / 6.0f);
    model->applyEnumValue(interpolation, model->storedParam(interpolation));
    return model;
}

void BM_WavetableDragStep(benchmark::State& state) {
    auto model = bandLimitedModel();
    if (model->readChoice(index(Param::InterpolationType)) != kBandLimitedCubic) {
        state.SkipWithError("the band-limited mode was not chosen");
        return;
    }
    CBitmap picture(101);  // the white background, copied at every drawing
    Gui::Wavetable area(*model, &picture, nullptr, 4, 22);
    COffscreenContext context(nullptr, 627, 612);
    float value = 0.5f;
    for (auto _ : state) {
        value = -value;
        {
            SynthModel::Edit edit = model->edit();
            Point* p = edit.editablePoints(0).find(4095);
            p->y = value;
            edit.renderWavetable(0);
        }
        area.drawWithReadout(&context, true, 4095, value);
        benchmark::DoNotOptimize(context.image().at(300, 100));
    }
}
BENCHMARK(BM_WavetableDragStep)->Unit(benchmark::kMillisecond);

void BM_WavetableDraw(benchmark::State& state) {
    auto model = std::make_unique<SynthModel>(SynthModel::Start::WithInitialPrograms);
    CBitmap picture(101);
    Gui::Wavetable area(*model, &picture, nullptr, 4, 22);
    COffscreenContext context(nullptr, 627, 612);
    for (auto _ : state) {
        area.draw(&context);
        benchmark::DoNotOptimize(context.image().at(300, 100));
    }
}
BENCHMARK(BM_WavetableDraw)->Unit(benchmark::kMicrosecond);

void BM_RouteBoxDraw(benchmark::State& state) {
    auto model = std::make_unique<SynthModel>(SynthModel::Start::WithInitialPrograms);
    // A note route with a soft middle point draws the most: the 128 pieces of its table.
    const int route = 1;
    model->writeModRow(ModRow::Source, route, 7);
    model->writeModRow(ModRow::Destination, route, 2);
    model->writeModRow(ModRow::MidMultiplicity, route, 1);
    model->renderModResponse(route);
    CBitmap picture(102);
    Gui::ModMatrix box(*model, route, &picture, nullptr, 160, 459);
    COffscreenContext context(nullptr, 627, 612);
    for (auto _ : state) {
        box.drawWithReadout(&context, true, 64, 64);
        benchmark::DoNotOptimize(context.image().at(200, 500));
    }
}
BENCHMARK(BM_RouteBoxDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
