// The editor's window open off-screen with a scripted mouse, and helpers to press in the
// wavetable area and the route boxes in their local pixels.
#pragma once

#include <tuple>
#include <vector>

#include "GuiFixture.h"

using PointList = std::vector<std::tuple<std::int32_t, float, std::int32_t>>;

inline PointList pointsOf(const PointSet& set) {
    PointList out;
    for (const Point* p : set) out.emplace_back(p->x, p->y, p->multiplicity);
    return out;
}

class DrawingTest : public GuiTest {
protected:
    CFrame* frame = nullptr;
    ScriptedPointer mouse;

    void SetUp() override { frame = &openWindow(); }

    // Editor pixel of a local pixel of the wavetable area or of route box k.
    static CPoint area(int lx, int ly) { return {4 + lx, 22 + ly}; }
    static CPoint box(int k, int lx, int ly) { return {3 + 157 * k + lx, 459 + ly}; }

    // Plays the script (its first step is the press) and presses at its first position.
    void run(std::vector<ScriptedPointer::Step> steps) {
        const CPoint at = steps.front().position;
        mouse.play(std::move(steps));
        frame->mouseDown(at);
    }
    // A press, moves with the same buttons held, and the release where the last move ended.
    void drag(long buttons, CPoint from, const std::vector<CPoint>& moves = {}) {
        std::vector<ScriptedPointer::Step> steps{{buttons, from}};
        for (const CPoint& p : moves) steps.push_back({buttons, p});
        steps.push_back({0, steps.back().position});
        run(std::move(steps));
    }

    CColor areaPixel(int lx, int ly) const { return frame->backBuffer().at(4 + lx, 22 + ly); }
    CColor boxPixel(int k, int lx, int ly) const {
        return frame->backBuffer().at(3 + 157 * k + lx, 459 + ly);
    }

    int row(int route, ModRow r) const { return model->readModRow(r, route); }
    void setRoute(int route, std::array<int, 7> fields) {
        for (int r = 0; r < 7; ++r) {
            model->writeModRow(static_cast<ModRow>(r), route, fields[static_cast<std::size_t>(r)]);
        }
        model->renderModResponse(route);
    }
    std::array<int, 7> routeOf(int route) const {
        std::array<int, 7> out{};
        for (int r = 0; r < 7; ++r) {
            out[static_cast<std::size_t>(r)] = model->readModRow(static_cast<ModRow>(r), route);
        }
        return out;
    }
};
